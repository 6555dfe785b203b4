#include "tavlo/ui/reports/statement_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/l10n/home_texts.h"

namespace tavlo {

StatementPage::StatementPage(
    std::optional<db::Party> party, std::optional<QDate> from, std::optional<QDate> to, QWidget* parent)
    : ComingPage(QString(), parent)
    , _party(std::move(party))
    , _from(from)
    , _to(to)
{
    setObjectName(QStringLiteral("statementPage"));
    appBar()->setTitle(HomeTexts::statement.of(l()));
}

} // namespace tavlo
