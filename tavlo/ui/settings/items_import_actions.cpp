// The items section's actions: the import from a spreadsheet and its template file.
#include "tavlo/core/background_pool.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/settings/items_import_dialog.h"
#include "tavlo/ui/settings/items_import_section.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace tavlo {

namespace {

QString itemsSay(const UiText& text, bool english, const QStringList& args = {})
{
    return fillArgs(english ? text.en : text.ar, args);
}

// A planned items file and the cells of its first row (none for a sheet without rows).
struct ItemsFilePlan {
    std::shared_ptr<const ImportPlan> plan;
    std::optional<QStringList> header;
};

// The sheet of `path` planned against the kept catalogue, on the calling (background) thread: a
// big file and a big catalogue take long to read and to match. A file that cannot be opened, or
// one beyond the sheet limits, counts as unreadable before it is read whole. Each row is planned
// as it is read, so the file's rows are never all held. The catalogue is taken out of `catalogue`,
// so that it is let go of once planned.
ItemsFilePlan planItemsFile(const QString& path, const std::shared_ptr<QFuture<db::ItemList>>& catalogue)
{
    const SheetLimits limits;
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw CountFileException(CountFileError::damaged);
        if (file.size() > limits.fileBytes)
            throw CountFileException(CountFileError::tooLarge);
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw CountFileException(CountFileError::damaged);
    }
    ItemsFilePlan out;
    {
        QFuture<db::ItemList> items = std::exchange(*catalogue, {});
        items.waitForFinished(); // rethrows the read's failure
        ItemsImportPlanner planner(*items.result());
        CountImport::readRows(
            std::move(bytes), limits,
            [&](const SheetRow& row) {
                if (!out.header)
                    out.header = row.cells;
                planner.take(row);
            },
            [&planner](qsizetype rows) { planner.expect(rows); });
        // It outlives the catalogue, and goes on the pool.
        out.plan = sharedFreedOnPool(planner.finish());
    }
    return out;
}

} // namespace

void ItemsImportSection::importCsv()
{
    if (!frame() || frameBusy())
        return;
    const bool english = l().isEnglish();
    auto dialog = std::make_shared<WidgetSheetFileDialog>(control());
    // The plan the user is asked about: none once the file was refused.
    auto found = std::make_shared<std::shared_ptr<const ImportPlan>>();
    flow()
        .then([english, dialog] {
            return dialog->openSheet(itemsSay(DataExchangeTexts::sheetFilter, english));
        })
        .onlyIf([this](const std::optional<QString>& path) { return path && frameShown() && !frameBusy(); })
        .then([this, english, found](const std::optional<QString>& path) {
            const QString file = *path;
            return awaitBusy([this, file, english, found] { return _planItems(file, english, found); });
        })
        .then([this] { return frameIdle(); })
        .onlyIf([this, found] { return *found && frameShown(); })
        .ask(
            [this, found] { return ItemsImportDialog::ask(control(), *found, frame()->seams().saveDialogs); })
        .onlyIf([this] { return frameShown() && !frameBusy(); })
        .then([this, found, english] { _applyItems(*found, english); })
        .start();
}

QFuture<void> ItemsImportSection::_planItems(
    const QString& file, bool english, std::shared_ptr<std::shared_ptr<const ImportPlan>> found)
{
    // Read meanwhile; the kept list itself, not a copy made on this thread.
    auto catalogue = std::make_shared<QFuture<db::ItemList>>(db().catalogue().catalog());
    // While the file is planned, on a turn of its own: the preview's fonts, which its first
    // building would otherwise load in the same pause as the busy page's end.
    QTimer::singleShot(1, this, [this] { ItemsImportDialog::prepareFonts(l(), font()); });
    return busyFlow()
        .then([this, file, english, catalogue] {
            return refusedQuietly(runFileJob([file, catalogue] { return planItemsFile(file, catalogue); }),
                [this, english](const std::exception_ptr& error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const CountFileException& e) {
                        // A file that is no items sheet is the user's to fix, not a fault.
                        ContextX::snack(this,
                            itemsSay(e.error() == CountFileError::legacyExcel ? UiTexts::countImportLegacy
                                                                              : UiTexts::countImportDamaged,
                                english));
                        return true;
                    } catch (...) {
                    }
                    return false;
                });
        })
        .then([this, english, found](const ItemsFilePlan& planned) {
            if (!planned.plan->hasName) {
                // What the file calls its columns, so the user sees which is missing.
                const QString headers
                    = planned.header ? planned.header->join(QStringLiteral(" | ")) : QStringLiteral("-");
                ContextX::snack(this, itemsSay(DataExchangeTexts::noNameColumn, english) + headers);
            } else {
                *found = planned.plan;
            }
        })
        .start();
}

void ItemsImportSection::_applyItems(std::shared_ptr<const ImportPlan> plan, bool english)
{
    runBusy([this, plan, english] {
        return busyFlow()
            .then([this, plan] { return CsvImport::apply(db(), settings(), plan); })
            .then([this, english](const ImportResult& result) {
                QString text = itemsSay(DataExchangeTexts::itemsDone, english,
                    { QString::number(result.added), QString::number(result.updated),
                        QString::number(result.unitsCreated) });
                if (result.groupsCreated >= 1)
                    text += QStringLiteral("  ·  ")
                        + itemsSay(DataExchangeTexts::groupsCreated, english,
                            { QString::number(result.groupsCreated) });
                ContextX::snack(this, text);
            })
            .start();
    });
}

void ItemsImportSection::saveTemplate()
{
    if (!frame() || frameBusy())
        return;
    // Arabic unless the stored language is another one.
    const bool arabic = settings().locale() == QLatin1String("ar");
    const QString title = l().downloadTemplate();
    runBusy([this, arabic, title] {
        const std::shared_ptr<TableSaveDialogs> given = frame()->seams().saveDialogs;
        std::shared_ptr<TableSaveDialogs> dialogs
            = given ? given : std::make_shared<WidgetTableSaveDialogs>(control());
        const QByteArray bytes = CsvImport::templateFile(arabic);
        auto target = std::make_shared<QString>();
        return busyFlow()
            .then([dialogs, title] {
                return dialogs->chooseSavePath(
                    title, QStringLiteral("tavlo-items.csv"), QStringLiteral("csv"));
            })
            .onlyIf([](const std::optional<QString>& path) { return path && !path->isEmpty(); })
            .ask([dialogs, target](const std::optional<QString>& path) {
                *target = *path;
                if (!QFileInfo(*target).isFile())
                    return QtFuture::makeReadyFuture(true);
                return dialogs->confirmReplace(*target);
            })
            .then([target, bytes] {
                const QString path = *target;
                return runFileJob([path, bytes] { TableExport::writeFile(path, bytes); });
            })
            .start();
    });
}

} // namespace tavlo
