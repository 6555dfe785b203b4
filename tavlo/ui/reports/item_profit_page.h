#pragma once

#include "tavlo/db/report_types.h"
#include "tavlo/ui/page.h"

#include <QDateTime>

#include <memory>
#include <vector>

class QButtonGroup;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class RangeBar;
class ReportList;

// The items sold in a period ranked by their profit, best or worst first. Every draw asks the
// query afresh; leaving the page forgets the period and the order.
class ItemProfitPage : public Page {
    Q_OBJECT
public:
    explicit ItemProfitPage(QWidget* parent = nullptr);

    bool best = true;
    QDateTime from;
    QDateTime to;

    void setBest(bool on);
    void setPeriod(const QDateTime& newFrom, const QDateTime& newTo);

    ReportList* list() const { return _list; }
    RangeBar* rangeBar() const { return _range; }
    // The rows as shown, in the order shown.
    const std::vector<db::ItemProfitRow>& shownRows() const { return *_shown; }

protected:
    void load() override;
    // A failing query leaves the list empty; the failure is only logged.
    void failed(std::exception_ptr error) override;

private:
    void _show(std::vector<db::ItemProfitRow> answer);

    std::shared_ptr<const std::vector<db::ItemProfitRow>> _shown;
    quv::QuvAppBar* _bar;
    RangeBar* _range;
    QButtonGroup* _segments;
    ReportList* _list;
};

} // namespace tavlo
