/*
 * Decides whether the stock of a line's item is shown and draws it as a label with an error icon
 * beside it when short. StockRow::maybe makes the decision and the row, while the constructor and
 * setStock do the drawing, so an existing row can take new figures without being made again.
 */
#include "tavlo/ui/invoice/stock_row.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/invoice/invoice_lines.h"

#include <QHBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t stockErrorGlyph = 0xE000;
}

StockRow* StockRow::maybe(const InvoiceState& state, const InvoiceLines& lines, const L& l,
    const InvoiceLine& line, const std::map<qint64, double>& taken, QWidget* parent)
{
    if (state.head)
        return nullptr;
    const std::optional<double> stock = state.stockOf(line.item);
    if (!stock)
        return nullptr;
    // Looked up by item and not by line, so two lines of one item are judged together. An item
    // missing from the map counts as 0.
    const auto it = taken.find(line.item.mat.mid);
    const double onDocument = it == taken.end() ? 0.0 : it->second;
    // The margin absorbs rounding in summed doubles: 0.1 + 0.2 comes out slightly above 0.3, yet
    // is not short of a stock of 0.3.
    const bool isShort = state.takesOutStock() && onDocument > *stock + 1e-9;
    return new StockRow(lines.stockLine(l, line.item, line.cu == 1, *stock), isShort, parent);
}

StockRow::StockRow(const QString& text, bool isShort, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stockRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _icon = new quv::QuvGlyph(stockErrorGlyph, quv::tavloTheme().scheme.error, 14, this);
    _icon->setObjectName(QStringLiteral("stockShortIcon"));
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    _label = new OneLineLabel(QString(), this);
    _label->setObjectName(QStringLiteral("stockText"));
    row->addWidget(_label, 1);
    // Comes last because setStock writes to both the icon and the label.
    setStock(text, isShort);
}

void StockRow::setStock(const QString& text, bool isShort)
{
    _short = isShort;
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    quv::QuvTextStyle style = ThemeText::bodySmall();
    style.colour = isShort ? scheme.error : scheme.onSurfaceVariant;
    style.weight = isShort ? std::optional<int>(600) : std::optional<int>(400);
    style.applyTo(_label);
    _label->setText(text);
    _icon->setVisible(isShort);
}

QString StockRow::text() const
{
    return _label->text();
}

} // namespace tavlo
