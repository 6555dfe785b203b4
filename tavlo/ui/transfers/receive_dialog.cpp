/*
 * Turns the open lines of a two-stage transfer into a form and the typed texts back into base
 * quantities. `receiveEntries` sets the order, the dialog makes one field for each entry in that
 * order, and `receivedQuantities` pairs texts and entries by position. Each entry keeps the text
 * it was offered with, which tells an untouched field from an edited one. The dialog writes
 * nothing to the database; its caller takes the quantities and the date from it.
 */
#include "tavlo/ui/transfers/receive_dialog.h"

#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/documents/transfer_line.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"
#include "tavlo/ui/controls/clamped_label.h"
#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

std::vector<ReceiveEntry> receiveEntries(const std::vector<db::TransferLineState>& lines)
{
    std::vector<ReceiveEntry> entries;
    for (const db::TransferLineState& line : lines) {
        const double rest = line.openRest();
        if (rest <= 0)
            continue;
        // A factor of zero or less counts as 1, so a typed quantity is never multiplied by zero on
        // the way back.
        const double factor = line.factor > 0 ? line.factor : 1.0;
        entries.push_back({ line.ord, line.item.aNa, rest, factor, transferQtyText(rest, factor) });
    }
    return entries;
}

// The comparison with the offered text avoids a rounding loss. A rest of 10 with a factor of 3 is
// offered as 3.3333; read back and multiplied it would give 9.9999 and leave a crumb on the way,
// while the untouched text gives 10. If two entries had the same `ord`, the later one would count.
std::map<qint64, double> receivedQuantities(
    const std::vector<ReceiveEntry>& entries, const QStringList& texts)
{
    std::map<qint64, double> quantities;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ReceiveEntry& e = entries[i];
        const QString text = i < size_t(texts.size()) ? texts[qsizetype(i)] : QString();
        // The offered text shows four decimals at most: left alone it stands for the exact rest.
        quantities[e.ord] = text == e.text ? e.rest : Fmt::parse(text).value_or(0.0) * e.factor;
    }
    return quantities;
}

ReceiveDialog::ReceiveDialog(
    const L& l, std::vector<ReceiveEntry> entries, QDateTime date, DatePicker& picker, QWidget* parent)
    : QDialog(parent)
    , _entries(std::move(entries))
    , _date(std::move(date))
{
    namespace TT = TransferTexts;
    setObjectName(QStringLiteral("receiveDialog"));
    setWindowTitle(TT::receive.of(l));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    setFixedWidth(width);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);
    column->addWidget(new HintText(&l, UiTexts::receiveHint.of(l), QStringLiteral("receiveHint")));
    _dateField = new DateField(
        TT::date.of(l), _date, [this](const QDateTime& value) { _date = value; }, picker);
    _dateField->setObjectName(QStringLiteral("receive.date"));
    column->addWidget(_dateField);
    for (size_t i = 0; i < _entries.size(); ++i) {
        const ReceiveEntry& e = _entries[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new ClampedLabel(e.name, 2);
        ThemeText::bodyLarge().applyTo(name);
        texts->addWidget(name);
        auto* rest = new QLabel(TT::onTheWay.of(l) + ltrIsolate(e.text));
        quv::QuvTextStyle restStyle = ThemeText::bodySmall();
        restStyle.colour = ThemeText::outline();
        restStyle.applyTo(rest);
        texts->addWidget(rest);
        row->addLayout(texts, 1);
        auto* field = new NumField(&l, TT::received.of(l));
        field->setObjectName(QStringLiteral("receive.qty.") + QString::number(i));
        // Must be the entry's text unchanged, since `receivedQuantities` compares with it; another
        // format here would make an untouched field count as typed.
        field->setText(e.text);
        field->setFixedWidth(150);
        row->addWidget(field);
        column->addLayout(row);
        // Appended in entry order, which keeps `texts()` in step with the entries.
        _fields.append(field);
    }
    column->addStretch(1);

    // Only the rows scroll; the buttons are laid out below the area, so they stay in reach however
    // many lines there are.
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("receive.scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(body);

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(TT::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("receive.cancel"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    // Without this Cancel would become the default button while it has the focus, and Enter would
    // close the dialog instead of receiving.
    cancel->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(TT::receive.of(l), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("receive.ok"));
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(area, 1);
    outer->addWidget(buttons);
}

QStringList ReceiveDialog::texts() const
{
    QStringList out;
    for (const NumField* field : _fields)
        out.append(field->text());
    return out;
}

} // namespace tavlo
