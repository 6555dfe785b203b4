#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/sale/weight_dialog.h"
#include "tavlo/ui/tiles/tile_sheet.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class L;
struct ControlContext;
struct InvoiceState;

// The ways the invoice editor adds lines to its document (a tile tap, a code or a weighing label
// from the code field, a search) and the per-item caches of units and attribute definitions. All
// of them end in `_addItem`, which raises the first base-unit line of a counted item or appends
// a new line.
//
// Lives as a child of the editor's screen and works on the screen's state, which must outlive
// it. The database, the settings and the texts are looked up through the access scope above the
// screen on every use. Each operation is asynchronous and applies its change in one state update
// at its end (followed by `changed`); once the screen is gone nothing more happens, and the future
// completes cancelled. Failures of reads are logged and shown in the snack bar. UI thread only.
class InvoiceLines : public QObject {
    Q_OBJECT
public:
    InvoiceLines(InvoiceState& state, QWidget* screen);

    // The screens these operations open; the defaults are the program's own, tests put in theirs.
    struct Openers {
        // The last argument is the document's rate.
        std::function<QFuture<std::optional<Weighed>>(
            const ControlContext&, const db::ItemView&, const QString&, const QString&, double, double)>
            weightFor = [](const ControlContext& ctx, const db::ItemView& item, const QString& symbol,
                            const QString& unitName, double price, double rate) {
                return tavlo::weightFor(ctx, item, symbol, unitName, price, rate);
            };
        // The re-weighing of a line: the dialog starts from the line's weight; the last argument
        // is the document's rate.
        std::function<QFuture<std::optional<Weighed>>(const ControlContext&, const db::ItemView&,
            const QString&, const QString&, double, std::optional<double>, double)>
            askWeight
            = [](const ControlContext& ctx, const db::ItemView& item, const QString& symbol,
                  const QString& unitName, double price, std::optional<double> initial, double rate) {
                  WeighOptions options;
                  options.initial = initial;
                  options.rate = rate;
                  return tavlo::askWeight(ctx, item, symbol, unitName, price, options);
              };
        std::function<QFuture<std::optional<db::ItemView>>(const ControlContext&, const QString&)> itemCard
            = [](const ControlContext& ctx, const QString& code) { return openItemCard(ctx, code); };
        std::function<QFuture<void>(const ControlContext&, std::function<double(const db::ItemView&)>,
            std::function<QFuture<void>(const db::ItemView&)>, std::function<double(const db::ItemView&)>,
            std::function<std::optional<double>(const db::ItemView&)>, std::function<QString()>, bool)>
            tileSheet = pickItemsByTiles;
    };
    Openers openers;

    // Adds the item as a tile tap does, then empties the code field and asks for its focus.
    QFuture<void> _tapTile(const db::ItemView& item);
    // `price`: per base unit in the document currency; `qty`: in base units.
    QFuture<void> _addItem(const db::ItemView& item, std::optional<double> price = std::nullopt,
        std::optional<double> qty = std::nullopt);
    // The code field's text, trimmed; the field is emptied at once.
    QFuture<void> _submitCode();
    // A weighing label first, then an item code; an unknown code offers to create the item.
    QFuture<void> _addByCode(const QString& code);
    // True when the text is a weighing label whose item exists, whether or not a line was added.
    QFuture<bool> _addByLabel(const QString& text);
    // The tile sheet in tile mode on a narrow window, else the item search sheet.
    QFuture<void> _search();

    QFuture<std::vector<db::UnitOption>> _units(const db::ItemView& item);
    QFuture<std::vector<db::XCenterDef>> _xdefs(const db::ItemView& item);

    // "In stock: " and the quantity; after it the base unit's name unless `inBaseUnit`.
    QString _stockLine(const L& l, const db::ItemView& item, bool inBaseUnit, double quantity) const;

    // The header of the tile sheet: the number of lines and the net with the given symbol.
    QString sheetTitle(const QString& symbol) const;

    // The screen the operations work for; null once it is gone.
    QWidget* screen() const { return _screen.data(); }

signals:
    // The state changed: the screen rebuilds.
    void changed();
    // The code field should take the focus.
    void codeFocusRequested();

private:
    bool _shown() const { return !_screen.isNull(); }
    ControlContext _control() const;
    void _failed(std::exception_ptr error);
    // The failure route of a line operation: shown and logged, then the operation is over.
    std::function<void(std::exception_ptr)> _failThenFinish(std::shared_ptr<QPromise<void>> done);
    void _appendLine(const db::ItemView& item, const db::UnitOption& base, double qty, double price);
    QFuture<void> _addFound(const QFuture<std::optional<db::ItemView>>& found);
    void _offerNewItem(const QString& code, const std::shared_ptr<QPromise<void>>& done);

    InvoiceState& _state;
    QPointer<QWidget> _screen;
};

} // namespace tavlo
