/*
 * Brings the search text, the chosen group, the catalogue and the owner's callbacks together in
 * one grid. Changes of search or group end in render, which starts a background filter only when
 * the key made from them differs from the last one; a catalogue arriving through the stream starts
 * one as well. The answer passes through applyMatches, which fills the model and chooses between
 * the grid and the message. Taps take a separate path, a queue that runs one at a time. The stream
 * opens only after load has run.
 */
#include "tavlo/ui/tiles/item_tile_panel.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/image_service.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/tiles/group_chips.h"
#include "tavlo/ui/tiles/item_tile_delegate.h"
#include "tavlo/ui/tiles/item_tile_grid.h"
#include "tavlo/ui/tiles/item_tile_model.h"
#include "tavlo/ui/tiles/tile_pictures.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t tileSearchGlyph = 0xEF7A;
constexpr char32_t tileClearGlyph = 0xE5CD;
constexpr int tileTouchTarget = 40;

} // namespace

ItemTilePanel::ItemTilePanel(TileInputs inputs, QWidget* parent)
    : Page(parent)
    , _inputs(std::move(inputs))
    , _query(_inputs.query)
{
    setObjectName(QStringLiteral("itemTilePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto& scheme = quv::tavloTheme().scheme;

    // With an owner's query there is no field of its own, so _search and _clear stay null and
    // every use of them depends on this choice.
    if (!_query) {
        _search = new QLineEdit(this);
        _search->setObjectName(QStringLiteral("tileSearch"));
        _search->addAction(
            quv::QuvSymbols::icon(tileSearchGlyph, scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
        _clear = _search->addAction(
            quv::QuvSymbols::icon(tileClearGlyph, scheme.onSurfaceVariant), QLineEdit::TrailingPosition);
        _clear->setObjectName(QStringLiteral("tileSearchClear"));
        _clear->setVisible(false);
        connect(_clear, &QAction::triggered, _search, &QLineEdit::clear);
        // The order matters: queryChanged empties the applied search at once when the field is
        // cleared, and render then sees the new key.
        connect(_search, &QLineEdit::textChanged, this, [this] {
            queryChanged();
            render();
        });
        auto* searchRow = new QVBoxLayout;
        searchRow->setContentsMargins(8, 8, 8, 0);
        searchRow->addWidget(_search);
        column->addLayout(searchRow);
    }

    _chips = new GroupChips(
        0, [this](qint64 id) { pickGroup(id); }, QMargins(8, 0, 8, 0), false, this);
    column->addWidget(_chips);

    _pictures = new TilePictures(this);
    _model = new ItemTileModel(this);
    _grid = new ItemTileGrid(this);
    // The delegate keeps the address of _inputs, so that member must stay in place while the grid
    // can paint. The texts are looked up at each paint and are null while no AppScope is found.
    _grid->setItemDelegate(new ItemTileDelegate(
        &_inputs, _pictures, [this]() -> const L* { return AppScope::find(this) ? &l() : nullptr; }, _grid));
    _grid->setModel(_model);
    connect(_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (const db::ItemView* item = _model->itemAt(index.row()))
            tap(*item);
    });
    // A finished thumbnail changes only how tiles look, so a repaint is enough and no filter runs.
    connect(_pictures, &TilePictures::ready, _grid->viewport(), qOverload<>(&QWidget::update));

    _nothing = new QLabel(this);
    _nothing->setObjectName(QStringLiteral("tilesNothingFound"));
    _nothing->setAlignment(Qt::AlignCenter);
    _stack = new QStackedWidget(this);
    _stack->addWidget(_grid);
    _stack->addWidget(_nothing);
    column->addWidget(_stack, 1);
}

ItemTilePanel::~ItemTilePanel()
{
    if (_debounce)
        ShellTimers::current().cancel(*_debounce);
    // The stream goes before the model it feeds; a filter on its way finds no panel.
    _itemsStream.reset();
}

void ItemTilePanel::setTouchSized(bool on)
{
    if (_search)
        _search->setMinimumHeight(on ? tileTouchTarget : 0);
    _chips->setTouchSized(on);
}

QString ItemTilePanel::wanted() const
{
    return (_query ? *_query : _search->text()).trimmed();
}

bool ItemTilePanel::hasAnswer() const
{
    // A null catalogue means no filter has answered yet, which differs from an answer with no
    // items.
    return _model->matches().catalogue != nullptr;
}

int ItemTilePanel::shownCount() const
{
    return _model->rowCount();
}

const db::ItemView* ItemTilePanel::shownItem(int row) const
{
    return _model->itemAt(row);
}

bool ItemTilePanel::showsNothingFound() const
{
    return _stack->currentWidget() == _nothing;
}

void ItemTilePanel::setQuery(const QString& query)
{
    if (!_query || *_query == query)
        return;
    _query = query;
    queryChanged();
    render();
}

void ItemTilePanel::load()
{
    if (!_started) {
        // Until this flag is set, render updates only texts, chips and the viewport; the catalogue
        // stream and the filter wait for it. Later loads skip this block, so the pictures are
        // asked for once.
        _started = true;
        // A query the owner starts with applies without the wait.
        _appliedQuery = wanted();
        loadPictures();
    }
    render();
}

// Two steps in sequence: the stored texts are fetched first, then decoded to bytes in the
// background. The closing render finds its key unchanged and so repaints without filtering again.
void ItemTilePanel::loadPictures()
{
    fetch(db().catalogue().itemImages(), [this](const std::map<qint64, QString>& texts) {
        fetch(ImageService::decodeAllInBackground(texts), [this](const std::map<qint64, QByteArray>& bytes) {
            _pictures->setBytes(bytes);
            _picturesLoaded = true;
            render();
        });
    });
}

void ItemTilePanel::queryChanged()
{
    // Each change replaces the wait still running. If "te" follows "t" after 150 ms, only "te" is
    // applied, 200 ms after the second change.
    if (_debounce) {
        ShellTimers::current().cancel(*_debounce);
        _debounce.reset();
    }
    if (!wanted().isEmpty()) {
        QPointer<ItemTilePanel> self(this);
        _debounce = ShellTimers::current().start(debounceMs, this, [self] {
            if (!self)
                return;
            // The timer has fired, so its id is dropped before anything else; the next change then
            // has no spent timer to cancel.
            self->_debounce.reset();
            self->_appliedQuery = self->wanted();
            self->render();
        });
    } else {
        // No wait here: the caller's render that follows picks up the empty search.
        _appliedQuery.clear();
    }
}

void ItemTilePanel::pickGroup(qint64 group)
{
    // While a search is applied shownGroup stays 0, so the first render leaves the key alone and
    // the group takes effect once the search ends. Picking group 7 during "tea" moves the key from
    // "0|tea" to "7|". With an owner's query the panel only asks for the clearing; the search ends
    // when the new text arrives through setQuery.
    _group = group;
    render();
    if (wanted().isEmpty())
        return;
    if (_search) {
        _appliedQuery.clear();
        _search->clear(); // runs queryChanged and a render
    } else if (_inputs.onClearQuery) {
        _inputs.onClearQuery();
    }
}

void ItemTilePanel::render()
{
    if (_clear)
        _clear->setVisible(!_search->text().isEmpty());
    if (_search)
        _search->setPlaceholderText(inLang(AppScope::find(this) ? &l() : nullptr, "Search", "بحث"));
    _nothing->setText(inLang(AppScope::find(this) ? &l() : nullptr, "Nothing found", "لا نتائج"));
    _chips->setSelected(shownGroup());
    if (_started) {
        // Opened once, by the first render after load; later catalogues arrive through this same
        // stream.
        if (!_itemsStream) {
            QPointer<ItemTilePanel> self(this);
            // The whole catalogue: the very list the database keeps, never a copy.
            _itemsStream = db().catalogue().watchItems(
                this,
                [self](const db::ItemList& list) {
                    if (self)
                        self->onCatalogue(list);
                },
                QString(), 0, streamFailure());
        }
        // Both parts that decide the result are in the key, so a render for another reason, such
        // as a finished tap, costs no filter. If the catalogue is still on its way, the key is
        // recorded anyway and onCatalogue runs the filter.
        const QString key = QString::number(shownGroup()) + u'|' + _appliedQuery;
        if (key != _itemsKey) {
            _itemsKey = key;
            runFilter();
        }
    }
    // Needed even when the key is unchanged, because quantities, prices and stocks are read only
    // while painting.
    _grid->viewport()->update();
    emit rebuilt();
}

void ItemTilePanel::onCatalogue(const db::ItemList& catalogue)
{
    // The database made the catalogue's keys with it; the filter only makes its own without them.
    if (catalogue != _catalogue)
        _keys = db().catalogue().searchKeysOf(catalogue);
    _catalogue = catalogue;
    // Runs whatever the key says, since the same group and search can match other items in a new
    // catalogue.
    runFilter();
}

void ItemTilePanel::runFilter()
{
    if (!_catalogue)
        return; // runs when the catalogue arrives
    ++_queriesRun;
    // Marks this filter as the latest. If filter 5 starts before filter 4 has answered, the answer
    // of 4 finds the counter at 5 and is dropped, so a slow old search cannot replace a newer one.
    const quint64 generation = ++_filterGeneration;
    step(
        TileFilter::inBackground(_catalogue, _keys, _appliedQuery, shownGroup()),
        [this, generation](TileMatches matches) {
            if (generation != _filterGeneration)
                return;
            // Keys the filter had to make are kept for later searches, but only if they belong to
            // the catalogue now held.
            if (matches.catalogue == _catalogue && matches.keys)
                _keys = matches.keys;
            applyMatches(std::move(matches));
        },
        [this, generation](const std::exception_ptr& overtaken) {
            // The failure of a filter that a newer one overtook goes with its answer.
            return generation != _filterGeneration;
        });
}

void ItemTilePanel::applyMatches(TileMatches matches)
{
    // Must be read before the matches are moved into the model.
    const bool empty = matches.count() == 0;
    _model->setMatches(std::move(matches));
    _stack->setCurrentWidget(empty ? static_cast<QWidget*>(_nothing) : _grid);
}

void ItemTilePanel::rebuild()
{
    render();
}

void ItemTilePanel::tap(const db::ItemView& item)
{
    // The queue holds the item by value, so a waiting tap does not depend on its row staying in
    // the model.
    _taps.push_back(item);
    if (!_tapRunning)
        runNextTap();
}

void ItemTilePanel::runNextTap()
{
    if (_taps.empty()) {
        _tapRunning = false;
        return;
    }
    // Set before the callback runs, so a tap made from inside it joins the queue instead of
    // starting a second run.
    _tapRunning = true;
    const db::ItemView item = std::move(_taps.front());
    _taps.pop_front();
    QFuture<void> work;
    // A callback that throws straight away is turned into a failed future and takes the same path
    // as a later failure. Otherwise _tapRunning would stay true and no further tap would start.
    try {
        work = _inputs.onTap ? _inputs.onTap(item) : QtFuture::makeReadyFuture();
    } catch (...) {
        work = db::failedFuture<void>(std::current_exception());
    }
    // A tap that ends after the panel went changes nothing.
    step(
        work,
        [this] {
            // Renders first, so the tiles are set to repaint with the new quantities before the
            // next tap starts.
            render();
            runNextTap();
        },
        [this](const std::exception_ptr& error) {
            // A failed tap is reported as the toolkit's, under the panel's name, and the next tap
            // runs: the page's own route is not the place for it.
            if (error)
                ErrorReport::onToolkitError({ error, std::nullopt, QStringLiteral("item tiles") });
            render();
            runNextTap();
            return true;
        });
}

} // namespace tavlo
