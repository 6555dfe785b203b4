#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/ui/controls/pick_sources.h"
#include "tavlo/ui/editor_page.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class CalendarDatePicker;
class DateField;
class NumField;
class StoreField;

// A new damaged-goods write-off: its date, store and note, and one line per item with the
// quantity written off (base units, above 0 to count). Save posts it and closes the screen; the
// back action drops it. The quantity is not held against the stock: a write-off may take a store
// below zero. UI thread only.
class DamagedEntryPage : public EditorPage {
    Q_OBJECT
public:
    using ScanCode = std::function<QFuture<std::optional<QString>>(const ControlContext&)>;

    // One line: the item and its quantity field.
    struct Line {
        ItemEntry item;
        NumField* field = nullptr;
    };

    explicit DamagedEntryPage(QWidget* parent = nullptr);
    ~DamagedEntryPage() override;

    // The code-scan entry; replaceable, so that a test can hand over a code.
    ScanCode scanCode;

    QDateTime date() const { return _date; }
    void setDate(const QDateTime& date);
    std::optional<qint64> store() const { return _wid; }
    const std::vector<db::Store>& stores() const { return _stores; }
    const std::vector<Line>& lines() const { return _lines; }
    // The stock of the last refresh, by item id.
    const QMap<qint64, double>& stock() const { return _stock; }
    bool busy() const { return saveRunning(); }
    bool loaded() const { return _loaded; }
    // How many stock refreshes, saves and adds have ended.
    int actionsDone() const { return _actionsDone; }
    // The stock line shown under a line's item.
    QString subtitleOf(qint64 mid) const;

    quv::QuvAppBar* appBar() const { return _bar; }
    StoreField* storeField() const { return _storeField; }
    QLineEdit* noteField() const { return _note; }
    QPushButton* saveButton() const { return _saveButton; }
    NumField* fieldOf(qint64 mid) const;

signals:
    void acted();

protected:
    void load() override;
    void failed(std::exception_ptr error) override;

private:
    // Reads the stock of the items in the store, then shows it.
    void _readStock(const std::vector<qint64>& mids, qint64 wid);
    void _rebuildLines();
    void _updateSubtitles();
    void _done();

    QDateTime _date;
    std::optional<qint64> _wid;
    std::vector<db::Store> _stores;
    std::vector<Line> _lines;
    QMap<qint64, double> _stock;
    bool _loaded = false;
    int _actionsDone = 0;

    std::unique_ptr<CalendarDatePicker> _datePicker;
    quv::QuvAppBar* _bar = nullptr;
    DateField* _dateField = nullptr;
    StoreField* _storeField = nullptr;
    QLineEdit* _note = nullptr;
    QVBoxLayout* _linesColumn = nullptr;
    QPushButton* _saveButton = nullptr;

private:
    void _pick();
    void _refreshStock();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _add(const ItemEntry& item);
    void _remove(qint64 mid);
    void _scan();
    void _setStore(qint64 wid);
    void _save();
};

} // namespace tavlo
