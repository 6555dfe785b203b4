#include "tavlo/ui/invoice/invoice_sheet_import.h"

#include "tavlo/documents/doc_step.h"

#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_import_texts.h"
#include "tavlo/services/count_file_error.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/invoice_import.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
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
#include <QVBoxLayout>

#include <map>

namespace tavlo {

namespace SheetImpT = InvoiceImportTexts;

namespace {

QFuture<std::optional<QByteArray>> sheetImportPickFile(const ControlContext& ctx)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    auto* dialog = new QFileDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("sheetFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("xlsx, csv, txt (*.xlsx *.csv *.txt)"));
    auto bytes = std::make_shared<QPromise<std::optional<QByteArray>>>();
    bytes->start();
    whenFinished(runDialog<std::optional<QString>>(
                     *ctx.host, dialog,
                     [dialog](int code) -> std::optional<QString> {
                         if (code != QDialog::Accepted || dialog->selectedFiles().isEmpty())
                             return std::nullopt;
                         return dialog->selectedFiles().constFirst();
                     },
                     std::nullopt),
        QCoreApplication::instance(), [bytes](QFuture<std::optional<QString>> done) {
            const std::optional<QString> path = done.resultCount() > 0 ? done.result() : std::nullopt;
            if (path) {
                QFile file(*path);
                // A file that cannot be opened is as unreadable as a damaged one.
                if (!file.open(QIODevice::ReadOnly)) {
                    bytes->setException(std::make_exception_ptr(CountFileException(CountFileError::damaged)));
                    bytes->finish();
                    return;
                }
                bytes->addResult(std::optional<QByteArray>(file.readAll()));
            } else {
                bytes->addResult(std::optional<QByteArray>());
            }
            bytes->finish();
        });
    return bytes->future();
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
    auto picked = std::make_shared<std::optional<int>>();
    for (size_t i = 0; i < rows.size(); ++i) {
        QString text = rows[i].title;
        if (!rows[i].subtitle.isEmpty())
            text += u'\n' + rows[i].subtitle;
        auto* row = new QPushButton(text, dialog);
        row->setObjectName(QStringLiteral("candidate.%1").arg(i));
        row->setFlat(true);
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
    return line.code.isEmpty() ? line.name : line.code;
}

} // namespace

InvoiceSheetImport::Openers::Openers()
    : pickFile(sheetImportPickFile)
    , importDialog(InvoiceImportDialog::open)
    , pickCandidate(sheetImportPickCandidate)
{
}

struct InvoiceSheetImport::Run {
    std::shared_ptr<QPromise<void>> done = docDone();
    db::ItemViews items;
    std::vector<db::Unit> units;
    InvPlan plan;
    bool addNew = false;
    InvUnitIndex unitIdx;
    QHash<qint64, QString> unitNames;
    std::vector<QString> askKeys;
    std::map<QString, std::vector<db::ItemView>> candidatesOf;
    std::map<QString, std::optional<db::ItemView>> picked;
    std::vector<size_t> newLines; // positions in plan.lines
    std::map<QString, std::optional<db::ItemView>> created; // none: not read back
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

void InvoiceSheetImport::_finish(std::shared_ptr<Run> run)
{
    _state.importing = false;
    run->done->finish();
}

void InvoiceSheetImport::_fail(std::shared_ptr<Run> run, std::exception_ptr error)
{
    _state.importing = false;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const CountFileException& unreadable) {
            if (_shown())
                ContextX::snack(_screen, ErrorText::countFile(ContextX::l(_screen), unreadable.error()));
        } catch (...) {
            ErrorReport::report(error);
        }
    }
    run->done->finish();
}

QFuture<void> InvoiceSheetImport::_importExcel()
{
    if (_state.importing)
        return QtFuture::makeReadyFuture();
    _state.importing = true;
    auto run = std::make_shared<Run>();
    QFuture<void> result = run->done->future();
    try {
        docStep(
            _pickFile(), this,
            [this, run](std::optional<QByteArray> bytes) {
                if (!bytes || !_shown()) {
                    _finish(run);
                    return;
                }
                _read(run, std::move(*bytes));
            },
            [this, run](std::exception_ptr error) { _fail(run, error); });
    } catch (...) {
        _fail(run, std::current_exception());
    }
    return result;
}

void InvoiceSheetImport::_read(std::shared_ptr<Run> run, QByteArray bytes)
{
    docStep(
        CountImport::load(std::move(bytes)), this,
        [this, run](SheetData sheet) {
            if (!_shown()) {
                _finish(run);
                return;
            }
            if (sheet.rows.isEmpty()) {
                ContextX::snack(_screen, UiTexts::countImportNoRows.of(ContextX::l(_screen)));
                _finish(run);
                return;
            }
            _lists(run, std::move(sheet));
        },
        [this, run](std::exception_ptr error) { _fail(run, error); });
}

void InvoiceSheetImport::_lists(std::shared_ptr<Run> run, SheetData sheet)
{
    db::AppDatabase& database = ContextX::db(_screen);
    auto fail = [this, run](std::exception_ptr error) { _fail(run, error); };
    docStep(
        database.allItems(), this,
        [this, run, sheet = std::move(sheet), fail](db::ItemViews items) mutable {
            run->items = std::move(items);
            docStep(
                ContextX::db(_screen).unitsList(), this,
                [this, run, sheet = std::move(sheet)](std::vector<db::Unit> units) mutable {
                    run->units = std::move(units);
                    if (!_shown()) {
                        _finish(run);
                        return;
                    }
                    _choose(run, std::move(sheet));
                },
                fail);
        },
        fail);
}

void InvoiceSheetImport::_choose(std::shared_ptr<Run> run, SheetData sheet)
{
    docStep(
        openers.importDialog(_control(), std::move(sheet), run->items, run->units), this,
        [this, run](std::optional<InvImportChoice> choice) {
            if (!choice || !_shown()) {
                _finish(run);
                return;
            }
            run->plan = std::move(choice->plan);
            run->addNew = choice->addNew;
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
            _settle(run);
        },
        [this, run](std::exception_ptr error) { _fail(run, error); });
}

void InvoiceSheetImport::_settle(std::shared_ptr<Run> run)
{
    if (run->askKeys.empty() || !loadStoreStock) {
        _ask(run, 0);
        return;
    }
    docStep(
        loadStoreStock(), this,
        [this, run] {
            if (!_shown()) {
                _finish(run);
                return;
            }
            _ask(run, 0);
        },
        [this, run](std::exception_ptr error) { _fail(run, error); });
}

void InvoiceSheetImport::_ask(std::shared_ptr<Run> run, size_t keyIndex)
{
    if (keyIndex >= run->askKeys.size()) {
        _create(run, 0);
        return;
    }
    const QString key = run->askKeys[keyIndex];
    const std::vector<db::ItemView>& candidates = run->candidatesOf[key];
    const L& l = ContextX::l(_screen);
    std::vector<InvCandidateRow> rows;
    for (const db::ItemView& item : candidates) {
        QStringList parts;
        if (!item.mat.code.isEmpty())
            parts << item.mat.code;
        if (const std::optional<double> stock = _state._stockOf(item))
            parts << stockText(&l, *stock, item.mat.scaleItem != 0, item.digits());
        rows.push_back({ item.mat.aNa, parts.join(QStringLiteral("  ·  ")) });
    }
    docStep(
        openers.pickCandidate(_control(), SheetImpT::pickTitle.of(l, { key }), rows), this,
        [this, run, key, keyIndex](std::optional<int> answer) {
            const std::vector<db::ItemView>& candidates = run->candidatesOf[key];
            if (answer && *answer >= 0 && size_t(*answer) < candidates.size())
                run->picked[key] = candidates[size_t(*answer)];
            else
                run->picked[key] = std::nullopt;
            if (!_shown()) {
                _finish(run);
                return;
            }
            _ask(run, keyIndex + 1);
        },
        [this, run](std::exception_ptr error) { _fail(run, error); });
}

void InvoiceSheetImport::_create(std::shared_ptr<Run> run, size_t lineIndex)
{
    if (!_shown()) {
        _finish(run);
        return;
    }
    while (lineIndex < run->newLines.size()
        && run->created.count(run->plan.lines[run->newLines[lineIndex]].newKey()))
        ++lineIndex;
    if (lineIndex >= run->newLines.size()) {
        _append(run);
        return;
    }
    const InvLine& line = run->plan.lines[run->newLines[lineIndex]];
    if (!line.unitText.isEmpty()) {
        if (const auto it = run->unitIdx.constFind(InvoiceImport::_norm(line.unitText));
            it != run->unitIdx.cend()) {
            _saveNew(run, lineIndex, *it);
            return;
        }
        docStep(
            ContextX::db(_screen).unitIdByName(line.unitText), this,
            [this, run, lineIndex](qint64 uid) { _saveNew(run, lineIndex, uid); },
            [this, run](std::exception_ptr error) { _fail(run, error); });
        return;
    }
    _saveNew(run, lineIndex, std::nullopt);
}

void InvoiceSheetImport::_saveNew(std::shared_ptr<Run> run, size_t lineIndex, std::optional<qint64> uid)
{
    if (!_shown()) {
        _finish(run);
        return;
    }
    const InvLine& line = run->plan.lines[run->newLines[lineIndex]];
    const Settings& settings = ContextX::settings(_screen);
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
    const double rate = _state.rate;
    const double salePrice = line.salePrice ? *line.salePrice * rate : 0.0;
    const double cost = line.price ? *line.price * rate : 0.0;
    const QString key = line.newKey();
    auto fail = [this, run](std::exception_ptr error) { _fail(run, error); };
    docStep(
        ContextX::db(_screen).saveItem(std::move(row), salePrice, cost), this,
        [this, run, key, lineIndex, fail](qint64 mid) {
            docStep(
                ContextX::db(_screen).itemById(mid), this,
                [this, run, key, lineIndex](std::optional<db::ItemView> item) {
                    if (item)
                        ++run->createdCount;
                    run->created[key] = std::move(item);
                    _create(run, lineIndex + 1);
                },
                fail);
        },
        fail);
}

void InvoiceSheetImport::_append(std::shared_ptr<Run> run)
{
    if (!_shown()) {
        _finish(run);
        return;
    }
    // A rate that is not above 0 would give no price.
    const double rate = _state.rate > 0 ? _state.rate : 1.0;
    int added = 0;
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
        const double price = line.price ? *line.price : round2(item->price.price3 * unit.factor / rate);
        _state.lines.emplace_back(
            *item, unit.unitNo, unit.factor, unit.uid, unitName, line.qty, price, _state._rateFor(*item));
        ++added;
    }
    const L& l = ContextX::l(_screen);
    QString text
        = UiTexts::invImportDone.of(l, { QString::number(added), QString::number(run->createdCount) });
    if (leftOut > 0)
        text += QStringLiteral("  ·  ") + SheetImpT::leftOut.of(l, { QString::number(leftOut) });
    _state.importing = false;
    emit changed();
    ContextX::snack(_screen, text);
    run->done->finish();
}

} // namespace tavlo
