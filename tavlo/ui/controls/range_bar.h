#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

class DatePicker;

// The from/to bar of the report pages: two date buttons, the quick choices "Today", "This month"
// and "All time", then the page's own chips, and optionally the page's trailing control, which
// moves under the dates when the bar is narrow. It keeps nothing: every change goes to
// `onChanged`, and the page hands the new period back with `setRange`. A from after to is passed
// on as it is.
class RangeBar : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QDateTime& from, const QDateTime& to)>;

    static inline const QDate firstDate { 2020, 1, 1 };
    static inline const QDate lastDate { 2100, 1, 1 };
    // Below this width a bar with a trailing control puts it on a line of its own.
    static constexpr int narrowBelow = 560;

    RangeBar(const QDateTime& from, const QDateTime& to, OnChanged onChanged, QWidget* trailing = nullptr,
        const QList<QWidget*>& extraChips = {}, QWidget* parent = nullptr);

    static bool isNarrow(bool hasTrailing, int width) { return hasTrailing && width < narrowBelow; }

    // Shows a new period; nothing is reported.
    void setRange(const QDateTime& from, const QDateTime& to);
    QDateTime from() const { return _from; }
    QDateTime to() const { return _to; }
    // Whether the trailing control stands on its own line now.
    bool narrow() const { return _narrow; }
    QWidget* trailing() const { return _trailing; }
    // The picker the date buttons open; the program's calendar unless a test put in another
    // (which must outlive the bar).
    void setPicker(DatePicker* picker) { _picker = picker; }

    // As taps on the buttons and the chips.
    void pickFrom();
    void pickTo();
    void chooseToday();
    void chooseThisMonth();
    void chooseAllTime();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _pick(bool isFrom);
    void _place();
    void _report(const QDateTime& from, const QDateTime& to);

    QDateTime _from;
    QDateTime _to;
    OnChanged _onChanged;
    QPointer<QWidget> _trailing;
    DatePicker* _picker = nullptr;
    bool _narrow = false;
    QPushButton* _fromButton;
    QPushButton* _toButton;
    QHBoxLayout* _dateRow;
    QVBoxLayout* _trailingLine;
};

} // namespace tavlo
