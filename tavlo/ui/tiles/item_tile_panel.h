#pragma once

#include "tavlo/db/item_stream.h"
#include "tavlo/db/item_view.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/shell/shell_timers.h"
#include "tavlo/ui/tiles/tile_filter.h"

#include <QFuture>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tavlo {

class GroupChips;
class ItemTileGrid;
class ItemTileModel;
class TilePictures;

// What the owner of a tile panel decides: what a tap does and how each tile's quantity, price and
// stock are worked out. All fixed when the panel is built.
struct TileInputs {
    // Runs for a tapped item; taps run one after the other in the order they were made.
    std::function<QFuture<void>(const db::ItemView&)> onTap;
    // Quantity of the item already in the owner's document.
    std::function<double(const db::ItemView&)> qtyOf;
    // Price shown, in the document's currency.
    std::function<double(const db::ItemView&)> priceOf;
    // Stock shown; none hides the stock line.
    std::function<std::optional<double>(const db::ItemView&)> stockOf;
    // The document takes stock out: a tile whose stock the document uses up warns.
    bool takesOut = false;
    // Search text owned by the owner; with none the panel has its own search field.
    std::optional<QString> query;
    // Called when a group is picked while the owner's query is not blank.
    std::function<void()> onClearQuery;
};

// A searchable grid of item tiles under a strip of group chips. Typing is applied 200 ms after
// the last change (clearing applies at once). The panel follows the catalogue through one item
// stream and filters it on a worker into positions (no item is copied), again only when the group
// shown or the applied search changes or a new catalogue arrives; only the latest filter's answer
// is shown. A search runs over all groups, so the "All" chip is
// selected while one is applied; picking a group ends the search. Pictures are loaded once per
// panel and decoded off the UI thread at the tiles' size. Reads start at the first show. UI thread
// only.
class ItemTilePanel : public Page {
    Q_OBJECT
public:
    static constexpr int debounceMs = 200;

    explicit ItemTilePanel(TileInputs inputs, QWidget* parent = nullptr);
    ~ItemTilePanel() override;

    // The owner's new search text; only for a panel built with a query.
    void setQuery(const QString& query);
    // Repaints the tiles, for the owner whose quantities or prices changed.
    void rebuild();
    // A search field and group chips a finger can tap (40 high), for the touch screen.
    void setTouchSized(bool on);

    // The state the grid shows.
    QString wanted() const;
    QString appliedQuery() const { return _appliedQuery; }
    qint64 group() const { return _group; }
    qint64 shownGroup() const { return _appliedQuery.isEmpty() ? _group : 0; }
    QString itemsKey() const { return _itemsKey; }
    // Filters asked for so far.
    int queriesRun() const { return _queriesRun; }
    // Whether the grid shows an answer yet, and its items.
    bool hasAnswer() const;
    int shownCount() const;
    const db::ItemView* shownItem(int row) const;
    bool showsNothingFound() const;
    bool picturesLoaded() const { return _picturesLoaded; }
    // Taps waiting behind the one that runs.
    int queuedTaps() const { return int(_taps.size()); }
    bool tapRunning() const { return _tapRunning; }

    void pickGroup(qint64 group);
    // As a tap on the tile of `item`.
    void tap(const db::ItemView& item);

    QLineEdit* searchField() const { return _search; }
    GroupChips* chips() const { return _chips; }
    ItemTileGrid* grid() const { return _grid; }
    TilePictures* pictures() const { return _pictures; }

signals:
    // After each rebuild: the tiles may show other quantities.
    void rebuilt();

protected:
    void load() override;

private:
    void queryChanged();
    void render();
    void onCatalogue(const db::ItemList& catalogue);
    void runFilter();
    void applyMatches(TileMatches matches);
    void loadPictures();
    void runNextTap();

    TileInputs _inputs;
    std::optional<QString> _query;
    QString _appliedQuery;
    qint64 _group = 0;
    bool _started = false;
    bool _picturesLoaded = false;
    std::optional<ShellTimers::Id> _debounce;
    QString _itemsKey;
    std::unique_ptr<db::ItemStream> _itemsStream;
    db::ItemList _catalogue;
    TileFilter::Keys _keys; // of _catalogue, once a search needed them
    quint64 _filterGeneration = 0;
    int _queriesRun = 0;
    std::deque<db::ItemView> _taps;
    bool _tapRunning = false;

    QLineEdit* _search = nullptr;
    QAction* _clear = nullptr;
    GroupChips* _chips;
    ItemTileModel* _model;
    ItemTileGrid* _grid;
    TilePictures* _pictures;
    QLabel* _nothing;
    QStackedWidget* _stack;
};

} // namespace tavlo
