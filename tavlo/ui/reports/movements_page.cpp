/*
 * Shows a period's stock moves and its accounting documents in two tabs that share one period bar.
 * The setters change the page's fields and refresh, and load then starts two independent reads, so
 * one tab can fail while the other fills. The stock read is narrowed by item and store, the
 * accounting read by the period alone. The store list is asked once beside the first load; when it
 * arrives, the store filter is drawn and stock rows already shown are drawn again with their store
 * names.
 */
#include "tavlo/ui/reports/movements_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/report_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/reports/report_item_field.h"
#include "tavlo/ui/reports/report_item_pick.h"
#include "tavlo/ui/reports/report_list.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// The failure end of a read whose failure leaves its list as it is: logged under the read's name,
// not shown, so the rest of the page stays usable.
auto movementsQuiet(const char* what)
{
    // The name is copied into a QString, so the returned handler does not depend on the caller's
    // pointer when it runs later.
    const QString name = QString::fromLatin1(what);
    return [name](const std::exception_ptr& error) {
        Diag::log(QStringLiteral("error"), QStringLiteral("movements: ") + name + QStringLiteral(" failed"));
        return true;
    };
}

} // namespace

// Both ends of the period fall back to the same single reading of the clock, so without arguments
// from equals to. _accountRows starts as an empty vector because accountRows dereferences it
// before any answer.
MovementsPage::MovementsPage(std::optional<db::ItemView> item_, std::optional<QDateTime> from_,
    std::optional<QDateTime> to_, std::optional<qint64> storeId_, QWidget* parent)
    : Page(parent)
    , item(std::move(item_))
    , storeId(storeId_)
    , _accountRows(std::make_shared<const std::vector<db::DocSummary>>())
{
    setObjectName(QStringLiteral("movementsPage"));
    const QDateTime now = QDateTime::currentDateTime();
    from = from_.value_or(now);
    to = to_.value_or(now);
    const L& texts = l();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabs = new QTabBar;
    _tabs->setObjectName(QStringLiteral("movements.tabs"));
    _tabs->addTab(ReportTexts::stockMovements.of(texts));
    _tabs->addTab(ReportTexts::accountingMovements.of(texts));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    _bar = new quv::QuvAppBar(HomeTexts::movements.of(texts), quv::QuvAppBarOptions().withBottom(_tabs));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    QPointer<MovementsPage> self(this);
    _range = new RangeBar(
        from, to,
        [self](const QDateTime& f, const QDateTime& t) {
            if (self)
                self->setPeriod(f, t);
        },
        nullptr, {}, this);
    column->addWidget(_range);

    _tabStack = new QStackedWidget;
    auto* stockTab = new QWidget;
    auto* stockColumn = new QVBoxLayout(stockTab);
    stockColumn->setContentsMargins(0, 0, 0, 0);
    stockColumn->setSpacing(6);
    auto* filters = new QVBoxLayout;
    filters->setContentsMargins(12, 0, 12, 0);
    filters->setSpacing(6);
    _itemField = new ReportItemField(
        &texts,
        [self] {
            if (self)
                self->pickItemNow();
        },
        [self] {
            if (self)
                self->setItem(std::nullopt);
        },
        stockTab);
    // The page may be opened for a given item, so the field must show its name from the start.
    _itemField->setItem(item ? item->mat.aNa : QString());
    filters->addWidget(_itemField);
    // An empty place for the store filter, which _renderStores creates only when there is more
    // than one store to choose from.
    _storeSlot = new QVBoxLayout;
    _storeSlot->setContentsMargins(0, 0, 0, 0);
    filters->addLayout(_storeSlot);
    stockColumn->addLayout(filters);
    _stockList = new ReportList(HomeTexts::nothingFound.of(texts), true);
    _stockList->setObjectName(QStringLiteral("movements.stock"));
    stockColumn->addWidget(_stockList, 1);
    _tabStack->addWidget(stockTab);

    _accountList = new ReportList(HomeTexts::nothingFound.of(texts), true);
    _accountList->setObjectName(QStringLiteral("movements.accounts"));
    _tabStack->addWidget(_accountList);
    column->addWidget(_tabStack, 1);
    // Tabs and stack pages are matched by index alone, so both must be added in the same order: 0
    // for stock, 1 for accounts.
    connect(_tabs, &QTabBar::currentChanged, _tabStack, &QStackedWidget::setCurrentIndex);
}

MovementsPage::~MovementsPage() = default;

int MovementsPage::currentTab() const
{
    return _tabs->currentIndex();
}

void MovementsPage::setCurrentTab(int index)
{
    // Going through the tab bar moves the stack as well, by way of the currentChanged connection.
    _tabs->setCurrentIndex(index);
}

StoreFilter* MovementsPage::storeFilter() const
{
    // isHidden is true only for a widget hidden itself, so the filter still counts as shown while
    // the other tab covers it.
    return _storeFilter && !_storeFilter->isHidden() ? _storeFilter : nullptr;
}

void MovementsPage::setPeriod(const QDateTime& newFrom, const QDateTime& newTo)
{
    from = newFrom;
    to = newTo;
    // The bar is set as well, since the change may come from code and not from the bar itself.
    _range->setRange(from, to);
    refresh();
}

void MovementsPage::setItem(std::optional<db::ItemView> chosen)
{
    item = std::move(chosen);
    // The name is read from item, because chosen has been moved from by now.
    _itemField->setItem(item ? item->mat.aNa : QString());
    refresh();
}

void MovementsPage::setStore(std::optional<qint64> wid)
{
    storeId = wid;
    // The filter may be the caller: it takes the value back after the current event.
    QPointer<MovementsPage> self(this);
    // refresh below runs before this queued call, so the new load already uses the new storeId
    // while the filter is still waiting for its update.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->_renderStores();
        },
        Qt::QueuedConnection);
    refresh();
}

void MovementsPage::pickItemNow()
{
    flow()
        .then([this] { return pickReportItem(control(), db(), settings().currency()); })
        .then([this](std::optional<db::ItemView> found) {
            // An empty answer leaves the present choice alone; going back to all items is the
            // clear button's work.
            if (found)
                setItem(std::move(found));
        })
        .start();
}

void MovementsPage::openDocument(const db::DocSummary& doc)
{
    // Types 7 and 8 open as vouchers and every other type as an invoice; _showAccounts uses the
    // same test for its subtitles.
    if (doc.type == 7 || doc.type == 8)
        openVoucher(this, doc.type, doc.guid);
    else
        openInvoice(this, doc.type, doc.guid);
}

// Joins date, document type and, when namesStores says so, the store, with a middle dot between
// them. A move without a store is looked up as store 0.
QString MovementsPage::stockSubtitle(const db::StockMoveRow& row) const
{
    const QString separator = QStringLiteral("  \u00B7  ");
    QString text = Fmt::date(row.date) + separator + docTypeName(l(), row.type);
    // A store missing from the list still gets its separator, with an empty name.
    if (namesStores())
        text += separator + storeName(stores, row.wid.value_or(0));
    return text;
}

void MovementsPage::load()
{
    if (!storesAsked) {
        // Set before the request goes out, so a refresh during the wait does not ask a second
        // time. It stays set after a failure too.
        storesAsked = true;
        QPointer<MovementsPage> self(this);
        // Not part of a load: the list is asked once for the life of the page, and its failure
        // takes the page's error route.
        act(db().stock().stores(), [self](std::vector<db::Store> list) {
            if (!self)
                return;
            self->stores = std::move(list);
            self->_renderStores();
            // Stock rows that came before the stores were drawn without store names, so they are
            // drawn again. The argument is a copy, which lets _showStock move it into _stockRows.
            if (self->_stockAnswered)
                self->_showStock(self->_stockRows);
        });
    }
    _loadStock();
    _loadAccounts();
}

void MovementsPage::_loadStock()
{
    QPointer<MovementsPage> self(this);
    // No item means an empty id, and the query then covers all items; an empty storeId does the
    // same for stores.
    const std::optional<qint64> mid = item ? std::optional<qint64>(item->mat.mid) : std::nullopt;
    fetch(
        db().reports().stockMovements(from, to, mid, storeId),
        [self](db::StockMoveList rows) {
            self->_stockAnswered = true;
            self->_showStock(std::move(rows));
        },
        movementsQuiet("stock moves"));
}

// Reads the currencies first and the documents second, and shows them together, so an amount is
// not drawn without the book it needs. The load number taken at the start is compared at each
// check: if load 4 is still running when load 5 begins, the steps and errors of load 4 are
// dropped.
void MovementsPage::_loadAccounts()
{
    // The period is copied because the second query starts only after the currencies are in, when
    // the fields may have changed.
    const QDateTime f = from;
    const QDateTime t = to;
    const quint64 load = loads();
    struct Read {
        const char* what = "currencies";
        CurrencyBook book;
    };
    // Shared by the steps and the error handler: it carries the book to the last step and the name
    // of the read in progress to the log.
    auto read = std::make_shared<Read>();
    // Only the failure of the latest load counts, as a read's end of the page base has it.
    Flow(this,
        [this, load, read](std::exception_ptr error) {
            if (loads() == load)
                movementsQuiet(read->what)(error);
        })
        .whileCurrent([this, load] { return loads() == load; })
        .then([this] { return CurrencyBook::load(db()); })
        .then([this, f, t, read](const CurrencyBook& book) {
            read->book = book;
            // From here on a failure belongs to the second read, so the logged name changes before
            // that read starts.
            read->what = "accounting movements";
            return db().ledger().accountingMovements(f, t);
        })
        .then([this, read](std::vector<db::DocSummary> rows) {
            _showAccounts(read->book, std::make_shared<const std::vector<db::DocSummary>>(std::move(rows)));
        })
        .start();
}

void MovementsPage::_showStock(db::StockMoveList rows)
{
    _stockRows = std::move(rows);
    QPointer<MovementsPage> self(this);
    // The list asks for the rows it paints; a row's texts are made then.
    _stockList->setEntries(int(_stockRows.size()), [self, kept = _stockRows](int i) {
        const db::StockMoveRow row = kept[size_t(i)];
        ReportListEntry entry;
        entry.title = row.itemName;
        // stockSubtitle looks at the page's stores and storeId when the row is drawn, not when the
        // rows arrived. Once the page is gone the subtitle is empty.
        entry.subtitle = self ? self->stockSubtitle(row) : QString();
        entry.amount = ReportLook::signedQty(row.quantity);
        entry.amountColour = ReportLook::signColour(row.quantity);
        entry.largeAmount = true;
        return entry;
    });
}

void MovementsPage::_showAccounts(CurrencyBook book, std::shared_ptr<const std::vector<db::DocSummary>> rows)
{
    _book = std::move(book);
    _accountRows = std::move(rows);
    std::shared_ptr<const std::vector<db::DocSummary>> kept = _accountRows;
    const L* texts = &l();
    const QString symbol = settings().currency();
    // The rows keep the book that came with them, so replacing _book later does not alter the
    // amounts of rows already listed.
    auto bookKept = std::make_shared<const CurrencyBook>(_book);
    QPointer<MovementsPage> self(this);
    _accountList->setEntries(
        int(kept->size()),
        [kept, texts, symbol, bookKept](int i) {
            const db::DocSummary& doc = (*kept)[size_t(i)];
            ReportListEntry entry;
            entry.title = docTypeName(*texts, doc.type) + QStringLiteral(" #") + QString::number(doc.number);
            if (!doc.party.isEmpty())
                entry.title += QStringLiteral("  \u00B7  ") + doc.party;
            // A voucher shows its date alone. Other documents add the way of payment: credit when
            // howBill is 2, cash for any other value.
            const bool voucher = doc.type == 7 || doc.type == 8;
            entry.subtitle = voucher
                ? Fmt::date(doc.date)
                : ReportLook::joinParts({ Fmt::date(doc.date),
                    (doc.howBill == 2 ? ReportTexts::credit : ReportTexts::cash).of(*texts) });
            entry.amount = ReportLook::amountText(doc.lTotal, symbol);
            entry.amountSecond = bookKept->docText(doc.cid, symbol, doc.total, doc.rate);
            return entry;
        },
        [self, kept](int i) {
            if (self)
                self->openDocument((*kept)[size_t(i)]);
        });
}

// Brings the store filter in line with stores and storeId. With no store or just one there is
// nothing to choose, so the filter is hidden, not deleted, and can be updated and shown again
// later.
void MovementsPage::_renderStores()
{
    if (stores.size() <= 1) {
        if (_storeFilter)
            _storeFilter->hide();
        return;
    }
    if (!_storeFilter) {
        QPointer<MovementsPage> self(this);
        // A choice goes to setStore, which comes back here through the event queue, so the filter
        // is not updated from inside its own callback.
        _storeFilter = new StoreFilter(&l(), stores, storeId, [self](std::optional<qint64> wid) {
            if (self)
                self->setStore(wid);
        });
        _storeFilter->setObjectName(QStringLiteral("movements.store"));
        _storeSlot->addWidget(_storeFilter);
    } else {
        _storeFilter->update(stores, storeId);
    }
    _storeFilter->show();
}

} // namespace tavlo
