#pragma once

#include <QFuture>

#include <memory>

namespace tavlo {

class PrintService;
class Settings;
struct ReportTable;

// The report-table output of the printable-document service: the A4 PDF of a table, printed or
// handed to the platform's share facility. Errors are the futures' errors.
class TablePdf {
public:
    virtual ~TablePdf() = default;

    // Prints on the A4 printer of the settings, or through the print dialog when none is set;
    // the job is named after the table's title. `rtl` reverses the columns.
    virtual QFuture<void> printTable(const ReportTable& table, bool rtl) = 0;
    // Shares the same PDF as "<TableExport::fileName without .csv>.pdf".
    virtual QFuture<void> shareTable(const ReportTable& table, bool rtl) = 0;

    // The PDF service over the settings, which must outlive it, and the platform's print service.
    static std::unique_ptr<TablePdf> make(const Settings& settings, std::shared_ptr<PrintService> printer);
};

} // namespace tavlo
