// The settings page's items import from a spreadsheet and its template file.
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/settings/action_end.h"
#include "tavlo/ui/settings/items_import_dialog.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <optional>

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

// The sheet of `path` planned against the catalogue, on the calling (background) thread: a big
// file and a big catalogue take long to read and to match. A file that cannot be opened, or one
// beyond the sheet limits, counts as unreadable before it is read whole.
ItemsFilePlan planItemsFile(const QString& path, QFuture<db::ItemViews> catalogue)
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
    const SheetData sheet = CountImport::read(bytes, limits);
    bytes.clear();
    QList<QStringList> rows;
    QList<int> numbers;
    rows.reserve(sheet.rows.size());
    numbers.reserve(sheet.rows.size());
    for (const SheetRow& row : sheet.rows) {
        rows.append(row.cells);
        numbers.append(row.number);
    }
    catalogue.waitForFinished(); // rethrows the read's failure
    ItemsFilePlan out;
    if (!rows.isEmpty())
        out.header = rows.first();
    out.plan = std::make_shared<const ImportPlan>(CsvImport::plan(rows, catalogue.result(), numbers));
    return out;
}

} // namespace

void SettingsPage::importCsv()
{
    if (_busy)
        return;
    const bool english = l().isEnglish();
    auto dialog = std::make_shared<WidgetSheetFileDialog>(control());
    step(
        dialog->openSheet(itemsSay(DataExchangeTexts::sheetFilter, english)),
        [this, english, dialog](const std::optional<QString>& path) {
            if (!path || !isVisible() || _busy)
                return;
            const QString file = *path;
            auto found = std::make_shared<std::shared_ptr<const ImportPlan>>();
            _runThen(
                [this, file, english, found] {
                    const ActionEnd end;
                    QFuture<db::ItemViews> catalogue = db().allItems();
                    step(
                        runFileJob([file, catalogue] { return planItemsFile(file, catalogue); }),
                        [this, english, found, end](const ItemsFilePlan& planned) {
                            if (!planned.plan->hasName) {
                                // What the file calls its columns, so the user sees which is missing.
                                const QString headers = planned.header
                                    ? planned.header->join(QStringLiteral(" | "))
                                    : QStringLiteral("-");
                                ContextX::snack(
                                    this, itemsSay(DataExchangeTexts::noNameColumn, english) + headers);
                            } else {
                                *found = planned.plan;
                            }
                            end.finish();
                        },
                        [this, english, end](const std::exception_ptr& error) {
                            try {
                                if (error)
                                    std::rethrow_exception(error);
                            } catch (const CountFileException& e) {
                                // A file that is no items sheet is the user's to fix, not a fault.
                                ContextX::snack(this,
                                    itemsSay(e.error() == CountFileError::legacyExcel
                                            ? UiTexts::countImportLegacy
                                            : UiTexts::countImportDamaged,
                                        english));
                                end.finish();
                                return true;
                            } catch (...) {
                            }
                            return end.failure()(error);
                        });
                    return end.future();
                },
                [this, found] {
                    std::shared_ptr<const ImportPlan> plan = std::move(*found);
                    if (!plan || !isVisible())
                        return;
                    step(
                        ItemsImportDialog::ask(control(), plan, _seams.saveDialogs),
                        [this, plan](bool yes) {
                            if (yes && isVisible() && !_busy)
                                _applyItems(plan);
                        },
                        [](const std::exception_ptr&) {});
                });
        },
        [](const std::exception_ptr&) {});
}

void SettingsPage::_applyItems(std::shared_ptr<const ImportPlan> plan)
{
    const bool english = l().isEnglish();
    run([this, plan, english] {
        const ActionEnd end;
        step(
            CsvImport::apply(db(), settings(), *plan),
            [this, english, end](const ImportResult& result) {
                QString text = itemsSay(DataExchangeTexts::itemsDone, english,
                    { QString::number(result.added), QString::number(result.updated),
                        QString::number(result.unitsCreated) });
                if (result.groupsCreated >= 1)
                    text += QStringLiteral("  ·  ")
                        + itemsSay(DataExchangeTexts::groupsCreated, english,
                            { QString::number(result.groupsCreated) });
                ContextX::snack(this, text);
                end.finish();
            },
            end.failure());
        return end.future();
    });
}

void SettingsPage::saveTemplate()
{
    if (_busy)
        return;
    // Arabic unless the stored language is another one.
    const bool arabic = settings().locale() == QLatin1String("ar");
    const QString title = l().downloadTemplate();
    run([this, arabic, title] {
        const ActionEnd end;
        std::shared_ptr<TableSaveDialogs> dialogs
            = _seams.saveDialogs ? _seams.saveDialogs : std::make_shared<WidgetTableSaveDialogs>(control());
        const QByteArray bytes = CsvImport::templateFile(arabic);
        const auto write = [this, end](const QString& path, const QByteArray& bytes) {
            step(
                runFileJob([path, bytes] { TableExport::writeFile(path, bytes); }), [end] { end.finish(); },
                end.failure());
        };
        step(
            dialogs->chooseSavePath(title, QStringLiteral("tavlo-items.csv"), QStringLiteral("csv")),
            [this, end, dialogs, bytes, write](const std::optional<QString>& path) {
                if (!path || path->isEmpty()) {
                    end.finish();
                    return;
                }
                const QString target = *path;
                if (!QFileInfo(target).isFile()) {
                    write(target, bytes);
                    return;
                }
                step(
                    dialogs->confirmReplace(target),
                    [end, target, bytes, write](bool replace) {
                        if (replace)
                            write(target, bytes);
                        else
                            end.finish();
                    },
                    end.failure());
            },
            end.failure());
        return end.future();
    });
}

} // namespace tavlo
