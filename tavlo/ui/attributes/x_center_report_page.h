#pragma once

#include "tavlo/db/report_types.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/row_model.h"

#include <QDateTime>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QStackedWidget;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class L;
class RangeBar;

// The attributes report: per attribute and answer, the quantity sold with that answer on sale
// lines (returns counted back) and its revenue over a period, as a plain list. Every build asks
// the query anew; only the answer of the latest one is shown, and the list on screen stays until
// it arrives. A failing query empties the list and is only logged. UI thread only.
class XCenterReportPage : public Page {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 2;
    static constexpr int amountRole = Qt::UserRole + 3;

    explicit XCenterReportPage(QWidget* parent = nullptr);

    QDateTime from() const { return _from; }
    QDateTime to() const { return _to; }
    // As the period bar reports a change.
    void setPeriod(const QDateTime& from, const QDateTime& to);

    // "Attribute: answer".
    static QString rowTitle(const db::XCenterReportRow& row);
    // "Qty: 3".
    static QString rowSubtitle(const L& l, const db::XCenterReportRow& row);
    // "1,250.00 ل.س".
    static QString rowAmount(const db::XCenterReportRow& row, const QString& currency);

    // The rows on show; none before the first answer.
    const std::optional<std::vector<db::XCenterReportRow>>& shown() const { return _shown; }
    // Answers applied so far.
    int applied() const { return _applied; }
    QListView* list() const { return _list; }
    QLabel* emptyLabel() const { return _empty; }
    RangeBar* rangeBar() const { return _range; }
    quv::QuvAppBar* appBar() const { return _bar; }

protected:
    void load() override;
    void failed(std::exception_ptr error) override;

private:
    void _show(std::vector<db::XCenterReportRow> rows);

    QDateTime _from;
    QDateTime _to;
    std::optional<std::vector<db::XCenterReportRow>> _shown;
    int _applied = 0;
    quv::QuvAppBar* _bar = nullptr;
    RangeBar* _range = nullptr;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    RowModel<db::XCenterReportRow>* _model = nullptr;
    QLabel* _empty = nullptr;
};

} // namespace tavlo
