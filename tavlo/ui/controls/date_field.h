#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace tavlo {

// The date picker a date field opens: yields the picked day, or none when cancelled.
class DatePicker {
public:
    virtual ~DatePicker() = default;
    virtual QFuture<std::optional<QDate>> pick(QWidget* parent, QDate initial, QDate first, QDate last) = 0;
};

// The program's date picker: a calendar in a dialog shown through the host.
class CalendarDatePicker : public DatePicker {
public:
    CalendarDatePicker(UiHost& host, const L* l)
        : _host(host)
        , _l(l)
    {
    }
    QFuture<std::optional<QDate>> pick(QWidget* parent, QDate initial, QDate first, QDate last) override;

private:
    UiHost& _host;
    const L* _l;
};

// The day picked, at the hour and minute of the old value (seconds 0), in local time.
QDateTime withPickedDay(const QDateTime& old, QDate day);

// A read-only date input: shows its label and the day; a tap opens the date picker, and a picked
// day changes the value, keeping its hour and minute.
class DateField : public QWidget {
    Q_OBJECT
public:
    static inline const QDate firstDate { 2020, 1, 1 };
    static inline const QDate lastDate { 2100, 1, 1 };

    DateField(const QString& label, const QDateTime& value, std::function<void(const QDateTime&)> onChanged,
        DatePicker& picker, QWidget* parent = nullptr);

    QDateTime value() const { return _value; }
    void setValue(const QDateTime& value);
    QString shownText() const;
    // As a tap on the field.
    void openPicker();

private:
    QDateTime _value;
    std::function<void(const QDateTime&)> _onChanged;
    DatePicker& _picker;
    QToolButton* _button;
    QLabel* _shown;
};

} // namespace tavlo
