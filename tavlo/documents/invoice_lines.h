#pragma once

#include "tavlo/db/item_view.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

namespace db {
class AppDatabase;
}
class Flow;
class L;
class Settings;
struct InvoiceState;

// The item chosen for a scanned code: `cancelled` when the user dismissed the choice, else the
// item's id, or none for a code that names no item.
struct CodePick {
    bool cancelled = false;
    std::optional<qint64> mid;
};

// The ways an invoice adds lines to its document (a tile tap, a code or a weighing label from the
// code field, a search) and the per-item caches of units and attribute definitions. All of them
// end in `_addItem`, which raises the first base-unit line of a counted item or appends a new line.
//
// Works on the editor's state, which must outlive it. Whatever needs a window (the weighing, the
// pickers, the question before creating an item, the item card, the tile sheet, the snack bar)
// and the database, the settings and the texts come from the screen side through the hooks
// below, on every use. Each operation is asynchronous and applies its change in one state update
// at its end (followed by `changed`); once the screen is gone nothing more happens, and the future
// completes cancelled. Failures of reads go to `_failed`. UI thread only.
class InvoiceLinesModel : public QObject {
    Q_OBJECT
public:
    InvoiceLinesModel(InvoiceState& state, QObject* parent);

    // Adds the item as a tile tap does, then empties the code field and asks for its focus.
    QFuture<void> tapTile(const db::ItemView& item);
    // The code field's text, trimmed; the field is emptied at once.
    QFuture<void> submitCode();
    // The tile sheet in tile mode on a narrow window, else the item search sheet.
    QFuture<void> search();

    QFuture<std::vector<db::UnitOption>> unitsOf(const db::ItemView& item);
    QFuture<std::vector<db::XCenterDef>> xdefs(const db::ItemView& item);

    // The header of the tile sheet: the number of lines and the net with the given symbol.
    QString sheetTitle(const QString& symbol) const;

signals:
    // The state changed: the screen rebuilds.
    void changed();
    // The code field should take the focus.
    void codeFocusRequested();

protected:
    // ---- What the screen side supplies
    // False once the screen is gone; then no operation starts.
    virtual bool _shown() const = 0;
    virtual db::AppDatabase& _db() const = 0;
    virtual const Settings& _settings() const = 0;
    virtual const L& _texts() const = 0;
    virtual void _snack(const QString& text) = 0;
    // A failed step, shown and logged while the screen is there.
    virtual void _failed(std::exception_ptr error) = 0;
    // The weight and the price per base unit of a new line of a weighed item; none when cancelled.
    // `price` is per base unit in the document currency, `rate` the document's rate.
    virtual QFuture<std::optional<std::pair<double, double>>> _weigh(
        const db::ItemView& item, const QString& symbol, const QString& unitName, double price, double rate)
        = 0;
    // The item a code names, the user choosing when several match.
    virtual QFuture<CodePick> _pickForCode(const QString& code) = 0;
    // The item the user picks in the item search sheet; none when dismissed.
    virtual QFuture<std::optional<qint64>> _pickItem() = 0;
    // Whether the user wants a new item for a code no item carries.
    virtual QFuture<bool> _askCreateItem(const QString& code) = 0;
    // The new item's card, with the code filled in; none when it was not saved.
    virtual QFuture<std::optional<db::ItemView>> _openItemCard(const QString& code) = 0;
    // The tile sheet over the lines, with what it shows of each item and its title.
    virtual QFuture<void> _openTileSheet(std::function<double(const db::ItemView&)> qtyOf,
        std::function<QFuture<void>(const db::ItemView&)> add,
        std::function<double(const db::ItemView&)> priceOf,
        std::function<std::optional<double>(const db::ItemView&)> stockOf, std::function<QString()> title,
        bool takesOut)
        = 0;

    InvoiceState& _state;

private:
    // A line operation: guarded by the model, its failure shown and logged through `_failed`.
    Flow _lineFlow();
    void _appendLine(const db::ItemView& item, const db::UnitOption& base, double qty, double price);
    QFuture<void> _addFound(const QFuture<std::optional<db::ItemView>>& found);
    QFuture<void> _offerNewItem(const QString& code);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // `price`: per base unit in the document currency; `qty`: in base units.
    QFuture<void> _addItem(const db::ItemView& item, std::optional<double> price = std::nullopt,
        std::optional<double> qty = std::nullopt);
    // A weighing label first, then an item code; an unknown code offers to create the item.
    QFuture<void> _addByCode(const QString& code);
    // True when the text is a weighing label whose item exists, whether or not a line was added.
    QFuture<bool> _addByLabel(const QString& text);
};

} // namespace tavlo
