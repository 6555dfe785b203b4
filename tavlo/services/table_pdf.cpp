/*
 * Puts the table printing and sharing interface on top of the PDF service. The factory hands out
 * an adapter that owns its service object and forwards each call to it with the same table and
 * column direction, returning the service's future unchanged.
 */
#include "tavlo/services/table_pdf.h"

#include "tavlo/services/pdf_service.h"
#include "tavlo/services/print_service.h"

namespace tavlo {

namespace {

class ServiceTablePdf final : public TablePdf {
public:
    ServiceTablePdf(const Settings& settings, std::shared_ptr<PrintService> printer)
        : _pdf(settings, std::move(printer))
    {
    }

    QFuture<void> printTable(const ReportTable& table, bool rtl) override
    {
        return _pdf.printTable(table, rtl);
    }
    QFuture<void> shareTable(const ReportTable& table, bool rtl) override
    {
        return _pdf.shareTable(table, rtl);
    }

private:
    PdfService _pdf;
};

} // namespace

std::unique_ptr<TablePdf> TablePdf::make(const Settings& settings, std::shared_ptr<PrintService> printer)
{
    return std::make_unique<ServiceTablePdf>(settings, std::move(printer));
}

} // namespace tavlo
