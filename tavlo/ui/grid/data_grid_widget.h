#pragma once

#include "tavlo/ui/grid/grid_frame.h"
#include "tavlo/ui/grid/grid_source.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QFont;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QScrollBar;
class QTableView;
class QTimer;

namespace tavlo {

class GridFooter;
class GridModel;

// What a grid is given once, at construction.
struct GridOptions {
    bool sortable = false;
    // Shown once, in the scrolling part, when there are no rows; an empty text shows nothing.
    QString emptyText;
    // How many data columns may pin besides the lead column.
    int pinnedColumns = 1;
    // Above this many rows a grid of 2 or more groups starts collapsed.
    int collapseAbove = 60;
};

// The report grid over any row type (DataGrid<T> gives the rows and columns): a pinned part at the
// start edge (the lead column and the first data column when they fit in 60 % of the width) and a
// part that scrolls sideways, both viewing one model and moved vertically together. A number
// column is widened to its widest figure, and text columns give up the room their texts leave
// unused before the grid scrolls sideways; the texts are measured when rows or columns change
// (all of up to 400 rows, else the first and last 200 and the footers), not on a sort. Sort, folds
// and hover live in the frame and survive new rows or columns. UI thread only.
class DataGridWidget : public QWidget {
    Q_OBJECT
public:
    ~DataGridWidget() override;

    // The user's operations, as the header, group rows and row menus run them.
    void sortBy(int column);
    void toggleGroup(const QString& key);
    void toggleAllGroups();
    // Opens the menu of row `row` (a position in the caller's rows) at a global point; its chosen
    // action runs after the menu has closed. A row without entries opens nothing.
    void openMenu(int row, const QPoint& global);
    // As a press held on `view`'s viewport at `pos`.
    void longPress(QTableView* view, const QPoint& pos);

    // The text shown when there are no rows; an empty text shows nothing.
    void setEmptyText(const QString& text);
    // Loads the fonts of the titles and footers now. A font is loaded at its first use in the
    // process, for each script of its texts, a pause of some ms: a grid made ahead of its showing
    // can have that pause apart from its first paint.
    void loadFonts() const;
    // The same before the grid is made, for a grid that will take `font` from its parent: the
    // faces of its titles, its figures and its bold rows, so that its making does not load them.
    static void loadFontsFor(const QFont& font, const QStringList& titles);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    const GridFrame& frame() const { return _frame; }
    const GridOptions& options() const { return _options; }
    QTableView* pinnedView() const { return _pinnedView; }
    QTableView* mainView() const { return _mainView; }
    QScrollArea* sideArea() const { return _side; }
    QScrollBar* verticalBar() const { return _vbar; }
    QLabel* emptyLabel() const { return _empty; }
    // The row menu while it is open.
    QMenu* rowMenu() const;

protected:
    explicit DataGridWidget(QWidget* parent = nullptr);

    // The first source and the fixed options.
    void setGrid(std::unique_ptr<GridSource> source, GridOptions options);
    // After the source's rows or columns changed: recomputes the view, keeping sort, folds and hover.
    void refresh();
    GridSource* source() const { return _source.get(); }

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* _makeView(QWidget* parent);
    void _rebuild();
    // The needs of the columns, into the frame.
    void _measure();
    void _refreshEntries();
    void _relayout();
    void _applySections();
    void _retext();
    void _sync(QScrollBar* source, QScrollBar* target);
    void _setHover(QTableView* view, std::optional<int> dataIndex);
    void _tap(QTableView* view, const QPoint& pos);
    QTableView* _viewOf(QObject* viewport) const;

    std::unique_ptr<GridSource> _source;
    GridOptions _options;
    GridFrame _frame;
    GridModel* _model = nullptr;
    QWidget* _pinnedPart = nullptr;
    QWidget* _pinnedGap = nullptr;
    QWidget* _mainPart = nullptr;
    QTableView* _pinnedView = nullptr;
    QTableView* _mainView = nullptr;
    GridFooter* _pinnedFooter = nullptr;
    GridFooter* _mainFooter = nullptr;
    QScrollArea* _side = nullptr;
    QScrollBar* _vbar = nullptr;
    QFrame* _divider = nullptr;
    QLabel* _empty = nullptr;
    QTimer* _hold = nullptr;
    QPointer<QMenu> _rowMenu;
    // Set while one vertical position is moved to follow the other.
    bool _syncing = false;
    // The press being watched for a tap or a long press.
    QTableView* _pressView = nullptr;
    QPoint _pressPos;
    bool _held = false;
    // The hover each part set last, cleared on leaving only when it is still the grid's.
    std::optional<int> _pinnedHover;
    std::optional<int> _mainHover;
};

} // namespace tavlo
