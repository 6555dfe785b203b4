/*
 * Declares the parked carts, each kept whole as text in one column instead of as line rows. IType
 * and Json have no default, so an insert must give both; Label falls back to empty text and
 * CreatedAt to the insert time. There are no audit columns and no GUID, so HID is the row's only
 * key.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblTavloHeld: parked carts, as JSON text.
#define TAVLO_HELDINVOICES_COLUMNS(X)                                                                        \
    X(hid, "HID", Integer, NotNull, DefNone, AutoIncrementKey, 3)                                            \
    X(iType, "IType", Integer, NotNull, DefNone, NoConstraint, 3)                                            \
    X(label, "Label", Text, NotNull, "''", NoConstraint, 3)                                                  \
    X(json, "Json", Text, NotNull, DefNone, NoConstraint, 3)                                                 \
    X(createdAt, "CreatedAt", DateTime, NotNull, DefNow, NoConstraint, 3)
#define TAVLO_HELDINVOICES_TABLE(T)                                                                          \
    T(HeldInvoices, HeldInvoice, "tblTavloHeld", "heldInvoices", 3, nullptr, nullptr,                        \
        TAVLO_HELDINVOICES_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_HELDINVOICES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
