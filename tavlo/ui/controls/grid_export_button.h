#pragma once

#include "tavlo/services/report_table.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace tavlo {

class Settings;
class TablePdf;

// One entry of a report's share menu.
struct GridExportEntry {
    char32_t glyph = 0;
    QString label;
    std::function<QFuture<void>()> action;
    // The glyph turned round in a right-to-left layout.
    bool mirrored = false;
};

// The app-bar share menu of a report: "Print A4", "Share PDF", "Export CSV (Excel)", then the
// page's own entries. The first three take the table from `tableOf` at the moment of the
// choice (nothing happens while it gives none) and show their errors with "Printing failed";
// the page's entries run as they are. Stateless apart from the seams tests use.
class GridExportButton : public QToolButton {
    Q_OBJECT
public:
    using TableOf = std::function<std::optional<ReportTable>()>;
    using PdfMaker = std::function<std::unique_ptr<TablePdf>(const Settings&)>;

    explicit GridExportButton(TableOf tableOf, QList<GridExportEntry> extra = {}, QWidget* parent = nullptr);

    // The entries in menu order, labelled in the language in force.
    QList<GridExportEntry> entries();
    // As choosing menu item `index` (from 0).
    void choose(int index);
    QMenu* popup() const { return _menu; }

    // Where the PDF service comes from; `TablePdf::make` unless replaced.
    void setPdfMaker(PdfMaker maker) { _pdfMaker = std::move(maker); }

protected:
    bool event(QEvent* event) override;

private:
    void _render();
    void _fillMenu();
    void _run(const std::function<QFuture<void>(const ReportTable&)>& action);
    QFuture<void> _print(const ReportTable& table, bool share);
    QFuture<void> _saveCsv(const ReportTable& table);

    TableOf _tableOf;
    QList<GridExportEntry> _extra;
    PdfMaker _pdfMaker;
    QMenu* _menu;
};

} // namespace tavlo
