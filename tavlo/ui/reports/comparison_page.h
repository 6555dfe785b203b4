#pragma once

#include "tavlo/db/report_types.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/row_model.h"

#include <QDateTime>
#include <QString>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QTableView;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class RangeBar;

// The period comparison: sales, returns, purchases, expenses and profit side by side, one row per
// day, week (from Sunday) or month of the period, newest first. Every draw asks afresh; leaving
// the page forgets its mode and period.
class ComparisonPage : public Page {
    Q_OBJECT
public:
    explicit ComparisonPage(QWidget* parent = nullptr);

    QString mode() const { return _mode; }
    QDateTime from() const { return _from; }
    QDateTime to() const { return _to; }
    // "d", "w" or "m", as the segmented choice sets it; anything else is ignored.
    void setMode(const QString& mode);
    void setPeriod(const QDateTime& from, const QDateTime& to);

    RowModel<db::PeriodBucket>* model() const { return _model; }
    QTableView* table() const { return _table; }
    // "Nothing found" shows in place of the table.
    bool showsNothing() const;
    RangeBar* rangeBar() const { return _range; }

protected:
    void load() override;
    // A failing query leaves the table empty; the failure is only logged.

private:
    QString _mode = QStringLiteral("d");
    QDateTime _from;
    QDateTime _to;
    quv::QuvAppBar* _bar;
    RangeBar* _range;
    QButtonGroup* _segments;
    RowModel<db::PeriodBucket>* _model;
    QStackedWidget* _stack;
    QTableView* _table;
    QLabel* _nothing;
};

} // namespace tavlo
