/*
 * Builds the statement and summary pages and returns them unpushed, so that callers need not
 * include the page classes.
 */
#include "tavlo/ui/routes/report_routes.h"

#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/reports/summary_page.h"

namespace tavlo {

QWidget* statementPage(
    std::optional<db::Party> party, std::optional<QDate> from, std::optional<QDate> to, QWidget* parent)
{
    return new StatementPage(std::move(party), from, to, parent);
}

QWidget* summaryPage(QWidget* parent)
{
    return new SummaryPage(parent);
}

} // namespace tavlo
