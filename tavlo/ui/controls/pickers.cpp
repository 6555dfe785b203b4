/*
 * Lets the user find one item or one party in a search sheet, and settles a code that several
 * items may carry. Each search sheet gets a query that turns a source's answer into SearchRows, a
 * count plus a function that builds the row at an index. A row carries its whole entry, which is
 * unpacked again when the sheet is accepted, so no second lookup is needed. The waits hang on the
 * application object and not on the screen, so the sources, captured by reference, must outlive
 * every query still pending.
 */
#include "tavlo/ui/controls/pickers.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/search_sheet.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavlo {

namespace {

// `Row` must be exactly the type the query stores as the third part of its SearchRow: `any_cast`
// throws `std::bad_any_cast` on any other type, even one that would convert.
template <typename Row>
QFuture<std::optional<Row>> openSheet(
    const ControlContext& ctx, const QString& title, std::function<QFuture<SearchRows>(const QString&)> query)
{
    auto* sheet = new SearchSheet(ctx.l, title, std::move(query), ctx.screen);
    return runDialog<std::optional<Row>>(
        *ctx.host, sheet,
        [sheet](int code) -> std::optional<Row> {
            const SearchRow* row = sheet->chosen();
            // An accepted close without a chosen row counts as no answer, just like a dismissal.
            if (code != QDialog::Accepted || !row)
                return std::nullopt;
            return std::any_cast<Row>(row->row);
        },
        std::nullopt);
}

// The pickers' waits are the application's: a sheet answers even once its screen has gone (with
// none), and the rows are made wherever the lists are answered.
Flow pickerFlow()
{
    return Flow(QCoreApplication::instance(), nullptr);
}

} // namespace

QString itemSubtitle(const L* l, const ItemEntry& item, const QString& currency)
{
    QString text = item.code + QStringLiteral("  ") + inLang(l, "Sale price", "سعر البيع")
        + QStringLiteral(": ") + Fmt::money(item.salePrice) + QLatin1Char(' ') + currency;
    // A service has no stock part, so its text ends at the currency.
    if (!item.isService())
        text += QStringLiteral("  ") + stockText(l, item.stock, item.weighed(), item.digits());
    return text;
}

QFuture<std::optional<ItemEntry>> pickItem(
    const ControlContext& ctx, ItemSource& source, const QString& currency, std::optional<qint64> wid)
{
    using Result = std::optional<ItemEntry>;
    using StoreStock = std::optional<QHash<qint64, double>>;

    // An empty currency falls back to a fixed symbol, so the price is not shown bare. The queries
    // run later than this call, so they capture this copy and not the caller's reference.
    const QString symbol = currency.isEmpty() ? QStringLiteral("ل.س") : currency;
    // An empty `stock` means each item keeps the stock the list gave it; a map, even an empty one,
    // replaces it. The screen is checked here and not at the top of pickItem because the store
    // lookups may take a while and the screen can go meanwhile.
    auto open = [ctx, &source, symbol](StoreStock stock) {
        if (!ctx.shown())
            return QtFuture::makeReadyFuture(Result());
        const L* l = ctx.l;
        // The rows are made wherever the item list is answered, which may be after the screen and
        // its catalogue are gone: they take texts of their own.
        std::shared_ptr<const L> texts
            = l ? std::shared_ptr<const L>(lookupL(QLocale(l->localeCode()))) : nullptr;
        auto query = [&source, stock, texts, symbol](const QString& text) {
            return pickerFlow()
                .then([&source, text] { return source.items(text); })
                .then([stock, texts, symbol](const ItemMatches& items) {
                    // Each row is made when the sheet paints or chooses it: a keystroke that
                    // matches 100,000 items makes the fifteen rows on screen.
                    return SearchRows { items.count,
                        [items, stock, texts, symbol](int i) {
                            ItemEntry item = items.entryAt(i);
                            // The map is keyed by `mid`, and a missing key reads as 0. With levels
                            // { 7: 3.0 }, item 7 shows 3 and item 9 shows 0, whatever stock the
                            // list carried for them.
                            if (stock)
                                item.stock = stock->value(item.mid, 0.0);
                            // The item goes in after its stock was replaced, so the entry pickItem
                            // answers with holds the store's figure too, not only the text on the
                            // row.
                            return SearchRow { item.aNa, itemSubtitle(texts.get(), item, symbol), item };
                        } };
                })
                .startAnswering();
        };
        return openSheet<ItemEntry>(ctx, inLang(l, "Items", "المواد"), query);
    };

    // Without a store the sheet is opened within this call. With one it opens only after the store
    // answers have arrived.
    if (!wid)
        return open(std::nullopt);
    const qint64 store = *wid;
    // With one store an item's stock is the book's, which the list carries.
    return pickerFlow()
        .then([&source] { return source.storeIds(); })
        .then([&source, store](const QList<qint64>& stores) {
            // With no store or a single one, the empty result skips the stock query and leaves the
            // list's own figures in place.
            if (stores.size() < 2)
                return QtFuture::makeReadyFuture(StoreStock());
            return mapAnswer(source.stockLevelsIn(store), QCoreApplication::instance(),
                [](const QHash<qint64, double>& levels) { return StoreStock(levels); });
        })
        .then([open](StoreStock stock) { return open(std::move(stock)); })
        .startAnswering();
}

QFuture<std::optional<PartyEntry>> pickParty(const ControlContext& ctx, PartySource& source, int kind)
{
    const QString title
        = kind == 1 ? inLang(ctx.l, "Customers", "الزبائن") : inLang(ctx.l, "Suppliers", "الموردون");
    // Every kind but 1 becomes 2, in step with the title above: kinds 0, 2 and 7 all search the
    // suppliers.
    const int mType = kind == 1 ? 1 : 2;
    auto query = [&source, mType](const QString& text) {
        return pickerFlow()
            .then([&source, mType, text] { return source.parties(mType, text); })
            .then([](QList<PartyEntry> parties) {
                // The row function is called after this step has returned, so it needs the list
                // kept alive. Sharing it means that copies of the function refer to one list.
                auto held = std::make_shared<const QList<PartyEntry>>(std::move(parties));
                return SearchRows { int(held->size()), [held](int i) {
                                       const PartyEntry& party = held->at(i);
                                       return SearchRow { party.aNa, party.tel, party };
                                   } };
            })
            .startAnswering();
    };
    return openSheet<PartyEntry>(ctx, title, query);
}

// `cancelled` is true only when the dialog was shown and ended without a pick. A code that no item
// carries gives `cancelled` false with no item, so callers must test both fields to tell "unknown
// code" from "user backed out".
QFuture<CodeChoice> itemForCode(const ControlContext& ctx, ItemSource& source, const QString& code)
{
    return pickerFlow()
        .then([&source, code] { return source.itemsByCode(code); })
        .then([ctx, code](const QList<ItemEntry>& items) {
            // No match or one match needs no question. With the screen gone there is nowhere to
            // ask, and the first of several matches is the answer.
            if (items.size() < 2 || !ctx.shown())
                return QtFuture::makeReadyFuture(
                    CodeChoice { false, items.isEmpty() ? std::nullopt : std::optional(items.first()) });
            const L* l = ctx.l;
            auto* dialog = new QDialog(ctx.screen);
            dialog->setObjectName(QStringLiteral("codeChoiceDialog"));
            auto* column = new QVBoxLayout(dialog);
            // Without texts the title is the Arabic one.
            const QString title = l && l->isEnglish()
                ? QStringLiteral("Barcode ") + code + QStringLiteral(" is on several items: pick one")
                : QStringLiteral("الباركود ") + code + QStringLiteral(" على عدة مواد: اختر واحدة");
            dialog->setWindowTitle(inLang(l, "Pick an item", "اختر مادة"));
            // Wide enough for a shop's item names, which a person tells the items apart by.
            dialog->setMinimumWidth(dialog->fontMetrics().averageCharWidth() * 48);
            column->addWidget(new HintText(l, title, {}, dialog));
            auto* list = new QListWidget(dialog);
            list->setObjectName(QStringLiteral("codeChoiceList"));
            // Both lines of a row, the name and its stock, each row as tall as its text in the font
            // it is drawn in: without wrapping a view sizes and draws only the first line of a text.
            list->setWordWrap(true);
            list->setSpacing(4);
            for (const ItemEntry& item : items) {
                auto* row = new QListWidgetItem(item.aNa + QLatin1Char('\n') + inLang(l, "Book", "الدفتري")
                        + QStringLiteral(": ") + Fmt::qty(item.stock),
                    list);
                row->setData(Qt::UserRole, item.mid);
            }
            column->addWidget(list);
            auto* buttons = new QDialogButtonBox(dialog);
            QPushButton* cancel
                = buttons->addButton(inLang(l, "Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
            cancel->setObjectName(QStringLiteral("cancelButton"));
            cancel->setProperty("quvKind", QStringLiteral("text"));
            // Push buttons in a dialog are auto-default, so Enter could press Cancel; switching
            // that off leaves Enter to the list.
            cancel->setAutoDefault(false);
            QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
            column->addWidget(buttons);
            // Shared between the click handler and the answer function below; -1 stands for no
            // pick yet.
            auto chosen = std::make_shared<int>(-1);
            // The row number is used as an index into `items`, so the list must keep the order it
            // was filled in: the second row gives 1 and answers with `items[1]`. Sorting or
            // filtering the list would return the wrong item.
            auto pick = [dialog, list, chosen](QListWidgetItem* row) {
                *chosen = list->row(row);
                dialog->accept();
            };
            // A click and the keyboard's Enter arrive as different signals. Where the platform
            // also activates on a click both may fire, naming the same row.
            QObject::connect(list, &QListWidget::itemClicked, dialog, pick);
            QObject::connect(list, &QListWidget::itemActivated, dialog, pick);
            return runDialog<CodeChoice>(
                *ctx.host, dialog,
                [items, chosen](int code) {
                    if (code != QDialog::Accepted || *chosen < 0 || *chosen >= items.size())
                        return CodeChoice { true, std::nullopt };
                    return CodeChoice { false, items[*chosen] };
                },
                CodeChoice { true, std::nullopt });
        })
        .startAnswering();
}

} // namespace tavlo
