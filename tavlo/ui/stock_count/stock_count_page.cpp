/*
 * Runs the stock count screen: it lists a store's items, takes a counted quantity for each, keeps
 * the count in a draft and posts the differences. An edit goes from a row model to enterText(),
 * which updates _state, marks the page changed and refreshes the row from that same state. Draft
 * writes pass through a queue that runs one at a time, and posting or switching to another draft
 * or store waits for it. _busy keeps those larger operations from overlapping, while _dirty and
 * _changeGen tell whether the screen holds more than the last save wrote. The list appears only
 * after load() has fetched the stores and the first items.
 */
#include "tavlo/ui/stock_count/stock_count_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_count/count_row_delegate.h"
#include "tavlo/ui/stock_count/count_rows_model.h"
#include "tavlo/ui/stock_count/count_sheets.h"
#include "tavlo/ui/tiles/group_chips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t countDraftsGlyph = 0xE873; // description
constexpr char32_t countHistoryGlyph = 0xE889; // history
constexpr int countDocType = 120;

// Lets callers leave out a callback: calling an empty std::function directly would throw
// std::bad_function_call.
void countCall(const std::function<void()>& fn)
{
    if (fn)
        fn();
}

QToolButton* countBarButton(const QString& key, const QString& tip, char32_t glyph)
{
    auto* button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(quv::QuvSymbols::icon(glyph, quv::C::onDeep()));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    // Text beside the icon is needed for the drafts button, which load() gives the number of open
    // drafts as its text. With no text only the icon shows.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

// Builds the widgets and their connections without reading any data. The outer stack has the
// waiting page at index 0 and the content at index 1, and load() turns to index 1 once the items
// are in.
StockCountPage::StockCountPage(QWidget* parent)
    : EditorPage(parent)
{
    setObjectName(QStringLiteral("stockCountPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _draftsButton
        = countBarButton(QStringLiteral("count.drafts"), CountTexts::draftsTip.of(texts), countDraftsGlyph);
    connect(_draftsButton, &QToolButton::clicked, this, &StockCountPage::_draftsSheet);
    _historyButton = countBarButton(
        QStringLiteral("count.history"), CountTexts::postedCounts.of(texts), countHistoryGlyph);
    connect(_historyButton, &QToolButton::clicked, this, &StockCountPage::_history);
    _bar = new quv::QuvAppBar(
        CountTexts::title.of(texts), quv::QuvAppBarOptions().withActions({ _draftsButton, _historyButton }));
    _bar->setObjectName(QStringLiteral("countAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &StockCountPage::_leavePage);
    column->addWidget(_bar);

    _stack = new QStackedWidget;
    column->addWidget(_stack, 1);
    auto* waiting = new QWidget;
    auto* waitColumn = new QVBoxLayout(waiting);
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("count.progress"));
    // An equal minimum and maximum of 0 make Qt show a moving busy bar instead of a percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    waitColumn->addStretch(1);
    waitColumn->addWidget(_progress);
    waitColumn->addStretch(1);
    _stack->addWidget(waiting);

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(16, 8, 16, 12);
    content->setSpacing(8);
    _stack->addWidget(body);

    _draftsCard = new QFrame;
    _draftsCard->setObjectName(QStringLiteral("count.draftsCard"));
    // The dot in the object name is escaped for the style sheet, since an unescaped one would
    // start a class selector and the rule would not match this frame.
    _draftsCard->setStyleSheet(QStringLiteral("#count\\.draftsCard { background: %1; border-radius: 12px; }")
                                   .arg(quv::C::amberSoft().name()));
    auto* cardRow = new QHBoxLayout(_draftsCard);
    _draftsCardText = new QLabel;
    _draftsCardText->setObjectName(QStringLiteral("count.draftsCardText"));
    auto* openDrafts = new QPushButton(CountTexts::open.of(texts));
    openDrafts->setObjectName(QStringLiteral("count.openDrafts"));
    openDrafts->setProperty("quvKind", QStringLiteral("text"));
    connect(openDrafts, &QPushButton::clicked, this, &StockCountPage::_draftsSheet);
    cardRow->addWidget(_draftsCardText, 1);
    cardRow->addWidget(openDrafts);
    _draftsCard->hide();
    content->addWidget(_draftsCard);

    content->addWidget(new HintText(&texts, UiTexts::countHint.of(texts), QStringLiteral("countHint")));

    _storeRow = new QWidget;
    _storeHolder = new QVBoxLayout(_storeRow);
    _storeHolder->setContentsMargins(0, 0, 0, 0);
    _storeRow->hide();
    content->addWidget(_storeRow);

    auto* searchRow = new QHBoxLayout;
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("count.search"));
    _search->setPlaceholderText(CountTexts::search.of(texts));
    _search->setAccessibleName(CountTexts::search.of(texts));
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textChanged, this, &StockCountPage::setSearch);
    _import = new QPushButton(CountTexts::importExcel.of(texts));
    _import->setObjectName(QStringLiteral("count.import"));
    _import->setProperty("quvKind", QStringLiteral("outlined"));
    connect(_import, &QPushButton::clicked, this, &StockCountPage::_importFile);
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(_import);
    content->addLayout(searchRow);

    _chips = new GroupChips(
        0, [this](qint64 id) { setGroup(id); }, QMargins(), true);
    _chips->setObjectName(QStringLiteral("count.groups"));
    content->addWidget(_chips);

    _rows = new QStackedWidget;
    _flatModel = new CountRowsModel(&_state, &texts, this);
    connect(_flatModel, &CountRowsModel::edited, this, &StockCountPage::enterText);
    _flatView = _makeView(_flatModel, true);
    _flatView->setObjectName(QStringLiteral("count.rows"));
    _rows->addWidget(_flatView);
    _groupedArea = new QScrollArea;
    _groupedArea->setObjectName(QStringLiteral("count.groupedRows"));
    _groupedArea->setWidgetResizable(true);
    _groupedArea->setFrameShape(QFrame::NoFrame);
    _groupedArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* groupedBody = new QWidget;
    _groupedColumn = new QVBoxLayout(groupedBody);
    _groupedColumn->setContentsMargins(0, 0, 0, 0);
    _groupedColumn->setSpacing(6);
    // The stretch stays last in the column and pushes the sections to the top. _renderRows()
    // inserts each section ahead of it.
    _groupedColumn->addStretch(1);
    _groupedArea->setWidget(groupedBody);
    _rows->addWidget(_groupedArea);
    content->addWidget(_rows, 1);

    _note = new QLineEdit;
    _note->setObjectName(QStringLiteral("count.note"));
    _note->setPlaceholderText(CountTexts::note.of(texts));
    _note->setAccessibleName(CountTexts::note.of(texts));
    // textEdited fires only for the user's typing. With textChanged, the setText() in
    // _applyDraft() would count as an edit as well.
    connect(_note, &QLineEdit::textEdited, this, [this] { _markChanged(); });
    content->addWidget(_note);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(CountTexts::saveDraft.of(texts));
    save->setObjectName(QStringLiteral("count.save"));
    save->setProperty("quvKind", QStringLiteral("outlined"));
    connect(save, &QPushButton::clicked, this, [this] { _saveDraft(); });
    auto* post = new QPushButton(CountTexts::post.of(texts));
    post->setObjectName(QStringLiteral("count.post"));
    post->setProperty("quvKind", QStringLiteral("filled"));
    connect(post, &QPushButton::clicked, this, &StockCountPage::_post);
    buttons->addWidget(save, 1);
    buttons->addWidget(post, 1);
    content->addLayout(buttons);

    auto* ctrlS = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The shortcut works while the focus is on the page or on any widget inside it, such as the
    // search field or the note.
    ctrlS->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlS, &QShortcut::activated, this, [this] { _saveDraft(); });
}

StockCountPage::~StockCountPage() = default;

void StockCountPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new StockCountPage(nav));
}

QString StockCountPage::title() const
{
    if (_draftNum)
        return CountTexts::titleDraft.of(l(), { QString::number(*_draftNum) });
    return CountTexts::title.of(l());
}

QString StockCountPage::draftList(const L& l, const std::map<qint64, qint64>& overlapping)
{
    QStringList names;
    // Only the draft numbers are listed. The map is ordered by its key, so keys 7 and 3 come out
    // as draft 3, then draft 7.
    for (const auto& [num, lines] : overlapping)
        names.append(CountTexts::draftName.of(l, { QString::number(num) }));
    return names.join(QStringLiteral("، "));
}

// Starts the two watches and the first read of stores and items. It has an effect only once, so a
// repeated call does not add further watches.
void StockCountPage::load()
{
    if (_loadStarted)
        return;
    _loadStarted = true;
    keep(db().stock().watchCountDrafts(
        this,
        [this](const std::vector<db::CountDraftInfo>& drafts) {
            _draftCount = int(drafts.size());
            _draftsButton->setText(_draftCount > 0 ? QString::number(_draftCount) : QString());
            _renderDraftsCard();
        },
        streamFailure()));
    keep(db().catalogue().watchGroups(
        this,
        [this](const std::vector<db::ItemGroup>& groups) {
            // Groups and items arrive in no fixed order. Groups that come first are only stored,
            // and the _setItems() call at the end of loading draws the rows with them.
            _groups = groups;
            if (!_loading)
                _renderRows();
        },
        streamFailure()));
    // Carries the chosen store to the last step, whose argument is the items alone. _wid is set
    // there together with the items, so the page never names a store whose items it has not
    // received.
    auto wid = std::make_shared<qint64>(0);
    flow()
        .then([this] { return db().stock().stores(); })
        .then([this](std::vector<db::Store> stores) {
            _stores = std::move(stores);
            // A store that is already set is kept. Otherwise the default store for this document
            // type is looked up.
            return _wid ? QtFuture::makeReadyFuture(*_wid) : defaultStoreFor(db(), settings(), countDocType);
        })
        .then([this, wid](qint64 store) {
            *wid = store;
            return db().stock().allItemsIn(store);
        })
        .then([this, wid](const db::ItemViews& items) {
            _wid = *wid;
            _setItems(items);
            _loading = false;
            _renderStores();
            _renderDraftsCard();
            _stack->setCurrentIndex(1);
            emit settled();
        })
        .start();
}

void StockCountPage::_setItems(const db::ItemViews& items)
{
    _state.setItems(items);
    _renderRows();
}

// Group 0 stands for all items, -1 for items without a category, and other values for a category
// id. During a search the chips show 0, but _group is kept and applies again when the search is
// cleared.
void StockCountPage::setGroup(qint64 group)
{
    _group = group;
    _chips->setSelected(_searchActive() ? 0 : _group);
    _renderRows();
}

void StockCountPage::setSearch(const QString& text)
{
    _searchText = text;
    // When called from code, setText() emits textChanged and enters this method a second time. The
    // texts are equal by then, which ends the recursion.
    if (_search->text() != text)
        _search->setText(text);
    _chips->setSelected(_searchActive() ? 0 : _group);
    _renderRows();
}

bool StockCountPage::_searchActive() const
{
    return !_searchText.trimmed().isEmpty();
}

std::vector<qint64> StockCountPage::_visibleMids() const
{
    std::vector<qint64> mids;
    mids.reserve(_state.items().size());
    const bool searching = _searchActive();
    const QString lower = _searchText.toLower();
    for (const db::ItemView& item : _state.items()) {
        // A search looks through all items and ignores the chosen group. Case is ignored for eNa
        // only: "TEA" finds an eNa of "Green tea", but not a code of "tea1".
        if (searching) {
            if (!item.mat.aNa.contains(_searchText) && !item.mat.eNa.toLower().contains(lower)
                && !item.mat.code.contains(_searchText))
                continue;
        } else if (_group == -1) {
            if (item.mat.catId)
                continue;
        } else if (_group != 0) {
            // Comparing an empty optional with a number gives "not equal", so items without a
            // category are left out here too.
            if (item.mat.catId != _group)
                continue;
        }
        mids.push_back(item.mat.mid);
    }
    return mids;
}

QListView* StockCountPage::_makeView(CountRowsModel* model, bool scrolls)
{
    auto* view = new QListView;
    view->setModel(model);
    view->setItemDelegate(new CountRowDelegate(&l(), view));
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor as soon as a row becomes current, so moving through the list
    // is enough to start typing.
    view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A view inside a section does not scroll; the area around the sections does. Its height is
    // fixed from the row count at this moment, so the model must have its ids before this call.
    // Five rows give 5 * rowHeight + 2.
    if (!scrolls) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFixedHeight(model->rowCount() * CountRowDelegate::rowHeight + 2);
    }
    return view;
}

// Counts how many of the section's items have an entry. Five items with two counted give 2 and 5,
// and a counted 0 is included because it is an entry as well.
QString StockCountPage::_sectionTrailing(size_t section) const
{
    int entered = 0;
    for (qint64 mid : _sectionMids[section])
        entered += _state.entry(mid) ? 1 : 0;
    return CountTexts::entered.of(
        l(), { QString::number(entered), QString::number(_sectionMids[section].size()) });
}

// Rebuilds the list from _state and the current filter. One flat list serves a search, a chosen
// group, and the time before the groups arrive; otherwise there is a fold section per group.
// _sections, _sectionMids and _sectionModels share one index, and _sectionOf maps an item id to
// it, so all four are cleared and refilled together.
void StockCountPage::_renderRows()
{
    const bool flat = _searchActive() || _group != 0 || !_groups;
    for (FoldSection* section : _sections) {
        _groupedColumn->removeWidget(section);
        section->hide();
        // Deletion waits for the event loop, so a rebuild that was set off by a signal from inside
        // a section can still return into that widget.
        section->deleteLater();
    }
    _sections.clear();
    _sectionMids.clear();
    _sectionModels.clear();
    _sectionOf.clear();
    if (flat) {
        _flatModel->setMids(_visibleMids());
        _rows->setCurrentWidget(_flatView);
        return;
    }
    _flatModel->setMids({});
    std::map<qint64, size_t> groupSection;
    std::vector<std::pair<qint64, QString>> order;
    for (const db::ItemGroup& group : *_groups) {
        groupSection.emplace(group.catId, order.size());
        order.emplace_back(group.catId, group.aNa);
    }
    // One slot more than there are groups, for items with no category or with one that is not in
    // _groups. With three groups the slots are 0 to 3, and such items go to slot 3.
    std::vector<std::vector<qint64>> members(order.size() + 1);
    for (const db::ItemView& item : _state.items()) {
        const auto found = item.mat.catId ? groupSection.find(*item.mat.catId) : groupSection.end();
        members[found == groupSection.end() ? order.size() : found->second].push_back(item.mat.mid);
    }
    // Added only after the items are sorted in. Until then order.size() is the index of the extra
    // slot; adding this entry sooner would make it point one past the end of members.
    order.emplace_back(-1, CountTexts::noGroup.of(l()));
    for (size_t g = 0; g < order.size(); ++g) {
        if (members[g].empty())
            continue;
        // Counts only the sections that are shown, so it can fall behind g. If the second of three
        // groups is empty, the third has g = 2 but index 1.
        const size_t index = _sectionMids.size();
        for (qint64 mid : members[g])
            _sectionOf.insert(mid, int(index));
        _sectionMids.push_back(std::move(members[g]));
        // The entry stays null until the section's body is built, so the refresh methods test it
        // before use.
        _sectionModels.emplace_back();
        const QString key
            = order[g].first == -1 ? QStringLiteral("grpNone") : QStringLiteral("grp%1").arg(order[g].first);
        FoldSectionSpec spec(key, order[g].second);
        spec.count = int(_sectionMids[index].size());
        spec.trailing = _sectionTrailing(index);
        spec.closeAbove = foldAbove;
        spec.dense = true;
        // Runs when the section asks for its body, so it captures the index and reads the ids at
        // that time. The ids go into the model before _makeView(), which measures the height from
        // them, and the view becomes the model's parent so that both are deleted together.
        spec.bodyBuilder = [this, index]() -> std::optional<QList<QWidget*>> {
            auto* model = new CountRowsModel(&_state, &l());
            model->setMids(_sectionMids[index]);
            connect(model, &CountRowsModel::edited, this, &StockCountPage::enterText);
            QListView* view = _makeView(model, false);
            view->setObjectName(QStringLiteral("count.sectionRows"));
            model->setParent(view);
            _sectionModels[index] = model;
            return QList<QWidget*> { view };
        };
        auto* section = new FoldSection(std::move(spec));
        _groupedColumn->insertWidget(int(_sections.size()), section);
        _sections.push_back(section);
    }
    _rows->setCurrentWidget(_groupedArea);
}

void StockCountPage::_refreshRow(qint64 mid)
{
    _flatModel->refresh(mid);
    // In the flat layout _sectionOf is empty, so the lookup gives -1 and only the flat model is
    // refreshed.
    const int section = _sectionOf.value(mid, -1);
    if (section >= 0) {
        if (CountRowsModel* model = _sectionModels[size_t(section)])
            model->refresh(mid);
        _sections[size_t(section)]->setTrailing(_sectionTrailing(size_t(section)));
    }
    _renderDraftsCard();
}

void StockCountPage::_refreshRows()
{
    _flatModel->refreshAll();
    for (size_t i = 0; i < _sections.size(); ++i) {
        if (CountRowsModel* model = _sectionModels[i])
            model->refreshAll();
        _sections[i]->setTrailing(_sectionTrailing(i));
    }
    _renderDraftsCard();
}

void StockCountPage::_renderTitle()
{
    _bar->setTitle(title());
}

void StockCountPage::_renderDraftsCard()
{
    // The card offers open drafts only on an untouched page: once a draft is open or a quantity is
    // entered, it is hidden.
    const bool show = !_loading && !_draftId && !_state.hasEntries() && _draftCount > 0;
    _draftsCardText->setText(CountTexts::openDrafts.of(l(), { QString::number(_draftCount) }));
    _draftsCard->setVisible(show);
}

// Builds the store field anew from _wid, which also puts its display back after a refused choice.
// With fewer than two stores there is nothing to choose and the row stays hidden.
void StockCountPage::_renderStores()
{
    if (_storeField) {
        _storeField->deleteLater();
        _storeField = nullptr;
    }
    _storeRow->setVisible(_stores.size() > 1);
    if (_stores.size() <= 1)
        return;
    _storeField
        = new StoreField(_stores, _wid, CountTexts::store.of(l()), [this](qint64 wid) { _switchStore(wid); });
    _storeField->setObjectName(QStringLiteral("count.store"));
    _storeHolder->addWidget(_storeField);
}

void StockCountPage::enterText(qint64 mid, const QString& text)
{
    // The text is kept as typed even when it gives no quantity. "12" makes an entry of 12, while
    // "-3" stays in the field but removes the item's entry.
    _state.setFieldText(mid, text);
    std::optional<double> value = Fmt::parse(text);
    // A counted quantity is never negative.
    if (value && *value < 0)
        value.reset();
    _changed(mid, value);
}

void StockCountPage::_changed(qint64 mid, std::optional<double> value)
{
    const db::ItemView* item = _state.item(mid);
    if (!item)
        return;
    // The entry records the book stock of this moment beside the counted quantity, along with the
    // time. An item that is not in the state was turned away above, as it has no stock to record.
    if (value)
        _state.setEntry(mid, db::CountEntry { item->stock, *value, QDateTime::currentDateTime() });
    else
        _state.removeEntry(mid);
    _markChanged();
    _refreshRow(mid);
}

void StockCountPage::_markChanged()
{
    _dirty = true;
    // The flag alone cannot show an edit made during a save, since it is already true then. The
    // counter can, because its value moves on.
    ++_changeGen;
}

void StockCountPage::_setBusy(bool busy)
{
    _busy = busy;
    if (!busy)
        emit settled();
}

// Adds a save to the queue and starts the queue if it is idle. announce shows the draft number
// after a write, and quiet drops the message for a count with no entries. done receives true after
// a write and false when there was nothing to write; failed is called when the save does not
// finish.
void StockCountPage::_saveDraft(
    bool announce, bool quiet, std::function<void(bool)> done, std::function<void()> failed)
{
    _saves.push_back({ announce, quiet, std::move(done), std::move(failed) });
    if (!_saveRunning)
        _runSaves();
}

void StockCountPage::_runSaves()
{
    if (_saves.empty()) {
        _saveRunning = false;
        // The flag is cleared and the list taken out before the functions run. They may then start
        // a save or call _afterSaves() again without being held up or changing the list being
        // walked.
        std::vector<std::function<void()>> after = std::exchange(_afterSaveFns, {});
        for (const auto& fn : after)
            fn();
        emit settled();
        return;
    }
    _saveRunning = true;
    const PendingSave save = _saves.front();
    _saves.pop_front();
    // Only a count with neither entries nor a draft is skipped. With a draft open, an empty list
    // is still written, so removing the last quantity reaches the draft too.
    if (!_state.hasEntries() && !_draftId) {
        if (!save.quiet)
            ContextX::snack(this, CountTexts::noEntries.of(l()));
        if (save.done)
            save.done(false);
        _runSaves();
        return;
    }
    // If the counter is 7 here and an edit raises it to 8 during the write, the two differ
    // afterwards and _dirty stays true.
    const quint64 generation = _changeGen;
    struct Saving {
        qint64 id = 0;
        bool saved = false;
    };
    auto saving = std::make_shared<Saving>();
    flow()
        .then([this] {
            return db().stock().saveCountDraft(
                _draftId, _state.listedEntries(), _note->text().trimmed(), _wid);
        })
        .then([this, saving](qint64 id) {
            // The write returns only the id, so the draft is read back for the number that the
            // title and messages show.
            saving->id = id;
            return db().stock().countDraftById(id);
        })
        .then([this, save, generation, saving](const std::optional<db::CountDraft>& draft) {
            _draftId = saving->id;
            _draftNum = draft ? std::optional<qint64>(draft->num) : std::nullopt;
            // What was typed while the save ran is still unsaved.
            if (_changeGen == generation)
                _dirty = false;
            _renderTitle();
            _renderDraftsCard();
            if (_openSheet)
                _openSheet->setOpenDraft(_draftId);
            if (save.announce && _draftNum)
                ContextX::snack(this, CountTexts::draftSaved.of(l(), { QString::number(*_draftNum) }));
            if (save.done)
                save.done(true);
            saving->saved = true;
            _runSaves();
        })
        // A save that did not end as done (a failure, before it takes the page's route, or an
        // answer that never came) still lets the next one run.
        .finally([this, save, saving] {
            if (saving->saved)
                return;
            countCall(save.failed);
            _runSaves();
        })
        .start();
}

// With no save running, fn is called before this method returns, so a caller must have its own
// state ready first.
void StockCountPage::_afterSaves(std::function<void()> fn)
{
    if (_saveRunning)
        _afterSaveFns.push_back(std::move(fn));
    else
        fn();
}

void StockCountPage::_close()
{
    closeEditor();
}

void StockCountPage::_leavePage()
{
    // Stops a second press of the back button from queueing another save while the first one is
    // still running.
    if (_leaving || closing())
        return;
    if (!_dirty) {
        _close();
        return;
    }
    _leaving = true;
    // The page closes only after the save reports back, including when there was nothing to write.
    // If the save fails, the page stays open with its entries and back can be pressed again.
    _saveDraft(
        true, true,
        [this](bool) {
            _dirty = false;
            _leaving = false;
            _close();
        },
        [this] { _leaving = false; });
}

// Posts the differences after a confirmation. With none to post, an open draft is offered for
// deletion, and without a draft a message says whether quantities are missing or simply match.
void StockCountPage::_post()
{
    if (_busy || _postWaiting)
        return;
    if (_saveRunning) {
        // A posting never runs beside the write of its draft.
        _postWaiting = true;
        _afterSaves([this] {
            // Cleared before the new attempt, which would otherwise return at its own check.
            // Meanwhile the flag keeps further presses from queueing more postings.
            _postWaiting = false;
            _post();
        });
        return;
    }
    const db::CountEntries diffs = _diffs();
    if (diffs.empty()) {
        if (!_draftId) {
            ContextX::snack(this,
                _state.hasEntries() ? CountTexts::noDifferences.of(l()) : CountTexts::noEntries.of(l()));
            return;
        }
        const qint64 cdid = *_draftId;
        flow()
            .ask([this] { return confirm(control(), CountTexts::deleteEmptyDraft.of(l())); })
            .then([this, cdid] { return db().stock().deleteCountDraft(cdid); })
            .then([this] {
                _dirty = false;
                _close();
            })
            .start();
        return;
    }
    std::vector<qint64> mids;
    mids.reserve(diffs.size());
    for (const auto& [mid, qty] : diffs)
        mids.push_back(mid);
    flow()
        .then([this, mids] { return db().stock().overlappingDrafts(_draftId, mids, _wid); })
        .ask([this, diffs](const std::map<qint64, qint64>& overlapping) {
            QString text = CountTexts::postConfirm.of(l(), { QString::number(diffs.size()) });
            if (!overlapping.empty())
                text += QStringLiteral("\n\n")
                    + UiTexts::draftOverlap.of(l(), { draftList(l(), overlapping) });
            return confirm(control(), text);
        })
        .onlyIf([this] { return !_busy; })
        .then([this, diffs] {
            // The page is not busy while the question is open, so the condition above drops the
            // posting if another operation has begun meanwhile. A save may also have started,
            // hence the wait; what is posted is the set of differences the user confirmed.
            _setBusy(true);
            _afterSaves([this, diffs] { _postNow(diffs); });
        })
        .start();
}

// Expects _busy to be set and no save to be running, as _post() arranges. The page closes only
// after a successful posting; otherwise the last step frees it and the count stays on screen.
void StockCountPage::_postNow(const db::CountEntries& diffs)
{
    auto posted = std::make_shared<bool>(false);
    flow()
        .then([this, diffs] {
            return db().stock().postCount(
                _draftId, QDateTime::currentDateTime(), _note->text().trimmed(), diffs, _wid);
        })
        .then([this, posted](const QString&) {
            *posted = true;
            _setBusy(false);
            _dirty = false;
            ContextX::snack(this, CountTexts::saved.of(l()));
            _close();
        })
        .finally([this, posted] {
            if (!*posted)
                _setBusy(false);
        })
        .start();
}

// Puts a draft on the page, or a blank count when cdid is empty. The blank case finishes before
// the method returns, while a draft is read step by step. The shown flag makes the last step call
// failed only if no earlier step has completed the display.
void StockCountPage::_show(
    std::optional<qint64> cdid, std::function<void()> done, std::function<void()> failed)
{
    if (!cdid) {
        _applyDraft(std::nullopt, {});
        countCall(done);
        return;
    }
    const qint64 id = *cdid;
    struct Showing {
        std::optional<db::CountDraft> draft;
        std::vector<db::CountDraftLine> lines;
        qint64 store = 0;
        bool shown = false;
    };
    auto showing = std::make_shared<Showing>();
    flow()
        .then([this, id] { return db().stock().countDraftById(id); })
        .then([this, id, done, showing](const std::optional<db::CountDraft>& draft) {
            // A draft that no longer exists gives a blank count and still counts as done, so a
            // caller waiting to end its busy state is served.
            if (!draft) {
                _applyDraft(std::nullopt, {});
                countCall(done);
                showing->shown = true;
                throw Flow::Finish();
            }
            showing->draft = draft;
            return db().stock().countDraftLinesOf(id);
        })
        .then([this, showing](const std::vector<db::CountDraftLine>& lines) {
            showing->lines = lines;
            const std::optional<qint64> wid = showing->draft->wid;
            // A draft saved without a store is taken to belong to the main store.
            return wid ? QtFuture::makeReadyFuture(*wid) : db().stock().mainStoreId();
        })
        .then([this, done, showing](qint64 store) {
            // The items of the current store are already loaded, so the draft is applied at once
            // and the remaining steps are passed over.
            if (store == _wid) {
                _applyDraft(showing->draft, showing->lines);
                countCall(done);
                showing->shown = true;
                throw Flow::Finish();
            }
            showing->store = store;
            return db().stock().allItemsIn(store);
        })
        .then([this, done, showing](const db::ItemViews& items) {
            _wid = showing->store;
            // The items must be in place before the draft is applied, because _applyDraft() drops
            // lines whose item is not listed.
            _setItems(items);
            _renderStores();
            _applyDraft(showing->draft, showing->lines);
            countCall(done);
            showing->shown = true;
        })
        .finally([failed, showing] {
            if (!showing->shown)
                countCall(failed);
        })
        .start();
}

void StockCountPage::_applyDraft(
    const std::optional<db::CountDraft>& draft, const std::vector<db::CountDraftLine>& lines)
{
    _state.clearFields();
    _state.clearEntries();
    for (const db::CountDraftLine& line : lines) {
        if (!_state.listed(line.mid))
            continue;
        _state.setFieldText(line.mid, Fmt::qty(line.countQty));
        // The entry keeps the book quantity and time stored in the draft, not the present stock,
        // so reopening a draft does not alter what was recorded.
        _state.setEntry(line.mid, db::CountEntry { line.bookQty, line.countQty, line.countedAt });
    }
    _note->setText(draft ? draft->note : QString());
    _draftId = draft ? std::optional<qint64>(draft->cdid) : std::nullopt;
    _draftNum = draft ? std::optional<qint64>(draft->num) : std::nullopt;
    _dirty = false;
    // The contents were replaced, so a save that began earlier must not match this state. Its
    // noted counter value now differs and it leaves _dirty alone.
    ++_changeGen;
    _renderTitle();
    _refreshRows();
    if (_openSheet)
        _openSheet->setOpenDraft(_draftId);
}

void StockCountPage::_switchTo(std::optional<qint64> cdid)
{
    // An equal id covers two cases: the draft is already open, or a blank count is asked for while
    // no draft is open.
    if (_busy || cdid == _draftId)
        return;
    _setBusy(true);
    const auto show = [this, cdid] {
        _show(
            cdid, [this] { _setBusy(false); }, [this] { _setBusy(false); });
    };
    // Unsaved changes go into the current draft first, and the switch follows only if that save
    // does not fail. With no changes, it still waits for a running save, whose end would otherwise
    // set _draftId back.
    if (_dirty)
        _saveDraft(
            true, true, [show](bool) { show(); }, [this] { _setBusy(false); });
    else
        _afterSaves(show);
}

void StockCountPage::_switchStore(qint64 wid)
{
    if (_busy || _wid == wid) {
        // The field may already show the store just picked, so it is rebuilt to show the one still
        // in use.
        _renderStores();
        return;
    }
    _setBusy(true);
    const auto stop = [this] { _setBusy(false); };
    const auto go = [this, wid, stop] {
        auto shown = std::make_shared<bool>(false);
        flow()
            .then([this, wid] { return db().stock().allItemsIn(wid); })
            .then([this, wid, stop, shown](const db::ItemViews& items) {
                // Set only now, after any save of the old count, so that save still went to the
                // old store. The new store then starts with a blank count.
                _wid = wid;
                _setItems(items);
                _renderStores();
                _show(std::nullopt, stop, stop);
                *shown = true;
            })
            .finally([stop, shown] {
                if (!*shown)
                    stop();
            })
            .start();
    };
    if (_dirty)
        _saveDraft(
            true, true, [go](bool) { go(); }, stop);
    else
        _afterSaves(go);
}

void StockCountPage::_draftsSheet()
{
    if (_openSheet)
        return;
    ControlContext ctx = control();
    if (!ctx.host)
        return;
    auto* sheet = new CountDraftsSheet(l(), db(), _stores, _draftId, streamFailure(), this);
    // While the sheet is open, saves and draft changes pass it the current draft id through this
    // pointer. It also keeps a second sheet from opening.
    _openSheet = sheet;
    connect(sheet, &CountDraftsSheet::chosen, this, [this, sheet](std::optional<qint64> cdid) {
        sheet->done(QDialog::Accepted);
        _switchTo(cdid);
    });
    connect(sheet, &CountDraftsSheet::deleteAsked, this,
        [this, sheet](const db::CountDraftInfo& info) { _deleteDraft(sheet, info); });
    runDialog<bool>(
        *ctx.host, sheet, [](int) { return true; }, false);
}

void StockCountPage::_deleteDraft(CountDraftsSheet*, const db::CountDraftInfo& info)
{
    const qint64 cdid = info.draft.cdid;
    flow()
        .ask([this] { return confirm(control(), CountTexts::deleteConfirm.of(l())); })
        .then([this, cdid] { return db().stock().deleteCountDraft(cdid); })
        .then([this, cdid] {
            // The page must let go of a deleted draft, or the next save would be sent with an id
            // that is gone.
            if (_draftId == cdid)
                _show(std::nullopt);
        })
        .start();
}

void StockCountPage::_history()
{
    ControlContext ctx = control();
    if (!ctx.host)
        return;
    auto* sheet = new PostedCountsSheet(l(), db(), streamFailure(), this);
    connect(sheet, &PostedCountsSheet::deleteAsked, this, [this](const db::Settlement& count) {
        // The guid is copied because the signal's argument is a reference, and the question is
        // answered only later.
        const QString guid = count.guid;
        flow()
            .ask([this] { return confirm(control(), CountTexts::deleteConfirm.of(l())); })
            .then([this, guid] { return db().stock().deleteSettlement(guid); })
            .start();
    });
    QFuture<bool> closed = runDialog<bool>(
        *ctx.host, sheet, [](int) { return true; }, false);
    // Waits for the sheet to close, then reads the items again, whether or not a count was deleted
    // in it.
    flow()
        .then([closed] { return closed; })
        .then([this](bool) {
            // Deleted counts changed the book stock.
            if (!_wid)
                throw Flow::Stop();
            return db().stock().allItemsIn(*_wid);
        })
        .then([this](const db::ItemViews& items) {
            _setItems(items);
            emit settled();
        })
        .start();
}

} // namespace tavlo
