/*
 * Runs the import as one asynchronous chain: pick the bytes, parse them, read items and units, let
 * the user check the plan, then pass it to _settle. _settle builds a second chain from that plan:
 * a question per shared code, a saved item per new code or name, and last _append, which turns
 * plan lines into document lines. Results travel in a Run shared by the steps, which keeps it
 * alive as long as they need it. _state.importing blocks a second start until the chain ends.
 * Items already saved are not taken back when the screen closes before _append.
 */
#include "tavlo/ui/invoice/invoice_sheet_import.h"

#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_import_texts.h"
#include "tavlo/services/count_file_error.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/invoice_import.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/file_dialog_answer.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/imports/invoice_import_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <map>

namespace tavlo {

namespace SheetImpT = InvoiceImportTexts;

namespace {

// Turns the dialog's answer into bytes: a path first, then the whole file read into memory. None
// means nothing was picked, while an empty file gives an empty array and goes on to the parser. An
// unreadable file comes out as an exception in the future, which importExcel hands to _report.
QFuture<std::optional<QByteArray>> sheetImportPickFile(const ControlContext& ctx)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    auto* dialog = newFileDialog(
        ctx, QStringLiteral("sheetFileDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("xlsx, csv, txt (*.xlsx *.csv *.txt)"));
    return thenOn(runDialog<std::optional<QString>>(
                      *ctx.host, dialog,
                      [dialog](int code) -> std::optional<QString> {
                          if (code != QDialog::Accepted || dialog->selectedFiles().isEmpty())
                              return std::nullopt;
                          return dialog->selectedFiles().constFirst();
                      },
                      std::nullopt),
        QCoreApplication::instance(), [](QFuture<std::optional<QString>> done) -> std::optional<QByteArray> {
            done.waitForFinished(); // rethrows the failure
            // A dialog that ended without an answer picked nothing.
            const std::optional<QString> path = done.resultCount() > 0 ? done.result() : std::nullopt;
            if (!path)
                return std::nullopt;
            QFile file(*path);
            // A file that cannot be opened is as unreadable as a damaged one.
            if (!file.open(QIODevice::ReadOnly))
                throw CountFileException(CountFileError::damaged);
            return file.readAll();
        });
}

QFuture<std::optional<int>> sheetImportPickCandidate(
    const ControlContext& ctx, const QString& title, const std::vector<InvCandidateRow>& rows)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(std::optional<int>());
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("candidateDialog"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setWordWrap(true);
    column->addWidget(heading);
    // Shared by the button handlers and the result function. It stays empty until a row is
    // clicked, so closing the dialog in another way gives none, whatever the result code is.
    auto picked = std::make_shared<std::optional<int>>();
    for (size_t i = 0; i < rows.size(); ++i) {
        QString text = rows[i].title;
        if (!rows[i].subtitle.isEmpty())
            text += u'\n' + rows[i].subtitle;
        auto* row = new QPushButton(text, dialog);
        row->setObjectName(QStringLiteral("candidate.%1").arg(i));
        row->setFlat(true);
        // Buttons in a dialog are auto-default in Qt, so Enter could otherwise choose a candidate
        // the user had not meant.
        row->setAutoDefault(false);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        QObject::connect(row, &QPushButton::clicked, dialog, [dialog, picked, i] {
            *picked = int(i);
            dialog->accept();
        });
        column->addWidget(row);
    }
    return runDialog<std::optional<int>>(
        *ctx.host, dialog, [picked](int) { return *picked; }, std::nullopt);
}

// The key under which the user is asked once: the code, or the name when there is no code.
QString sheetImportAskKey(const InvLine& line)
{
    // _plan and _append both take their keys from here; with keys built in two ways, an answer
    // would not be found again. Code "A1" with name "Tea" gives "A1", an empty code gives "Tea".
    return line.code.isEmpty() ? line.name : line.code;
}

} // namespace

InvoiceSheetImport::Openers::Openers()
    : pickFile(sheetImportPickFile)
    , importDialog(InvoiceImportDialog::open)
    , pickCandidate(sheetImportPickCandidate)
{
}

// What one import knows so far, filled step by step: the reads first, then _plan's part, then the
// answers and the created items. Questions and new items go by key, not by line, so several lines
// can share one answer.
struct InvoiceSheetImport::Run {
    SheetData sheet;
    db::ItemViews items;
    std::vector<db::Unit> units;
    InvPlan plan;
    bool addNew = false;
    InvUnitIndex unitIdx;
    QHash<qint64, QString> unitNames;
    // Kept beside candidatesOf because that map sorts by key, while the questions come in the
    // order of the plan's lines.
    std::vector<QString> askKeys;
    std::map<QString, std::vector<db::ItemView>> candidatesOf;
    std::map<QString, std::optional<db::ItemView>> picked;
    std::vector<size_t> newLines; // positions in plan.lines
    std::map<QString, std::optional<db::ItemView>> created; // none: not read back
    // Counts items, not lines: three lines with one new code add 1 here and 3 to the appended
    // lines.
    int createdCount = 0;
};

InvoiceSheetImport::InvoiceSheetImport(InvoiceState& state, QWidget* screen)
    : QObject(screen)
    , _state(state)
    , _screen(screen)
{
}

ControlContext InvoiceSheetImport::_control() const
{
    return ContextX::control(_screen.data());
}

QFuture<std::optional<QByteArray>> InvoiceSheetImport::_pickFile()
{
    return openers.pickFile(_control());
}

void InvoiceSheetImport::_report(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CountFileException& unreadable) {
        // The message about an unreadable file needs the screen to show it; other errors are
        // reported even when the screen is gone.
        if (_shown())
            ContextX::snack(_screen, ErrorText::countFile(ContextX::l(_screen), unreadable.error()));
    } catch (...) {
        ErrorReport::report(error);
    }
}

QFuture<void> InvoiceSheetImport::importExcel()
{
    if (_state.importing)
        return QtFuture::makeReadyFuture();
    _state.importing = true;
    auto run = std::make_shared<Run>();
    return startSettled(
        Flow(this, [this](std::exception_ptr error) { _report(error); })
            .then([this] { return _pickFile(); })
            .then([this](const std::optional<QByteArray>& bytes) {
                if (!bytes || !_shown())
                    throw Flow::Stop();
                return CountImport::load(*bytes);
            })
            .then([this, run](const SheetData& sheet) {
                if (!_shown())
                    throw Flow::Stop();
                if (sheet.rows.isEmpty()) {
                    ContextX::snack(_screen, UiTexts::countImportNoRows.of(ContextX::l(_screen)));
                    throw Flow::Stop();
                }
                run->sheet = sheet;
                return ContextX::db(_screen).catalogue().allItems();
            })
            .then([this, run](const db::ItemViews& items) {
                run->items = items;
                return ContextX::db(_screen).catalogue().unitsList();
            })
            .then([this, run](const std::vector<db::Unit>& units) {
                run->units = units;
                if (!_shown())
                    throw Flow::Stop();
                // The sheet is moved out, as no later step reads it. The units are copied, because
                // _plan and _saveNew use them afterwards.
                return openers.importDialog(_control(), std::move(run->sheet), run->items, run->units);
            })
            .then([this, run](const std::optional<InvImportChoice>& choice) {
                if (!choice || !_shown())
                    throw Flow::Stop();
                _plan(run, *choice);
                return _settle(run);
            })
            .finally([this] { _state.importing = false; }));
}

// Sorts the plan's lines into work for _settle: ambiguous lines become questions, one per key, and
// new lines are remembered by position if the user chose to add them. With ambiguous lines A, B,
// A, askKeys becomes A, B, and the candidates of the first A serve both.
void InvoiceSheetImport::_plan(std::shared_ptr<Run> run, const InvImportChoice& choice)
{
    run->plan = choice.plan;
    run->addNew = choice.addNew;
    run->unitIdx = InvoiceImport::unitIndex(run->units);
    for (const db::Unit& unit : run->units)
        run->unitNames.insert(unit.uid, unit.aNa);
    for (size_t i = 0; i < run->plan.lines.size(); ++i) {
        const InvLine& line = run->plan.lines[i];
        if (line.isNew() && run->addNew)
            run->newLines.push_back(i);
        if (!line.ambiguous())
            continue;
        const QString key = sheetImportAskKey(line);
        if (!run->candidatesOf.count(key)) {
            run->askKeys.push_back(key);
            run->candidatesOf[key] = line.candidates;
        }
    }
}

// The questions, the new items and the lines, once the plan is known. Its failures reach the
// import's failure end through the future.
QFuture<void> InvoiceSheetImport::_settle(std::shared_ptr<Run> run)
{
    // Built completely before start(): the loops below add steps for later, so what a step needs
    // at its turn is captured by value or kept in run.
    Flow flow(this, nullptr);
    // The question shows the stock of the invoice's store.
    if (!run->askKeys.empty() && loadStoreStock)
        flow.then([this] { return loadStoreStock(); }).onlyIf([this] { return _shown(); });
    for (const QString& key : run->askKeys) {
        flow.then([this, run, key] { return _ask(run, key); })
            .then([this, run, key](const std::optional<int>& answer) {
                const std::vector<db::ItemView>& candidates = run->candidatesOf[key];
                // The answer is range-checked before it serves as an index into the candidates;
                // none, -1 or a number past the end counts as no choice.
                if (answer && *answer >= 0 && size_t(*answer) < candidates.size())
                    run->picked[key] = candidates[size_t(*answer)];
                else
                    run->picked[key] = std::nullopt;
                if (!_shown())
                    throw Flow::Stop();
            });
    }
    // A code or name the sheet gives on several new lines makes one item.
    QSet<QString> made;
    for (const size_t lineIndex : run->newLines) {
        const InvLine& line = run->plan.lines[lineIndex];
        if (made.contains(line.newKey()))
            continue;
        made.insert(line.newKey());
        // A shared cell, because the unit may be known now or only after a query has run; the
        // _saveNew step reads it at its own turn. It stays empty when the sheet names no unit.
        auto uid = std::make_shared<std::optional<qint64>>();
        if (!line.unitText.isEmpty()) {
            if (const auto it = run->unitIdx.constFind(InvoiceImport::norm(line.unitText));
                it != run->unitIdx.cend()) {
                *uid = *it;
            } else {
                flow.onlyIf([this] { return _shown(); })
                    .then([this, unitText = line.unitText] {
                        return ContextX::db(_screen).catalogue().unitIdByName(unitText);
                    })
                    .then([uid](qint64 found) { *uid = found; });
            }
        }
        // The item is read back by its new id, since _append needs a whole ItemView with its price
        // and unit. When that read finds none, the key is stored with none and the item is not
        // counted.
        flow.onlyIf([this] { return _shown(); })
            .then([this, run, lineIndex, uid] { return _saveNew(run, lineIndex, *uid); })
            .then([this](qint64 mid) { return ContextX::db(_screen).catalogue().itemById(mid); })
            .then([run, key = line.newKey()](const std::optional<db::ItemView>& item) {
                if (item)
                    ++run->createdCount;
                run->created[key] = item;
            });
    }
    flow.onlyIf([this] { return _shown(); }).then([this, run] { _append(run); });
    return flow.start();
}

QFuture<std::optional<int>> InvoiceSheetImport::_ask(std::shared_ptr<Run> run, const QString& key)
{
    const std::vector<db::ItemView>& candidates = run->candidatesOf[key];
    const L& l = ContextX::l(_screen);
    std::vector<InvCandidateRow> rows;
    for (const db::ItemView& item : candidates) {
        QStringList parts;
        if (!item.mat.code.isEmpty())
            parts << item.mat.code;
        // An item whose stock is unknown gets no stock part: code "A12" and stock "5" give "A12  ·
        // 5", a lone code gives just "A12".
        if (const std::optional<double> stock = _state.stockOf(item))
            parts << stockText(&l, *stock, item.mat.scaleItem != 0, item.digits());
        rows.push_back({ item.mat.aNa, parts.join(QStringLiteral("  ·  ")) });
    }
    return openers.pickCandidate(_control(), SheetImpT::pickTitle.of(l, { key }), rows);
}

QFuture<qint64> InvoiceSheetImport::_saveNew(
    std::shared_ptr<Run> run, size_t lineIndex, std::optional<qint64> uid)
{
    // The item is made from the first plan line with its key; later lines with that key add
    // nothing to it, neither name nor prices.
    const InvLine& line = run->plan.lines[lineIndex];
    const Settings& settings = ContextX::settings(_screen);
    // No unit and unit 0 are treated alike: the default unit of the settings is used if it is
    // above 0 and among the units read, otherwise the first unit. With units 3 and 5 and a default
    // of 7, the item gets 3; with no units at all, row.uid is left untouched.
    if (!uid || *uid == 0) {
        uid.reset();
        const qint64 wanted = settings.defaultUnit();
        const bool live = std::any_of(
            run->units.begin(), run->units.end(), [wanted](const db::Unit& u) { return u.uid == wanted; });
        if (wanted > 0 && live)
            uid = wanted;
        else if (!run->units.empty())
            uid = run->units.front().uid;
    }
    db::MatsCompanion row;
    row.code = line.code;
    row.aNa = line.name;
    if (uid)
        row.uid = *uid;
    row.isMat = 1;
    const bool tax = settings.taxEnabled();
    row.taxRate = tax ? settings.saleTaxRate() : 0.0;
    row.taxRate2 = tax ? settings.purchaseTaxRate() : 0.0;
    // The sheet's prices are in the invoice's currency; multiplied by the rate they become
    // catalogue prices. At a rate of 1500, a price of 2.5 is saved as 3750. A missing price is
    // saved as 0.
    const double rate = _state.rate;
    const double salePrice = line.salePrice ? *line.salePrice * rate : 0.0;
    const double cost = line.price ? *line.price * rate : 0.0;
    return ContextX::db(_screen).catalogue().saveItem(std::move(row), salePrice, cost);
}

void InvoiceSheetImport::_append(std::shared_ptr<Run> run)
{
    // A rate that is not above 0 would give no price.
    const double rate = _state.rate > 0 ? _state.rate : 1.0;
    int added = 0;
    // Counts just the ambiguous lines without a pick; a new line that is not added is skipped
    // without being counted.
    int leftOut = 0;
    for (const InvLine& line : run->plan.lines) {
        std::optional<db::ItemView> item;
        InvUnit unit { line.factor, line.unitNo, line.uid, line.unitUnknown };
        if (line.item) {
            item = line.item;
        } else if (line.ambiguous()) {
            item = run->picked[sheetImportAskKey(line)];
            if (!item) {
                ++leftOut;
                continue;
            }
            // The plan could not settle the unit while the item was open, so it is worked out now
            // against the picked item.
            unit = InvoiceImport::unitOf(item->mat, line.unitText, run->unitIdx);
        } else if (run->addNew) {
            const auto it = run->created.find(line.newKey());
            if (it == run->created.end() || !it->second)
                continue;
            item = it->second;
            unit = { 1, 1, item->mat.uid, false };
        } else {
            continue;
        }
        const QString unitName = unit.uid ? run->unitNames.value(*unit.uid) : QString();
        // The sheet's price wins, even a price of 0. Without one, the item's price3 is multiplied
        // by the unit's factor and divided by the rate: 1500 with factor 12 at rate 1500 gives 12.
        const double price = line.price ? *line.price : round2(item->price.price3 * unit.factor / rate);
        _state.lines.emplace_back(
            *item, unit.unitNo, unit.factor, unit.uid, unitName, line.qty, price, _state.rateFor(*item));
        ++added;
    }
    const L& l = ContextX::l(_screen);
    QString text
        = UiTexts::invImportDone.of(l, { QString::number(added), QString::number(run->createdCount) });
    if (leftOut > 0)
        text += QStringLiteral("  ·  ") + SheetImpT::leftOut.of(l, { QString::number(leftOut) });
    // Cleared before changed() goes out, because the screen rebuilds on that signal and would
    // otherwise still see an import under way; the finally step of importExcel runs after this
    // one.
    _state.importing = false;
    emit changed();
    ContextX::snack(_screen, text);
}

} // namespace tavlo
