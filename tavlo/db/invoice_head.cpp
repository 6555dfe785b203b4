/*
 * Carries an invoice head between the rows of two tables and one common struct. fromSale and
 * fromBay read through headFrom, toSaleCompanion and toBayCompanion write through companionOf, and
 * both templates need the two tables to name these columns alike. A field added to InvoiceHead
 * must be added to both templates by hand, or its value is dropped without a compile error.
 */
#include "tavlo/db/invoice_head.h"

#include "tavlo/db/posting_errors.h"

namespace tavlo::db {

DeletedDocumentError::DeletedDocumentError(const QString& guid)
    : AppError(QStringLiteral("document %1 is deleted and cannot be saved again").arg(guid))
    , _guid(guid)
{
}

// iNum and iType are both qint64, so a call that swaps them still compiles.
InvoiceHead::InvoiceHead(QString guid, QDateTime iDate, qint64 iNum, qint64 iType)
    : guid(std::move(guid))
    , iType(iType)
    , iNum(iNum)
    , iDate(std::move(iDate))
{
}

namespace {

// The row's UpdatedAt is not kept: a head that is read and turned back into a companion gets a new
// one.
template <typename Row> InvoiceHead headFrom(const Row& r)
{
    InvoiceHead h(r.guid, r.iDate, r.iNum, r.iType);
    h.iid = r.iid;
    h.howBill = r.howBill;
    h.csId = r.csId;
    h.iDoc = r.iDoc;
    h.cid = r.cid;
    h.rate = r.rate;
    h.payId = r.payId;
    h.matTotal = r.matTotal;
    h.dis = r.dis;
    h.disPct = r.disPct;
    h.taxRate = r.taxRate;
    h.taxTotal = r.taxTotal;
    h.total = r.total;
    h.lTotal = r.lTotal;
    h.przWithTax = r.przWithTax;
    h.retGuid = r.retGuid;
    h.deliveryId = r.deliveryId;
    h.totDelivery = r.totDelivery;
    h.isDelete = r.isDelete;
    h.paidJson = r.paidJson;
    h.wid = r.wid;
    return h;
}

template <typename Companion> Companion companionOf(const InvoiceHead& h)
{
    Companion c;
    // A head without an iid leaves the companion's own iid as it was made, so no row id is claimed
    // for it.
    if (h.iid)
        c.iid = *h.iid;
    c.guid = h.guid;
    c.iType = h.iType;
    c.iNum = h.iNum;
    c.iDate = h.iDate;
    c.howBill = h.howBill;
    c.csId = h.csId;
    c.iDoc = h.iDoc;
    c.cid = h.cid;
    c.rate = h.rate;
    c.payId = h.payId;
    c.matTotal = h.matTotal;
    c.dis = h.dis;
    c.disPct = h.disPct;
    c.taxRate = h.taxRate;
    c.taxTotal = h.taxTotal;
    c.total = h.total;
    c.lTotal = h.lTotal;
    c.przWithTax = h.przWithTax;
    c.retGuid = h.retGuid;
    c.deliveryId = h.deliveryId;
    c.totDelivery = h.totDelivery;
    c.isDelete = h.isDelete;
    c.paidJson = h.paidJson;
    c.wid = h.wid;
    // Taken at the conversion, in local time, so two companions made from the same head can differ
    // here.
    c.updatedAt = QDateTime::currentDateTime();
    return c;
}

} // namespace

InvoiceHead InvoiceHead::fromSale(const SaleInvoice& row)
{
    return headFrom(row);
}
InvoiceHead InvoiceHead::fromBay(const BayInvoice& row)
{
    return headFrom(row);
}
SaleInvoicesCompanion InvoiceHead::toSaleCompanion() const
{
    return companionOf<SaleInvoicesCompanion>(*this);
}
BayInvoicesCompanion InvoiceHead::toBayCompanion() const
{
    return companionOf<BayInvoicesCompanion>(*this);
}

} // namespace tavlo::db
