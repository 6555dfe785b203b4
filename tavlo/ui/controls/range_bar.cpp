/*
 * Shows a period as two date buttons with quick choices, and reports each new period the user asks
 * for. A button or chip ends in `_report`, which calls the page's callback and leaves the bar's
 * own dates alone; they change only when the page calls `setRange`. The date buttons first go
 * through a picker and report once it answers with a day. Separately, each resize runs `_place`,
 * which moves the trailing control between the date row and a line below it.
 */
#include "tavlo/ui/controls/range_bar.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t rangeCalendarGlyph = 0xEBCC;

QPushButton* rangeChip(const QString& text, const QString& key)
{
    auto* chip = new QPushButton(text);
    chip->setObjectName(key);
    chip->setProperty("quvKind", QStringLiteral("chip"));
    return chip;
}

} // namespace

RangeBar::RangeBar(const QDateTime& from, const QDateTime& to, OnChanged onChanged, QWidget* trailing,
    const QList<QWidget*>& extraChips, QWidget* parent)
    : QWidget(parent)
    , _from(from)
    , _to(to)
    , _onChanged(std::move(onChanged))
    , _trailing(trailing)
{
    setObjectName(QStringLiteral("rangeBar"));
    const L& l = AppScope::of(this).l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);

    _dateRow = new QHBoxLayout;
    _dateRow->setSpacing(6);
    const QIcon calendar = quv::QuvSymbols::icon(rangeCalendarGlyph, quv::C::accent());
    _fromButton = new QPushButton(calendar, QString());
    _fromButton->setObjectName(QStringLiteral("range.from"));
    _toButton = new QPushButton(calendar, QString());
    _toButton->setObjectName(QStringLiteral("range.to"));
    // Equal stretch and an expanding width let the two dates share the row evenly, with the
    // trailing control taking its own width beside them.
    for (QPushButton* button : { _fromButton, _toButton }) {
        button->setProperty("quvKind", QStringLiteral("outlined"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The date reads left to right in both languages.
        button->setLayoutDirection(Qt::LeftToRight);
        _dateRow->addWidget(button, 1);
    }
    connect(_fromButton, &QPushButton::clicked, this, &RangeBar::pickFrom);
    connect(_toButton, &QPushButton::clicked, this, &RangeBar::pickTo);
    column->addLayout(_dateRow);

    // Empty and without margins while the control stands beside the dates, so that it takes no
    // height; `_place` adds the gap when it moves the control here.
    _trailingLine = new QVBoxLayout;
    _trailingLine->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_trailingLine);

    column->addSpacing(4);
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("range.chips"));
    auto* flow = new quv::FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QPushButton* today = rangeChip(HomeTexts::today.of(l), QStringLiteral("range.today"));
    QPushButton* month = rangeChip(HomeTexts::thisMonth.of(l), QStringLiteral("range.month"));
    QPushButton* all = rangeChip(HomeTexts::allTime.of(l), QStringLiteral("range.all"));
    connect(today, &QPushButton::clicked, this, &RangeBar::chooseToday);
    connect(month, &QPushButton::clicked, this, &RangeBar::chooseThisMonth);
    connect(all, &QPushButton::clicked, this, &RangeBar::chooseAllTime);
    for (QWidget* chip : QList<QWidget*> { today, month, all } + extraChips)
        flow->addWidget(chip);
    column->addWidget(chips);

    // The buttons were made without text, so this must come after both exist.
    setRange(from, to);
    _place();
}

// Does not call `onChanged`, so a page can call it from inside that callback without starting a
// loop.
void RangeBar::setRange(const QDateTime& from, const QDateTime& to)
{
    _from = from;
    _to = to;
    _fromButton->setText(Fmt::date(from));
    _toButton->setText(Fmt::date(to));
}

void RangeBar::pickFrom()
{
    _pick(true);
}

void RangeBar::pickTo()
{
    _pick(false);
}

void RangeBar::chooseToday()
{
    const QDateTime now = QDateTime::currentDateTime();
    // From and to are the same instant, so only the date part says which day is meant.
    _report(now, now);
}

void RangeBar::chooseThisMonth()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Chosen on the 17th, this reports the start of the 1st up to the moment of the click, not up
    // to the month's end.
    _report(QDate(now.date().year(), now.date().month(), 1).startOfDay(), now);
}

void RangeBar::chooseAllTime()
{
    _report(firstDate.startOfDay(), QDateTime::currentDateTime());
}

void RangeBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void RangeBar::_pick(bool isFrom)
{
    DatePicker* picker = _picker;
    std::unique_ptr<DatePicker> own;
    if (!picker) {
        const AppScope& scope = AppScope::of(this);
        // Without a host there is nowhere to show the calendar, and the click does nothing.
        if (!scope.host())
            return;
        own = std::make_unique<CalendarDatePicker>(*scope.host(), &scope.l());
        picker = own.get();
    }
    // The page may hold dates beyond the limits, and the picker should open on one it can offer: a
    // from earlier than `firstDate` opens on `firstDate`.
    const QDate initial = std::clamp((isFrom ? _from : _to).date(), firstDate, lastDate);
    // A picker closed without an answer picked nothing; a failed one is the application's.
    Flow(this, [](std::exception_ptr error) { ErrorReport::report(error); })
        .then([this, picker, initial] { return picker->pick(this, initial, firstDate, lastDate); })
        .then([this, isFrom](const std::optional<QDate>& day) {
            if (!day)
                return;
            // Either end is reported as the start of the picked day, so a picked to does not reach
            // the end of that day. The other end is read now, not when the picker opened, and
            // keeps its time.
            const QDateTime picked = day->startOfDay();
            if (isFrom)
                _report(picked, _to);
            else
                _report(_from, picked);
        })
        .start();
}

void RangeBar::_place()
{
    if (!_trailing)
        return;
    const bool narrow = isNarrow(true, width());
    // The parent test makes the first placement happen: `_narrow` starts as false, so in a wide
    // bar the comparison alone would return before the control was ever added.
    if (narrow == _narrow && _trailing->parentWidget() == this)
        return;
    _narrow = narrow;
    // The control may sit in either layout, or in neither on the first call; removing a widget
    // that a layout does not hold has no effect.
    _dateRow->removeWidget(_trailing);
    _trailingLine->removeWidget(_trailing);
    if (narrow) {
        _trailingLine->setContentsMargins(0, 6, 0, 0);
        _trailingLine->addWidget(_trailing);
    } else {
        _trailingLine->setContentsMargins(0, 0, 0, 0);
        _dateRow->addWidget(_trailing);
    }
}

void RangeBar::_report(const QDateTime& from, const QDateTime& to)
{
    // Calling an empty std::function throws, so a bar without a callback stays quiet.
    if (_onChanged)
        _onChanged(from, to);
}

} // namespace tavlo
