#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/documents/invoice_lines.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/sale/weight_dialog.h"
#include "tavlo/ui/tiles/tile_sheet.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace tavlo {

class L;
struct ControlContext;
struct InvoiceState;

// The invoice editor's line operations on its screen: the dialogs, pickers and sheets the
// operations open, the snack bar for their failures, and the database, settings and texts of the
// access scope above the screen, looked up on every use.
//
// Lives as a child of the editor's screen and works on the screen's state, which must outlive it.
// Once the screen is gone nothing more happens. UI thread only.
class InvoiceLines : public InvoiceLinesModel {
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

    // "In stock: " and the quantity; after it the base unit's name unless `inBaseUnit`.
    QString stockLine(const L& l, const db::ItemView& item, bool inBaseUnit, double quantity) const;

    // The screen the operations work for; null once it is gone.
    QWidget* screen() const { return _screen.data(); }

protected:
    bool _shown() const override { return !_screen.isNull(); }
    db::AppDatabase& _db() const override;
    const Settings& _settings() const override;
    const L& _texts() const override;
    void _snack(const QString& text) override;
    void _failed(std::exception_ptr error) override;
    QFuture<std::optional<std::pair<double, double>>> _weigh(const db::ItemView& item, const QString& symbol,
        const QString& unitName, double price, double rate) override;
    QFuture<CodePick> _pickForCode(const QString& code) override;
    QFuture<std::optional<qint64>> _pickItem() override;
    QFuture<bool> _askCreateItem(const QString& code) override;
    QFuture<std::optional<db::ItemView>> _openItemCard(const QString& code) override;
    QFuture<void> _openTileSheet(std::function<double(const db::ItemView&)> qtyOf,
        std::function<QFuture<void>(const db::ItemView&)> add,
        std::function<double(const db::ItemView&)> priceOf,
        std::function<std::optional<double>(const db::ItemView&)> stockOf, std::function<QString()> title,
        bool takesOut) override;

private:
    ControlContext _control() const;

    QPointer<QWidget> _screen;
};

} // namespace tavlo
