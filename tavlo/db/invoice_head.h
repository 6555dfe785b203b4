#pragma once

#include "tavlo/db/schema/bay_invoices_row.h"
#include "tavlo/db/schema/sale_invoices_row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavlo::db {

// The head of an invoice as the editor and the database exchange it: one field per invoice column
// but the audit columns and IsPost. saveInvoice fills in wid and lTotal.
struct InvoiceHead {
    InvoiceHead(QString guid, QDateTime iDate, qint64 iNum, qint64 iType);

    std::optional<qint64> iid;
    QString guid;
    qint64 iType = 0;
    qint64 iNum = 0;
    QDateTime iDate;
    // 1 cash, 2 on account.
    qint64 howBill = 1;
    std::optional<qint64> csId;
    QString iDoc;
    qint64 cid = 0;
    double rate = 1.0;
    qint64 payId = 0;
    double matTotal = 0.0;
    double dis = 0.0;
    std::optional<double> disPct;
    double taxRate = 0.0;
    double taxTotal = 0.0;
    double total = 0.0;
    double lTotal = 0.0;
    qint64 przWithTax = 0;
    std::optional<QString> retGuid;
    qint64 deliveryId = 0;
    double totDelivery = 0.0;
    qint64 isDelete = 0;
    QString paidJson;
    // None means the main store.
    std::optional<qint64> wid;

    static InvoiceHead fromSale(const SaleInvoice& row);
    static InvoiceHead fromBay(const BayInvoice& row);
    // Every field in its column, IID only when set, UpdatedAt now; CreatedAt and IsPost not given.
    SaleInvoicesCompanion toSaleCompanion() const;
    BayInvoicesCompanion toBayCompanion() const;

    bool operator==(const InvoiceHead&) const = default;
};

} // namespace tavlo::db
