/*
 * Declares the currency table once, as a macro list from which the row type here and the table
 * description elsewhere are both expanded. Each X entry gives member, SQL name, kind, nullability,
 * default, constraint and the schema version that added the column. A row inserted with the
 * defaults has rate 1.0 and is not the main currency.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblCList: the currencies; one main currency, the others with their rate against it.
#define TAVLO_CLIST_COLUMNS(X)                                                                               \
    TAVLO_AUDIT_COLUMNS(X, 3)                                                                                \
    X(cid, "CID", Integer, NotNull, DefNone, AutoIncrementKey, 3)                                            \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 3)                                                     \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 3)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 3)                                                      \
    X(code, "Code", Text, NotNull, "''", NoConstraint, 3)                                                    \
    X(price, "Price", Real, NotNull, "1.0", NoConstraint, 3)                                                 \
    X(isMain, "IsMain", Integer, NotNull, "0", NoConstraint, 3)                                              \
    X(subCnt, "SubCnt", Integer, NotNull, "2", NoConstraint, 3)
// Entries are member names, not SQL names. updatedAt and isDelete are not spelled in the list
// above; they have to come from the audit columns.
#define TAVLO_CLIST_COPY(Y) Y(updatedAt) Y(isDelete) Y(guid) Y(price) Y(isMain)
#define TAVLO_CLIST_TABLE(T)                                                                                 \
    T(CList, Currency, "tblCList", "cList", 3, nullptr, nullptr, TAVLO_CLIST_COLUMNS, TAVLO_NO_ROWID,        \
        TAVLO_COPY_WITH(TAVLO_CLIST_COPY))

TAVLO_CLIST_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
