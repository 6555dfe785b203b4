/*
 * Lets the user choose one item or all items for a stock report. The widget picks nothing itself:
 * clicks go out through the two functions given to it, and the owner answers by calling setItem
 * with the new name. That name decides everything the field shows, from its text to the icon and
 * object name of the end button.
 */
#include "tavlo/ui/reports/report_item_field.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/report_texts.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t itemFieldSearchGlyph = 0xEF7A;
constexpr char32_t itemFieldClearGlyph = 0xE5CD;

} // namespace

ReportItemField::ReportItemField(
    const L* l, std::function<void()> onPick, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
    , _l(l)
    , _onPick(std::move(onPick))
    , _onClear(std::move(onClear))
{
    setObjectName(QStringLiteral("report.item"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _caption = new QLabel(ReportTexts::byItem.of(*_l));
    ThemeText::labelSmall().applyTo(_caption);
    column->addWidget(_caption);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _field = new QPushButton;
    _field->setObjectName(QStringLiteral("report.item.field"));
    _field->setProperty("quvKind", QStringLiteral("outlined"));
    _field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _field->setStyleSheet(QStringLiteral("text-align: start;"));
    connect(_field, &QPushButton::clicked, this, [this] {
        if (_onPick)
            _onPick();
    });
    row->addWidget(_field, 1);
    _end = new QToolButton;
    _end->setObjectName(QStringLiteral("report.item.end"));
    _end->setAutoRaise(true);
    // One connection serves both states of the button: _chosen is read at the click, so the search
    // icon does nothing.
    connect(_end, &QToolButton::clicked, this, [this] {
        if (_chosen && _onClear)
            _onClear();
    });
    row->addWidget(_end);
    column->addLayout(row);
    // Comes last because it writes to _field and _end, which must exist by then; it gives the
    // field its first text and icon.
    setItem({});
}

void ReportItemField::setItem(const QString& name)
{
    // An empty name is the sign for all items, so no separate flag is passed.
    _chosen = !name.isEmpty();
    _field->setText(_chosen ? name : ReportTexts::allItems.of(*_l));
    _end->setIcon(quv::QuvSymbols::icon(_chosen ? itemFieldClearGlyph : itemFieldSearchGlyph, quv::C::sub()));
    // The object name follows the state, so a lookup by name must be made afresh after each
    // change.
    _end->setObjectName(_chosen ? QStringLiteral("report.item.clear") : QStringLiteral("report.item.search"));
}

} // namespace tavlo
