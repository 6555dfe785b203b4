#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/ui/controls/item_card_row.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/page.h"

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class NumField;
class UnitRow;

// The arguments of the item card; all absent for a new item from scratch.
struct ItemEditArgs {
    std::optional<db::ItemView> item;
    std::optional<QString> code;
    std::optional<qint64> group;
};

// The one screen on which an item is created or edited. It closes with the saved item after a
// save, with none after a delete or a plain back navigation. Number fields keep the exact value
// they were filled from: a field the user left alone saves that value, not its rounded text.
class ItemEditPage : public Page {
    Q_OBJECT
public:
    explicit ItemEditPage(ItemEditArgs args = {}, QWidget* parent = nullptr);
    ~ItemEditPage() override;

    // Pushes the card on the navigator above `from`; the saved item once it closes, else none.
    static QFuture<std::optional<db::ItemView>> open(QWidget* from, ItemEditArgs args);
    // The card of a new item whose barcode is preset to `code` (the invoice editor's offer).
    static QFuture<std::optional<db::ItemView>> open(const ControlContext& ctx, const QString& code);

    // The inputs.
    QLineEdit* _code = nullptr;
    QLineEdit* _aNa = nullptr;
    QLineEdit* _eNa = nullptr;
    QComboBox* _group = nullptr;
    QCheckBox* _service = nullptr;
    QCheckBox* _scale = nullptr;
    QComboBox* _digitsBox = nullptr;
    QString _digits;
    NumField* _sale = nullptr;
    NumField* _buy = nullptr;
    NumField* _open = nullptr;
    NumField* _taxSale = nullptr;
    NumField* _taxBuy = nullptr;
    QComboBox* _unit1 = nullptr;
    QComboBox* _unit2 = nullptr;
    QComboBox* _unit3 = nullptr;
    NumField* _cu2 = nullptr;
    NumField* _pU1 = nullptr;
    NumField* _cu3 = nullptr;
    NumField* _pU2 = nullptr;
    UnitRow* _row2 = nullptr;
    UnitRow* _row3 = nullptr;
    QWidget* _pictureArea = nullptr;

    // The card's state.
    std::optional<qint64> _catId;
    std::optional<qint64> _uid;
    std::optional<qint64> _uid2;
    std::optional<qint64> _uid3;
    std::set<qint64> _xIds;
    QStringList _pictures;
    bool _picturesChanged = false;
    bool _picturesLoaded = false;

    // The lists the card offers.
    std::vector<db::Unit> _units;
    std::vector<db::ItemGroup> _groups;
    std::vector<db::XCenterDef> _xDefs;
    std::vector<db::Store> _stores;
    std::map<qint64, db::Store> _storeMap;
    db::StockDb::StockMap _openings;
    // Offered stores first (0 when none), then other stores holding stock.
    std::vector<std::pair<qint64, double>> _stockRows;
    std::map<qint64, NumField*> _storeOpen;
    db::StockDb::StockMap _stock;

    quv::QuvAppBar* appBar() const { return _bar; }
    QLabel* nameError() const { return _nameError; }
    QWidget* openingsBox() const { return _storesBox; }
    QWidget* balanceBox() const { return _balanceBox; }
    QWidget* taxRow() const { return _taxRow; }
    QWidget* attributesBox() const { return _chipsBox; }

signals:
    void finished(std::optional<db::ItemView> saved);

protected:
    void load() override;
    void showEvent(QShowEvent* event) override;

private:
    void _buildForm();
    QWidget* _buildUnits();
    void _redraw();
    void _fillUnits();
    void _fillGroups();
    void _fillStores();
    void _fillBalance();
    void _fillAttributes();
    void _fillDigits();
    void _loadUnits(std::optional<std::pair<int, qint64>> select = std::nullopt);
    void _loadGroups(std::optional<qint64> select = std::nullopt);
    void _newGroup();
    void _scan();
    void _close(std::optional<db::ItemView> saved);
    bool _validate();
    ItemCardInput _input() const;
    std::optional<double> _number(const NumField* field) const;
    void _keep(NumField* field, KeptNumber kept);

    ItemEditArgs _args;
    QString _title;
    bool _closing = false;
    bool _building = false;
    bool _focusGiven = false;
    std::map<const NumField*, KeptNumber> _kept;

    quv::QuvAppBar* _bar = nullptr;
    QVBoxLayout* _form = nullptr;
    QLabel* _nameError = nullptr;
    QLabel* _nameEnError = nullptr;
    QLabel* _codeError = nullptr;
    QWidget* _scaleRow = nullptr;
    QWidget* _digitsRow = nullptr;
    QWidget* _storesBox = nullptr;
    QVBoxLayout* _storesColumn = nullptr;
    QWidget* _balanceBox = nullptr;
    QVBoxLayout* _balanceColumn = nullptr;
    QWidget* _taxRow = nullptr;
    QWidget* _attributesSection = nullptr;
    QWidget* _chipsBox = nullptr;
    QPushButton* _saveButton = nullptr;
    int _attributesAt = 0;

private:
    bool _isNew() const { return !_args.item.has_value(); }

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _save();
    void _delete();
    // Asks for a new unit's name and selects it in the dropdown of unit `which` (1, 2 or 3).
    void _newUnit(int which);
    // What a change in the picture strip does; refused (false) until the stored pictures loaded.
    bool _changePictures(const QStringList& pictures);
};

} // namespace tavlo
