#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/documents/invoice_line.h"
#include "tavlo/services/cart_snapshot.h"
#include "tavlo/services/paid_info.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tavlo {

class Settings;

// One Paid row of a cash sale: the currency, the amount as typed and a rate fixed for the row
// (none: derived from the document and the currency list).
struct PaidRow {
    PaidRow(qint64 cid, QString amtText, std::optional<double> rate = std::nullopt)
        : cid(cid)
        , amtCtl(std::move(amtText))
        , rate(rate)
    {
    }
    qint64 cid = 0;
    QString amtCtl;
    std::optional<double> rate;
};

// The whole open document of the invoice editor, without widgets: the fields the editor's
// operations read and change, and every total. Amounts are in the document currency unless said
// otherwise. No total is cached: each getter walks the lines again, so nothing has to be
// invalidated when a line changes. The text fields of the screen are held as their texts; the
// screen renders this state and writes what the user types back into it. UI thread only.
struct InvoiceState {
    // The page's parameters, fixed for its life: the type (20 purchase, 21 purchase return,
    // 22 sale, 23 sale return), the stored invoice to open and the held ticket to open.
    explicit InvoiceState(
        int iType, std::optional<QString> guid = std::nullopt, std::optional<qint64> heldId = std::nullopt);

    int iType;
    std::optional<QString> guid;
    std::optional<qint64> heldId;

    // The shop's settings, which the tax, tile and symbol getters read; without them every
    // setting reads as unset. Not owned.
    const Settings* settings = nullptr;
    // The window's width in logical pixels.
    int windowWidth = 0;

    std::optional<db::InvoiceHead> head;
    QDateTime date = QDateTime::currentDateTime();
    int howBill = 1; // 1 cash, 2 credit
    std::optional<db::Party> party; // none: the cash customer or supplier
    std::optional<QString> retGuid;
    std::optional<db::Currency> cur;
    double rate = 1; // main-currency units per unit of the document currency
    bool rateByHand = false;
    bool curManual = false;
    std::vector<db::Currency> currencies; // live, main first
    std::optional<qint64> netInCid;
    std::vector<PaidRow> paidRows;
    qint64 changeCid = 0; // 0 or unknown: the main currency
    qint64 payId = 0;
    qint64 deliveryId = 0;
    std::vector<db::PayMethod> deliveryMethods;
    QString deliveryFeeCtl;
    QString noteCtl;
    QString invDisCtl;
    bool invDisPct = false;
    QString codeCtl;
    std::vector<InvoiceLine> lines;
    std::map<qint64, std::vector<db::UnitOption>> unitCache;
    std::map<qint64, std::vector<db::XCenterDef>> xdefCache;
    bool loading = true;
    bool saving = false;
    std::optional<qint64> ticketId;
    std::optional<qint64> wid; // none: the main store
    std::vector<db::Store> stores;
    std::optional<QMap<qint64, double>> storeStock;
    std::optional<qint64> storeStockWid;
    bool started = false;
    bool scaleHeld = false;
    bool displayHeld = false;
    bool parked = false;
    bool importing = false;
    bool headerOpen = false;
    // The remembered state of the totals fold; the page fills it in.
    bool _totalsOpen = true;

    // ---- Plain getters
    // A new sale: it takes part in the held-ticket handling.
    bool ticketMode() const { return iType == 22 && !head; }
    bool saleSide() const { return iType == 22 || iType == 23; }
    // A cash sale: the Paid rows are shown and used.
    bool paidOn() const { return iType == 22 && howBill == 1; }
    bool taxOn() const;
    std::optional<db::Currency> mainCur() const;
    std::optional<db::Currency> curById(qint64 cid) const;
    bool wide() const { return windowWidth >= 900; }
    bool tiles() const;
    // The setting "currency" (unset "ل.س").
    QString fallbackSymbol() const;
    // The document currency's symbol.
    QString docSymbol() const;

    // ---- Currency and payment rows, without repricing
    // `cur` = the currency; `rate` = the given rate when above 0, else the currency's list rate
    // when above 0, else 1. The rate is no longer one typed by hand.
    void setCurrency(std::optional<db::Currency> currency, std::optional<double> givenRate = std::nullopt);
    // One Paid row per part (amount as `Fmt.qty`, its rate fixed), or one empty row in the
    // document currency; the change currency is the given one, else the main currency, else 0.
    void resetPaid(
        const std::vector<PaidPart>& parts = {}, std::optional<qint64> givenChangeCid = std::nullopt);

    // ---- Totals, in the order that decides the last cent
    struct LineTax {
        double net = 0;
        double tax = 0;
    };
    LineTax lineTax(const InvoiceLine& line) const;
    double matTotal() const;
    double taxTotal() const;
    double disInput() const;
    double disBase() const;
    double discount() const;
    double deliveryAmount() const;
    double total() const;
    PaidInfo paidInfo() const;
    CartSnapshot snapshot(const QString& currencySymbol) const;

    // ---- Prices and stock figures of new lines
    // One unit of the item in the document currency: the unit's sale price on the sale side, the
    // cost times the factor on the purchase side, over the rate.
    double priceFor(const db::ItemView& item, const db::UnitOption& unit) const;
    // The tax rate of a new line: 0 with tax off, else the item's sale or purchase rate.
    double rateFor(const db::ItemView& item) const;
    double tilePrice(const db::ItemView& item) const;
    double inInvoice(const db::ItemView& item) const;
    std::map<qint64, double> takenByItem() const;
    bool takesOutStock() const { return takesOut(iType); }
    static bool takesOut(int docType);
    // None for a service, and while the store's stock is not read yet.
    std::optional<double> stockOf(const db::ItemView& item) const;

private:
    // A price in main-currency units in the document currency; a rate that is not above 0 would
    // give no price, so it counts as 1.
    double _inDocCurrency(double mainAmount) const;

private:
    bool _inclusive() const;
};

} // namespace tavlo
