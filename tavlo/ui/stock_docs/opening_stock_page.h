#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/services/count_import_plan.h"
#include "tavlo/ui/editor_page.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class OpeningRows;
class StoreField;

// What each item held in one store when the shop started: one row per goods item of the
// catalogue (services have no stock), edited freely and written together with Save; a file of
// codes and quantities can fill the fields first. The list is a model over the item list with an
// editor only on the row being edited, and a field's text is made only when its row is first
// asked for, so a catalogue of 100,000 items opens at once. Database errors go to the
// application's error bar. UI thread only.
class OpeningStockPage : public EditorPage {
    Q_OBJECT
public:
    using PickFile = std::function<QFuture<std::optional<QByteArray>>(const ControlContext&)>;

    explicit OpeningStockPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // The file of an import: a native open dialog for one .xlsx, .csv or .txt file, read whole.
    // Replaceable, so that a test can hand over the bytes.
    PickFile pickFile;

    const std::vector<db::Store>& stores() const { return _stores; }
    qint64 store() const { return _wid; }
    // The goods listed (no services), in catalogue order; a copy.
    db::ItemViews items() const;
    int itemCount() const { return int(_goods.size()); }
    const db::StockDb::StockMap& openings() const { return _openings; }
    // The changed items, in the order of their first change.
    const std::vector<qint64>& changed() const { return _changed; }
    bool loading() const { return _loading; }
    bool saving() const { return saveRunning(); }
    // How many field texts have been made so far.
    int fieldsMade() const { return int(_fields.size()); }
    // How many loads, saves, switches and imports have ended (refusals and cancels included).
    int actionsDone() const { return _actionsDone; }

    quv::QuvAppBar* appBar() const { return _bar; }
    QPushButton* importButton() const { return _importAction; }
    QPushButton* saveButton() const { return _saveButton; }
    QLineEdit* searchField() const { return _searchField; }
    StoreField* storeField() const { return _storeField; }
    QListView* list() const { return _list; }
    OpeningRows* rows() const { return _rows; }

signals:
    void acted();

protected:
    void load() override;
    void failed(std::exception_ptr error) override;

private:
    void _init(const std::vector<db::Store>& stores, qint64 mainStore, db::ItemList items);
    void _loadStore();
    void _applyImport(const CountImportPlan& plan, CountMerge merge);
    void _markChanged(qint64 mid);
    void _refilter();
    void _refreshFields();
    void _showStore();
    void _updateView();
    void _done();

    std::vector<db::Store> _stores;
    qint64 _wid = 0;
    db::ItemList _catalogue = std::make_shared<const db::ItemViews>();
    // Positions of the goods in the catalogue.
    std::vector<int> _goods;
    db::StockDb::StockMap _openings;
    QHash<qint64, QString> _fields;
    std::vector<qint64> _changed;
    QSet<qint64> _changedSet;
    QString _search;
    bool _loading = true;
    bool _started = false;
    int _actionsDone = 0;

    quv::QuvAppBar* _bar = nullptr;
    QPushButton* _importAction = nullptr;
    QProgressBar* _loadingBar = nullptr;
    QProgressBar* _savingBar = nullptr;
    QWidget* _body = nullptr;
    StoreField* _storeField = nullptr;
    QLineEdit* _searchField = nullptr;
    QListView* _list = nullptr;
    OpeningRows* _rows = nullptr;
    QPushButton* _saveButton = nullptr;

private:
    void _setSearch(const QString& text);
    // The back action: asks first when there are changes.
    void _leavePage();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // "" for no opening or 0, else the quantity's text.
    static QString _text(std::optional<double> quantity);
    // The text of the item's field, made from the openings when first asked for.
    QString& _controller(qint64 mid);
    // As the user's edit of the item's field.
    void _edit(qint64 mid, const QString& text);
    void _save();
    void _switchStore(qint64 wid);
    void _import();
};

} // namespace tavlo
