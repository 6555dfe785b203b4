// The file import of the stock count screen: a spreadsheet of barcodes and counted quantities
// fills the count, which is then saved quietly into its draft.
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"
#include "tavlo/ui/imports/count_import_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/stock_count/stock_count_page.h"

#include <QFile>

namespace tavlo {

// Runs the import as one chain of steps: pick a path, load the sheet, fetch the store's items,
// match them into a plan, look up overlapping drafts, ask the user, then write the entries. The
// count itself is touched only in the last step, so a cancel or a failure before it leaves every
// entry as it was.
void StockCountPage::_importFile()
{
    if (_busy)
        return;
    _setBusy(true);
    std::shared_ptr<SheetFileDialog> dialog = _fileDialog;
    if (!dialog)
        dialog = std::make_shared<WidgetSheetFileDialog>(control());
    // A step receives only the result of the step before it, so what later steps need as well
    // travels in this shared record, which lives as long as the chain's lambdas do.
    struct Importing {
        SheetData sheet;
        db::ItemViews items;
        std::shared_ptr<CountImportPlan> plan;
        // The draft save took the import over: it ends the busy state.
        bool handedOn = false;
    };
    auto importing = std::make_shared<Importing>();
    Flow(this,
        [this](std::exception_ptr error) {
            // A file that is not a count sheet is the user's to fix, and the snack bar says so: it
            // is not the application's error.
            try {
                std::rethrow_exception(error);
            } catch (const CountFileException& e) {
                ContextX::snack(this, ErrorText::countFile(l(), e.error()));
                return;
            } catch (...) {
            }
            failed(error);
        })
        .then([this, dialog] { return dialog->openSheet(CountTexts::sheetFilter.of(l())); })
        .then([this](const std::optional<QString>& path) {
            if (!path)
                throw Flow::Stop();
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly)) {
                ContextX::snack(this, ErrorText::countFile(l(), CountFileError::damaged));
                throw Flow::Stop();
            }
            return CountImport::load(file.readAll());
        })
        .then([this, importing](const SheetData& sheet) {
            // The store id stays empty until load() has put the first items in place. Without a
            // store there is nothing to match the rows against, so this ends like an empty sheet.
            if (sheet.rows.isEmpty() || !_wid) {
                ContextX::snack(this, UiTexts::countImportNoRows.of(l()));
                throw Flow::Stop();
            }
            importing->sheet = sheet;
            return db().stock().allItemsIn(*_wid);
        })
        .then([this, importing](const db::ItemViews& items) {
            importing->items = items;
            importing->plan
                = std::make_shared<CountImportPlan>(CountImport::plan(importing->sheet.rows, items));
            std::vector<qint64> mids;
            mids.reserve(importing->plan->lines.size());
            for (const CountImportLine& line : importing->plan->lines)
                mids.push_back(line.item.mat.mid);
            return db().stock().overlappingDrafts(_draftId, std::move(mids), _wid);
        })
        .then([this, importing](const std::map<qint64, qint64>& overlapping) {
            const QString note = overlapping.empty()
                ? QString()
                : UiTexts::draftOverlap.of(l(), { draftList(l(), overlapping) });
            // Quantities counted so far, by item id, for the dialog to set beside the sheet's.
            // Each id from entryOrder() must have an entry, because the pointer is used unchecked.
            std::map<qint64, double> existing;
            for (qint64 mid : _state.entryOrder())
                existing.emplace(mid, _state.entry(mid)->counted);
            return CountImportDialog::ask(
                control(), importing->sheet, *importing->plan, std::move(existing), note);
        })
        .then([this, importing](const std::optional<CountMerge>& merge) {
            if (!merge)
                throw Flow::Stop();
            // Whatever a focused field does on losing focus happens here, ahead of the import's
            // values, and so cannot overwrite them afterwards.
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
            const QDateTime now = QDateTime::currentDateTime();
            _setItems(importing->items);
            for (const CountImportLine& line : importing->plan->lines) {
                const qint64 mid = line.item.mat.mid;
                const db::CountEntry* entry = _state.entry(mid);
                // The merge works on the entry as it stands now, not on the copy given to the
                // dialog. An item with no count yet passes nullopt, which differs from a counted
                // 0.
                const double quantity
                    = line.result(entry ? std::optional<double>(entry->counted) : std::nullopt, *merge);
                const db::ItemView* fresh = _state.item(mid);
                _state.setEntry(
                    mid, db::CountEntry { fresh ? fresh->stock : line.item.stock, quantity, now });
                _state.setFieldText(mid, Fmt::qty(quantity));
            }
            // Must come before the save: _runSaves() notes the change counter when it starts, and
            // a later change would leave the page marked as unsaved.
            _markChanged();
            _refreshRows();
            const int lines = int(importing->plan->lines.size());
            // Neither flag lets the save show a message of its own, as the import shows one with
            // the line count and draft number. The number is known by then, because _draftNum is
            // set before the callback runs.
            _saveDraft(
                false, true,
                [this, lines](bool) {
                    _setBusy(false);
                    ContextX::snack(this,
                        UiTexts::countImportDone.of(
                            l(), { QString::number(lines), QString::number(_draftNum.value_or(0)) }));
                },
                [this] { _setBusy(false); });
            importing->handedOn = true;
        })
        .finally([this, importing] {
            if (!importing->handedOn)
                _setBusy(false);
        })
        .start();
}

} // namespace tavlo
