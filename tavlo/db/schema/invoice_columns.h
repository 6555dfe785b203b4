/*
 * Gives the invoice tables one shared column list, so a change here reaches the sale and purchase
 * heads alike. Keys are per table: a sale and a purchase may both have IID 5, and the UNIQUE on
 * Guid does not reach across tables. Guid, IType, INum and IDate have no default and must be given
 * on insert; IDate does not fall back to the current time. CSid, DisPct, Ret_Guid and Wid may be
 * NULL, while CID, PayID and DeliveryID use 0 when nothing is given.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

// InvoiceColumns: the 25 columns the sale and purchase invoice tables share, before their audit
// columns.
#define TAVLO_INVOICE_COLUMNS(X)                                                                             \
    X(iid, "IID", Integer, NotNull, DefNone, AutoIncrementKey, 1)                                            \
    X(guid, "Guid", Text, NotNull, DefNone, "UNIQUE", 1)                                                     \
    X(iType, "IType", Integer, NotNull, DefNone, NoConstraint, 1)                                            \
    X(iNum, "INum", Integer, NotNull, DefNone, NoConstraint, 1)                                              \
    X(iDate, "IDate", DateTime, NotNull, DefNone, NoConstraint, 1)                                           \
    X(howBill, "HowBill", Integer, NotNull, "1", NoConstraint, 1)                                            \
    X(csId, "CSid", Integer, Null, DefNone, NoConstraint, 1)                                                 \
    X(iDoc, "IDoc", Text, NotNull, "''", NoConstraint, 1)                                                    \
    X(cid, "CID", Integer, NotNull, "0", NoConstraint, 3)                                                    \
    X(rate, "Rate", Real, NotNull, "1.0", NoConstraint, 3)                                                   \
    X(payId, "PayID", Integer, NotNull, "0", NoConstraint, 3)                                                \
    X(matTotal, "MatTotal", Real, NotNull, "0.0", NoConstraint, 1)                                           \
    X(dis, "Dis", Real, NotNull, "0.0", NoConstraint, 1)                                                     \
    X(disPct, "DisPct", Real, Null, DefNone, NoConstraint, 10)                                               \
    X(taxRate, "TaxRate", Real, NotNull, "0.0", NoConstraint, 1)                                             \
    X(taxTotal, "TaxTotal", Real, NotNull, "0.0", NoConstraint, 1)                                           \
    X(total, "Total", Real, NotNull, "0.0", NoConstraint, 1)                                                 \
    X(lTotal, "LTotal", Real, NotNull, "0.0", NoConstraint, 3)                                               \
    X(przWithTax, "PrzWithTax", Integer, NotNull, "0", NoConstraint, 1)                                      \
    X(retGuid, "Ret_Guid", Text, Null, DefNone, NoConstraint, 1)                                             \
    X(deliveryId, "DeliveryID", Integer, NotNull, "0", NoConstraint, 4)                                      \
    X(totDelivery, "TotDelivery", Real, NotNull, "0.0", NoConstraint, 4)                                     \
    X(isPost, "IsPost", Integer, NotNull, "0", NoConstraint, 1)                                              \
    X(paidJson, "PaidJson", Text, NotNull, "''", NoConstraint, 8)                                            \
    X(wid, "Wid", Integer, Null, DefNone, NoConstraint, 11)

// Columns added after version 1 stand among the older ones, such as CID and Rate from version 3
// before MatTotal from version 1. ALTER TABLE appends at the end, so a file upgraded that way has
// another column order than a new one, and SQL should name its columns. The later columns are
// nullable or have a constant default, which SQLite needs to add them to a table with rows.
#define TAVLO_INVOICE_TABLE_COLUMNS(X)                                                                       \
    TAVLO_INVOICE_COLUMNS(X)                                                                                 \
    TAVLO_AUDIT_COLUMNS(X, 1)
