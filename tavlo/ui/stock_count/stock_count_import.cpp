// The file import of the stock count screen: a spreadsheet of barcodes and counted quantities
// fills the count, which is then saved quietly into its draft.
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"
#include "tavlo/ui/imports/count_import_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/stock_count/stock_count_page.h"

#include <QFile>

namespace tavlo {

void StockCountPage::_pickFile(std::function<void(std::optional<QByteArray>)> then)
{
    std::shared_ptr<SheetFileDialog> dialog = _fileDialog;
    if (!dialog)
        dialog = std::make_shared<WidgetSheetFileDialog>(control());
    step(
        dialog->openSheet(CountTexts::sheetFilter.of(l())),
        [this, then, dialog](const std::optional<QString>& path) {
            if (!path) {
                then(std::nullopt);
                return;
            }
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly)) {
                ContextX::snack(this, ErrorText::countFile(l(), CountFileError::damaged));
                then(std::nullopt);
                return;
            }
            then(file.readAll());
        },
        [then](const std::exception_ptr&) { then(std::nullopt); });
}

void StockCountPage::_importFile()
{
    if (_busy)
        return;
    _setBusy(true);
    _pickFile([this](std::optional<QByteArray> bytes) {
        if (!bytes) {
            _setBusy(false);
            return;
        }
        step(
            CountImport::load(*bytes), [this](const SheetData& sheet) { _continueImport(sheet); },
            [this](const std::exception_ptr& error) {
                // A file that is not a count sheet is the user's to fix, and the snack bar says
                // so: it is not the application's error.
                try {
                    if (error)
                        std::rethrow_exception(error);
                } catch (const CountFileException& e) {
                    ContextX::snack(this, ErrorText::countFile(l(), e.error()));
                    _setBusy(false);
                    return true;
                } catch (...) {
                }
                _setBusy(false);
                return false;
            });
    });
}

void StockCountPage::_continueImport(const SheetData& sheet)
{
    const auto stop = [this] { _setBusy(false); };
    if (sheet.rows.isEmpty() || !_wid) {
        ContextX::snack(this, UiTexts::countImportNoRows.of(l()));
        stop();
        return;
    }
    _then(
        db().allItemsIn(*_wid),
        [this, sheet, stop](db::ItemViews items) {
            auto plan = std::make_shared<CountImportPlan>(CountImport::plan(sheet.rows, items));
            std::vector<qint64> mids;
            mids.reserve(plan->lines.size());
            for (const CountImportLine& line : plan->lines)
                mids.push_back(line.item.mat.mid);
            _then(
                db().overlappingDrafts(_draftId, std::move(mids), _wid),
                [this, sheet, plan, items, stop](std::map<qint64, qint64> overlapping) {
                    const QString note = overlapping.empty()
                        ? QString()
                        : UiTexts::draftOverlap.of(l(), { draftList(l(), overlapping) });
                    std::map<qint64, double> existing;
                    for (qint64 mid : _state.entryOrder())
                        existing.emplace(mid, _state.entry(mid)->counted);
                    _then(
                        CountImportDialog::ask(control(), sheet, *plan, std::move(existing), note),
                        [this, plan, items, stop](std::optional<CountMerge> merge) {
                            if (!merge) {
                                stop();
                                return;
                            }
                            if (QWidget* focused = focusWidget())
                                focused->clearFocus();
                            const QDateTime now = QDateTime::currentDateTime();
                            _setItems(items);
                            for (const CountImportLine& line : plan->lines) {
                                const qint64 mid = line.item.mat.mid;
                                const db::CountEntry* entry = _state.entry(mid);
                                const double quantity = line.result(
                                    entry ? std::optional<double>(entry->counted) : std::nullopt, *merge);
                                const db::ItemView* fresh = _state.item(mid);
                                _state.setEntry(mid,
                                    db::CountEntry { fresh ? fresh->stock : line.item.stock, quantity, now });
                                _state.setFieldText(mid, Fmt::qty(quantity));
                            }
                            _markChanged();
                            _refreshRows();
                            const int lines = int(plan->lines.size());
                            _saveDraft(
                                false, true,
                                [this, lines](bool) {
                                    _setBusy(false);
                                    ContextX::snack(this,
                                        UiTexts::countImportDone.of(l(),
                                            { QString::number(lines),
                                                QString::number(_draftNum.value_or(0)) }));
                                },
                                stop);
                        },
                        stop);
                },
                stop);
        },
        stop);
}

} // namespace tavlo
