/*
 * Edits the opening quantities of one store at a time. load() reads stores, main store and
 * catalogue once, _init() picks the store and the goods, and _loadStore() brings in the saved
 * quantities, as it does again after a switch or a save. _openings holds what is saved, _fields
 * the texts shown, and _changed with _changedSet the items touched since; typing and importing
 * both write to the last three only. _save() compares texts with _openings and writes the
 * differences. While _loading is set, saving and importing are refused.
 */
#include "tavlo/ui/stock_docs/opening_stock_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/file_dialog_answer.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_docs/opening_import_dialog.h"
#include "tavlo/ui/stock_docs/opening_rows.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <numeric>

namespace tavlo {

namespace {

namespace OpeningT = OpeningTexts;

// Two quantities closer than this are the same.
constexpr double openingTolerance = 1e-9;

// The program's file choice: one spreadsheet or text file, read whole; none when cancelled or
// unreadable.
QFuture<std::optional<QByteArray>> openingPickFile(const ControlContext& ctx)
{
    // Without a visible page or a host for the dialog, the answer is ready at once and empty,
    // which the import treats like a cancel.
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    auto* dialog = newFileDialog(
        ctx, QStringLiteral("openingFileDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Excel / CSV (*.xlsx *.csv *.txt)"));
    return runDialog<std::optional<QByteArray>>(
        *ctx.host, dialog,
        [dialog](int code) -> std::optional<QByteArray> {
            // Runs when the dialog closes, while its selection can still be read. A file that
            // cannot be opened gives the same empty answer as a cancel.
            if (code != QDialog::Accepted || dialog->selectedFiles().isEmpty())
                return std::nullopt;
            QFile file(dialog->selectedFiles().constFirst());
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return file.readAll();
        },
        std::optional<QByteArray>());
}

} // namespace

// pickFile starts as the program's own file dialog. _import() calls it through the member, so
// another function put there replaces the dialog.
OpeningStockPage::OpeningStockPage(QWidget* parent)
    : EditorPage(parent)
    , pickFile(openingPickFile)
{
    setObjectName(QStringLiteral("openingStockPage"));
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _importAction = new QPushButton(OpeningT::importExcel.of(texts));
    _importAction->setObjectName(QStringLiteral("opening.import"));
    _importAction->setProperty("quvKind", QStringLiteral("text"));
    connect(_importAction, &QPushButton::clicked, this, [this] { _import(); });
    _bar = new quv::QuvAppBar(
        OpeningT::title.of(texts), quv::QuvAppBarOptions().withActions({ _importAction }));
    _bar->setObjectName(QStringLiteral("openingAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, [this] { _leavePage(); });
    column->addWidget(_bar);

    _savingBar = new QProgressBar;
    _savingBar->setObjectName(QStringLiteral("opening.savingBar"));
    // A range of 0 to 0 makes Qt show a busy bar, as the progress of a save is not known; the
    // loading bar does the same.
    _savingBar->setRange(0, 0);
    _savingBar->setTextVisible(false);
    _savingBar->setFixedHeight(3);
    column->addWidget(_savingBar);

    _loadingBar = new QProgressBar;
    _loadingBar->setObjectName(QStringLiteral("opening.loadingBar"));
    _loadingBar->setRange(0, 0);
    _loadingBar->setTextVisible(false);
    _loadingBar->setFixedHeight(4);
    column->addWidget(_loadingBar);

    _body = new QWidget;
    auto* body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 8, 0, 8);
    body->setSpacing(8);
    auto* hint = new HintText(&texts, UiTexts::openingStockHint.of(texts));
    hint->setObjectName(QStringLiteral("opening.hint"));
    hint->setContentsMargins(16, 0, 16, 0);
    body->addWidget(hint);

    // The callbacks handed to the store field and the row model hold the page through this
    // pointer, so one that runs after the page is gone does nothing or returns an empty value.
    QPointer<OpeningStockPage> self(this);
    _storeField = new StoreField({}, std::nullopt, OpeningT::store.of(texts), [self](qint64 wid) {
        if (self)
            self->_switchStore(wid);
    });
    _storeField->setObjectName(QStringLiteral("opening.store"));
    _storeField->setContentsMargins(16, 0, 16, 0);
    // Hidden until _init() knows the stores; it then appears only if there is more than one.
    _storeField->hide();
    body->addWidget(_storeField);

    _searchField = new QLineEdit;
    _searchField->setObjectName(QStringLiteral("opening.search"));
    _searchField->setPlaceholderText(OpeningT::search.of(texts));
    _searchField->setClearButtonEnabled(true);
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { _setSearch(text); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(_searchField);
    body->addLayout(searchRow);

    OpeningRows::Source source;
    // `at` is a position in _catalogue, not in _goods: _goods is itself a list of such positions,
    // and so is what the model is given.
    source.mid = [self](int at) { return self ? (*self->_catalogue)[size_t(at)].mat.mid : qint64(0); };
    source.name = [self](int at) { return self ? (*self->_catalogue)[size_t(at)].mat.aNa : QString(); };
    source.code = [self](int at) { return self ? (*self->_catalogue)[size_t(at)].mat.code : QString(); };
    source.text = [self](qint64 mid) { return self ? self->_controller(mid) : QString(); };
    source.onEdit = [self](qint64 mid, const QString& text) {
        if (self)
            self->_edit(mid, text);
    };
    _rows = new OpeningRows(std::move(source), this);
    _list = new QListView;
    _list->setObjectName(QStringLiteral("opening.list"));
    _list->setModel(_rows);
    _list->setItemDelegate(new OpeningRowDelegate(OpeningT::quantity.of(texts), _list));
    // Spares the view from measuring each row, which matters with a large catalogue. It holds only
    // as long as the delegate gives all rows the same height.
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens the editor as soon as a row becomes current, so a single click or an
    // arrow key is enough to start typing.
    _list->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
        | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->viewport()->setAutoFillBackground(false);
    body->addWidget(_list, 1);
    column->addWidget(_body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 12);
    _saveButton = new QPushButton(OpeningT::save.of(texts));
    _saveButton->setObjectName(QStringLiteral("opening.save"));
    _saveButton->setProperty("quvKind", QStringLiteral("filled"));
    _saveButton->setMinimumHeight(44);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    bottom->addWidget(_saveButton);
    column->addLayout(bottom);

    _updateView();
}

void OpeningStockPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new OpeningStockPage(nav));
}

// A missing quantity and a zero both show as an empty field, and _save() reads an empty field as
// zero, so the two directions agree. Within the tolerance counts as zero: 1e-10 gives an empty
// text.
QString OpeningStockPage::_text(std::optional<double> quantity)
{
    if (!quantity || std::abs(*quantity) <= openingTolerance)
        return {};
    return Fmt::qty(*quantity);
}

// Gives the item's text by reference, for reading and for overwriting. It is made from the saved
// quantity when first asked for, so only items that were shown, edited or imported take up an
// entry; later calls return the text as edited.
QString& OpeningStockPage::_controller(qint64 mid)
{
    auto it = _fields.find(mid);
    if (it == _fields.end()) {
        const auto opening = _openings.constFind(mid);
        it = _fields.insert(
            mid, _text(opening == _openings.constEnd() ? std::nullopt : std::optional<double>(*opening)));
    }
    return *it;
}

// An item stays marked even when its old text is typed back; _save() sorts such items out by
// comparing quantities.
void OpeningStockPage::_edit(qint64 mid, const QString& text)
{
    _controller(mid) = text;
    _markChanged(mid);
    _updateView();
}

// The set answers quickly whether an item is known, and the list keeps the order of first change,
// in which _save() goes through them. Clear both together, or an item left in the set would not be
// listed again.
void OpeningStockPage::_markChanged(qint64 mid)
{
    if (_changedSet.contains(mid))
        return;
    _changedSet.insert(mid);
    _changed.push_back(mid);
}

void OpeningStockPage::load()
{
    // Only the first call reads stores and catalogue. Later calls reload the quantities of the
    // current store, unless a load is already under way.
    if (_started) {
        if (!_loading)
            _loadStore();
        return;
    }
    _started = true;
    struct Reads {
        std::vector<db::Store> stores;
        qint64 mainStore = 0;
    };
    // The steps run after load() has returned, so the answers needed at the end are kept in a
    // block that the steps share.
    auto reads = std::make_shared<Reads>();
    readFlow()
        .then([this] { return db().stock().stores(); })
        .then([this, reads](const std::vector<db::Store>& stores) {
            reads->stores = stores;
            return db().stock().mainStoreId();
        })
        .then([this, reads](qint64 mainStore) {
            reads->mainStore = mainStore;
            return db().catalogue().catalog();
        })
        .then([this, reads](const db::ItemList& items) { _init(reads->stores, reads->mainStore, items); })
        .start();
}

void OpeningStockPage::_init(const std::vector<db::Store>& stores, qint64 mainStore, db::ItemList items)
{
    _stores = stores;
    const qint64 wanted = settings().stockStore();
    const bool listed = std::any_of(
        _stores.begin(), _stores.end(), [wanted](const db::Store& s) { return s.wid == wanted; });
    // The remembered store is used only if it is still in the list. With 5 remembered and stores 1
    // and 2 listed, the page opens on the main store, as it does when none is remembered.
    _wid = wanted > 0 && listed ? wanted : mainStore;
    // The catalogue answer is shared, not copied: the page keeps the positions of its goods
    // (services hold no stock).
    _catalogue = items ? std::move(items) : std::make_shared<const db::ItemViews>();
    // Positions in rising order: a catalogue of goods, service, goods gives {0, 2}.
    _goods.clear();
    _goods.reserve(_catalogue->size());
    for (size_t i = 0; i < _catalogue->size(); ++i) {
        if ((*_catalogue)[i].mat.isMat != 11)
            _goods.push_back(int(i));
    }
    _storeField->update(_stores, _wid);
    _storeField->setVisible(_stores.size() > 1);
    // Rows are listed before their quantities are known. Texts made in the meantime come from what
    // _openings holds at that point and are rewritten by _refreshFields() when the answer arrives.
    _refilter();
    _loadStore();
}

void OpeningStockPage::_loadStore()
{
    QPointer<OpeningStockPage> self(this);
    // Kept by value, so the answer can be matched with the store it was asked for even if _wid has
    // moved on. Switching from 1 to 2 during a load makes the answer for 1 be dropped.
    const qint64 wid = _wid;
    fetch(db().stock().openingsIn(wid), [self, wid](const db::StockDb::StockMap& openings) {
        // A switch made meanwhile loads its own store.
        if (wid != self->_wid)
            return;
        // The order matters: _refreshFields() reads the new _openings, and _updateView() reads the
        // cleared changes and the _loading flag.
        self->_openings = openings;
        self->_changed.clear();
        self->_changedSet.clear();
        self->_refreshFields();
        self->_loading = false;
        self->_updateView();
        self->_done();
    });
}

// Overwrites the texts made so far, edits included, so it belongs with clearing the changes. Items
// without an entry need nothing, as _controller() makes theirs from the new quantities.
void OpeningStockPage::_refreshFields()
{
    for (auto it = _fields.begin(); it != _fields.end(); ++it) {
        const auto opening = _openings.constFind(it.key());
        it.value() = _text(opening == _openings.constEnd() ? std::nullopt : std::optional<double>(*opening));
    }
    _rows->textsChanged();
    // The open editor takes its row's new text.
    const QModelIndex current = _list->currentIndex();
    // A Qt view refreshes an open editor only when dataChanged names a single index. The range
    // sent by textsChanged() repaints the rows but would leave the editor with its old text.
    if (current.isValid())
        emit _rows->dataChanged(current, current, { Qt::EditRole });
}

// A copy of the goods in catalogue order. The import plan is made against this list, so services
// are not offered to it.
db::ItemViews OpeningStockPage::items() const
{
    db::ItemViews out;
    out.reserve(_goods.size());
    for (const int at : _goods)
        out.push_back((*_catalogue)[size_t(at)]);
    return out;
}

void OpeningStockPage::_setSearch(const QString& text)
{
    const QString search = text.trimmed().toLower();
    // Text that differs only in case or outer spaces, such as " Tea " after "tea", ends here. A
    // needless model reset would close the open editor.
    if (search == _search)
        return;
    _search = search;
    _refilter();
}

// Changes only which rows are listed. Edits of items that a search hides stay in _fields and
// _changed and are still saved.
void OpeningStockPage::_refilter()
{
    if (_search.isEmpty())
        return _rows->setShown(_goods);
    // The catalogue's own search, over the keys it keeps.
    std::vector<int> shown = db().catalogue().filterItemRows(_catalogue, _search, 0);
    // The search covers the whole catalogue, not _goods, so services have to be taken out again.
    std::erase_if(shown, [this](int at) { return (*_catalogue)[size_t(at)].mat.isMat == 11; });
    _rows->setShown(std::move(shown));
}

void OpeningStockPage::_save()
{
    if (saveRunning() || _loading)
        return;
    db::StockDb::QuantityList writes;
    for (const qint64 mid : _changed) {
        // A cleared field is a change to zero, not an error.
        const QString text = _controller(mid).trimmed();
        double quantity = 0;
        if (!text.isEmpty()) {
            const std::optional<double> read = Fmt::parse(text);
            // One bad entry stops the save before anything is written, even if it is in a row
            // hidden by the search. isfinite() is needed beside the sign check because NaN is not
            // less than zero.
            if (!read || *read < 0 || !std::isfinite(*read)) {
                ContextX::snack(this, OpeningT::invalidNumber.of(l()));
                return _done();
            }
            quantity = *read;
        }
        // An item with no saved quantity counts as 0. With 5 saved, typing 5 again writes nothing,
        // while clearing the field writes 0.
        if (std::abs(quantity - _openings.value(mid, 0.0)) > openingTolerance)
            writes.emplace_back(mid, quantity);
    }
    if (writes.empty()) {
        ContextX::snack(this, OpeningT::nothingChanged.of(l()));
        return _done();
    }
    // beginSave() comes before the view is refreshed, since the saving bar and the disabled
    // buttons follow saveRunning().
    auto run = beginSave([this] { _updateView(); });
    _updateView();
    // Counted before the list is moved into the step below; afterwards its size would no longer
    // tell.
    const int written = int(writes.size());
    flow()
        .then([this, writes = std::move(writes)]() mutable {
            return db().stock().setOpenings(_wid, std::move(writes));
        })
        .then([this, run, written] {
            ContextX::snack(this, OpeningT::saved.of(l(), { QString::number(written) }));
            // Reads the quantities back instead of patching them here. The answer clears the
            // changes and calls _done(), so a successful save is counted when that reload ends.
            _loadStore();
            run->end();
        })
        // A failed write keeps the changes, so Save can be pressed again; the failure goes on to
        // the page's route.
        .finally([run] { run->end(); })
        .start();
}

// The view is refreshed as well, so that bars and buttons match the state after the failure.
void OpeningStockPage::failed(std::exception_ptr error)
{
    _updateView();
    Page::failed(error);
    _done();
}

// Puts the box back on the store in use after a refused switch. Signals are blocked because the
// new index would otherwise look like another choice by the user.
void OpeningStockPage::_showStore()
{
    QComboBox* combo = _storeField->combo();
    const QSignalBlocker quiet(combo);
    const int at = combo->findData(QVariant::fromValue(_wid));
    if (at >= 0)
        combo->setCurrentIndex(at);
}

void OpeningStockPage::_switchStore(qint64 wid)
{
    if (wid == _wid)
        return _done();
    // Takes `wid` by value because it may run much later, after the question is answered. _wid
    // must be set before _loadStore(), which asks for that store. The changes go at once and not
    // with the answer, so leaving during the load raises no question about edits already given up.
    auto go = [this, wid] {
        _wid = wid;
        _storeField->update(_stores, _wid);
        _loading = true;
        _changed.clear();
        _changedSet.clear();
        _updateView();
        _loadStore();
    };
    // The question is asked only when there are edits to lose.
    if (_changed.empty())
        return go();
    QPointer<OpeningStockPage> self(this);
    act(confirm(control(), OpeningT::leave.of(l())), [self, go](bool yes) {
        // A yes that arrives after the page has gone out of sight counts as a no, and the box
        // returns to the old store.
        if (!yes || !self->isVisible()) {
            self->_showStore();
            return self->_done();
        }
        go();
    });
}

void OpeningStockPage::_leavePage()
{
    // Pops only while this page is on top, so a page that came above it in the meantime is not
    // closed instead.
    auto pop = [this] {
        if (Navigator* nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
    };
    if (_changed.empty())
        return pop();
    QPointer<OpeningStockPage> self(this);
    act(confirm(control(), OpeningT::leave.of(l())), [self, pop](bool yes) {
        if (!yes || !self->isVisible())
            return self->_done();
        // The changes are dropped before acted() goes out, so a listener finds none pending. The
        // pop comes last, as it may end the page.
        self->_changed.clear();
        self->_changedSet.clear();
        self->_done();
        pop();
    });
}

void OpeningStockPage::_import()
{
    if (saveRunning() || _loading)
        return _done();
    // The plan of the sheet read, which the user's answer applies.
    auto plan = std::make_shared<CountImportPlan>();
    // Uses a Flow with its own error handler instead of flow(), because a wrong file needs a
    // different answer from other failures.
    Flow(this,
        [this](std::exception_ptr error) {
            // A file that is not a count sheet is the user's to fix, and the snack bar says so: it
            // is not the application's error.
            try {
                // An exception_ptr cannot be inspected directly; throwing it again lets the catch
                // clauses sort it by type.
                std::rethrow_exception(error);
            } catch (const CountFileException& e) {
                if (isVisible())
                    ContextX::snack(this, ErrorText::countFile(l(), e.error()));
                return;
            } catch (...) {
            }
            // Does what failed() does except for _done(). The last step of this flow already
            // counts the import, so calling failed() here would count it twice.
            _updateView();
            Page::failed(error);
        })
        .then([this] { return pickFile(control()); })
        .then([this](const std::optional<QByteArray>& bytes) {
            // No file chosen, or the page no longer visible: the import ends without a message.
            // The visibility is tested again after each wait, as the user may have left meanwhile.
            if (!bytes || !isVisible())
                throw Flow::Stop();
            return CountImport::load(*bytes);
        })
        .then([this, plan](const SheetData& sheet) {
            if (!isVisible())
                throw Flow::Stop();
            if (sheet.rows.isEmpty()) {
                ContextX::snack(this, UiTexts::countImportNoRows.of(l()));
                throw Flow::Stop();
            }
            *plan = CountImport::plan(sheet.rows, items());
            AppScope* scope = AppScope::find(this);
            if (!scope || !scope->host())
                throw Flow::Stop();
            auto* dialog = new OpeningImportDialog(l(), *plan, this);
            // The answer is read when the dialog closes; if the dialog was destroyed first, the
            // pointer is null and the import counts as cancelled.
            QPointer<OpeningImportDialog> guard(dialog);
            QFuture<std::optional<CountMerge>> answer = runDialog<std::optional<CountMerge>>(
                *scope->host(), dialog,
                [guard](int) { return guard ? guard->answer() : std::optional<CountMerge>(); },
                std::optional<CountMerge>());
            return answer;
        })
        .then([this, plan](const std::optional<CountMerge>& merge) {
            // Checked anew because time has passed since the test at the start, and filling fields
            // during a save would mix new texts with those being written.
            if (!merge || !isVisible() || saveRunning())
                return;
            _applyImport(*plan, *merge);
        })
        // Every end of an import counts as one action done, a read without an answer too.
        .finally([this] { _done(); })
        .start();
}

// Fills fields only; nothing reaches the database until Save is pressed. Items the file does not
// name keep their texts. For an item listed with 3 and then 4, sum fills in 7 and last fills in 4.
// The result is formatted directly and not through _text(), so a zero from the file shows as a
// number and not as an empty field.
void OpeningStockPage::_applyImport(const CountImportPlan& plan, CountMerge merge)
{
    for (const CountImportLine& line : plan.lines) {
        // What the field showed before takes no part: the file gives the opening.
        _controller(line.item.mat.mid) = Fmt::qty(line.result(std::nullopt, merge));
        _markChanged(line.item.mat.mid);
    }
    _rows->textsChanged();
    // As in _refreshFields(), the open editor takes the new text only from a change that names its
    // single row.
    const QModelIndex current = _list->currentIndex();
    if (current.isValid())
        emit _rows->dataChanged(current, current, { Qt::EditRole });
    _updateView();
    ContextX::snack(this, OpeningT::filled.of(l(), { QString::number(plan.lines.size()) }));
}

// Derives what is visible and enabled from _loading, saveRunning() and _changed alone. It must be
// called after a change to any of these, as nothing else updates the widgets.
void OpeningStockPage::_updateView()
{
    _loadingBar->setVisible(_loading);
    _body->setVisible(!_loading);
    _saveButton->setVisible(!_loading);
    _savingBar->setVisible(saveRunning());
    _importAction->setEnabled(!_loading && !saveRunning());
    _saveButton->setEnabled(!saveRunning());
    // Counts the items touched, not those that differ: with three edited and one typed back to its
    // old value it shows 3, while the save writes 2.
    _saveButton->setText(_changed.empty()
            ? OpeningT::save.of(l())
            : OpeningT::saveCount.of(l(), { QString::number(_changed.size()) }));
}

// Raised before the signal, so that listeners read the new count. Saves, loads, imports and
// refused questions are counted alike.
void OpeningStockPage::_done()
{
    ++_actionsDone;
    emit acted();
}

} // namespace tavlo
