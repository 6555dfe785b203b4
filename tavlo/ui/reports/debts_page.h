#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/page.h"

#include <memory>
#include <vector>

class QLabel;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class ReportList;

// Who owes the shop (customers, kind 1) or whom the shop owes (suppliers, kind 2), largest
// balance first, with the total at the foot; a row opens the party's statement. It keeps nothing
// and asks again at every draw.
class DebtsReportPage : public Page {
    Q_OBJECT
public:
    explicit DebtsReportPage(int kind, QWidget* parent = nullptr);

    int kind() const { return _kind; }
    // A customer's balance above the credit limit, compared in whole cents so that a balance
    // summed to the limit is not over it.
    static bool overLimit(int kind, double balance, double limit);
    QString subtitle(const db::Party& party) const;
    // As a tap on a row: the party's statement over no given period.
    void openStatement(const db::Party& party);

    ReportList* list() const { return _list; }
    QWidget* footer() const { return _footer; }
    QString footerCount() const;
    QString footerTotal() const;
    const std::vector<db::PartyDebt>& shownRows() const { return *_rows; }

protected:
    void load() override;
    // A failing query leaves the progress indicator; the failure is only logged.

private:
    void _show(std::vector<db::PartyDebt> answer);

    int _kind;
    std::shared_ptr<const std::vector<db::PartyDebt>> _rows;
    quv::QuvAppBar* _bar;
    ReportList* _list;
    QWidget* _footer;
    QLabel* _count;
    QLabel* _total;
};

} // namespace tavlo
