/*
 * Shows a date on a button and lets the user replace its day through a calendar. A click hands the
 * picker the current day, and the picker answers later with a day or with nothing. A picked day is
 * joined to the hour and minute of the current value, shown, and then reported to the callback.
 * CalendarDatePicker is the picker that asks in a dialog; the field itself works with any
 * DatePicker.
 */
#include "tavlo/ui/controls/date_field.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tavlo {

// Returns before the user has answered: the dialog is handed to runDialog, and the future carries
// the result. An unchanged selection confirmed with OK counts as a pick, unlike a cancelled
// dialog.
QFuture<std::optional<QDate>> CalendarDatePicker::pick(
    QWidget* parent, QDate initial, QDate first, QDate last)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    dialog->setWindowTitle(inLang(_l, "Pick a date", "اختيار التاريخ"));
    auto* column = new QVBoxLayout(dialog);
    // The program's language, not the system's: month and day names, and the direction of the
    // month's grid and its arrows.
    const bool english = _l && _l->isEnglish();
    // With no `_l`, direction and locale are the Arabic ones.
    dialog->setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    // Arabic month and day names with Western digits, as every number the program shows.
    dialog->setLocale(english ? QLocale(QLocale::English) : QLocale(QLocale::Arabic, QLocale::Libya));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setDateRange(first, last);
    // An initial day outside the range selects the nearer end; `first` must not be after `last`,
    // as std::clamp requires.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(inLang(_l, "Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(inLang(_l, "OK", "موافق"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Enter or a double click on a day accepts the dialog just as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(buttons);
    return runDialog<std::optional<QDate>>(
        _host, dialog,
        [calendar](int code) -> std::optional<QDate> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            return calendar->selectedDate();
        },
        std::nullopt);
}

// Moves a value to another day but keeps its time to the minute: 14:37:52 becomes 14:37:00 on the
// new day. The result is in local time.
QDateTime withPickedDay(const QDateTime& old, QDate day)
{
    const QTime time(old.time().hour(), old.time().minute());
    QDateTime picked(day, time);
    if (!picked.isValid()) {
        // The hour does not exist on that day (the clocks jumped forward): take the first
        // valid minute after it.
        QDateTime probe(day, QTime(0, 0));
        // Adds elapsed seconds to midnight: 02:30 on a day whose clocks jump from 02:00 to 03:00
        // is 9000 seconds, which gives 03:30.
        picked = probe.addSecs(time.msecsSinceStartOfDay() / 1000);
    }
    return picked;
}

DateField::DateField(const QString& label, const QDateTime& value,
    std::function<void(const QDateTime&)> onChanged, DatePicker& picker, QWidget* parent)
    : QWidget(parent)
    , _value(value)
    , _onChanged(std::move(onChanged))
    , _picker(picker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("dateLabel"));
    column->addWidget(caption);

    _button = new QToolButton(this);
    _button->setObjectName(QStringLiteral("dateButton"));
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The day reads left to right in both languages; the icon stays at the trailing end.
    _button->setLayoutDirection(Qt::LeftToRight);
    auto* inside = new QHBoxLayout(_button);
    inside->setContentsMargins(8, 6, 8, 6);
    inside->setSpacing(8);
    _shown = new QLabel(_button);
    _shown->setObjectName(QStringLiteral("dateText"));
    // The text and the icon lie on top of the button, so they let the mouse through and a click on
    // them counts as a click on the button.
    _shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* glyph = new quv::QuvGlyph(look::glyph(look::Glyph::Calendar), look::ink(), 18, _button);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addStretch(1);
    inside->addWidget(_shown);
    inside->addWidget(glyph);
    inside->addStretch(1);
    caption->setBuddy(_button);
    column->addWidget(_button);
    connect(_button, &QToolButton::clicked, this, &DateField::openPicker);
    // Must come after `_shown` and `_button` exist, since it fills both.
    setValue(value);
}

// Does not call the callback, so a caller can set the value without hearing its own change back.
// The accessible name follows the text because the button itself has none, only the label inside
// it.
void DateField::setValue(const QDateTime& value)
{
    _value = value;
    _shown->setText(shownText());
    _button->setAccessibleName(shownText());
}

QString DateField::shownText() const
{
    return Fmt::date(_value);
}

void DateField::openPicker()
{
    // A value outside the allowed range opens the picker at the nearer end; the value itself stays
    // as it is until a day is picked.
    const QDate initial = std::clamp(_value.date(), firstDate, lastDate);
    // A picker closed without an answer picked nothing; a failed one is the application's
    // uncaught error: it leaves this slot for the application's route.
    Flow(this, [](std::exception_ptr error) { std::rethrow_exception(error); })
        .then([this, initial] { return _picker.pick(this, initial, firstDate, lastDate); })
        .then([this](const std::optional<QDate>& day) {
            if (!day)
                return;
            // Reads the value at the time of the answer, so a time set while the picker was open
            // is the one kept.
            const QDateTime next = withPickedDay(_value, *day);
            // The field is updated before the callback runs, so a callback that reads the field
            // sees the new value. Picking the same day again is reported too.
            setValue(next);
            if (_onChanged)
                _onChanged(next);
        })
        .start();
}

} // namespace tavlo
