#include "tavlo/services/table_pdf.h"

#include "tavlo/core/app_error.h"
#include "tavlo/db/failed_future.h"

namespace tavlo {

namespace {

// Until the table layout of the PDF service lands, both outputs fail through the callers' usual
// error route instead of pretending to print.
class PendingTablePdf final : public TablePdf {
public:
    QFuture<void> printTable(const ReportTable&, bool) override { return notYet(); }
    QFuture<void> shareTable(const ReportTable&, bool) override { return notYet(); }

private:
    static QFuture<void> notYet()
    {
        return db::failedFuture<void>(std::make_exception_ptr(
            AppError(QStringLiteral("report table PDF output is not available yet"))));
    }
};

} // namespace

std::unique_ptr<TablePdf> TablePdf::make(const Settings&)
{
    return std::make_unique<PendingTablePdf>();
}

} // namespace tavlo
