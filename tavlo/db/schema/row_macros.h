/*
 * Turns one column list into two structs: a full row with plain values, and a partial row whose
 * members may also be absent. TAVLO_ROW_DECLARE hands the list a field macro for each struct, so
 * both have their members in list order. Methods such as toJson and cells are only declared here
 * and need the table's .cpp for their bodies. That is why the forward header of the JSON library
 * is enough, while code that calls toJson must include the full one.
 */
#pragma once

// The row and partial-row half of a table declaration: what callers of the database hold. A table
// header holds its column list once, as an X-macro:
//
//   #define TAVLO_CLIST_COLUMNS(X) X(member, "SqlName", Kind, Nullability, default, constraint, since) ...
//
// and one table macro that names everything else. Its row header (<table>_row.h) expands the macro
// with TAVLO_ROW_DECLARE; its table header (<table>_table.h, inside tavlo/db only) with
// TAVLO_TABLE_DECLARE, and its .cpp with TAVLO_TABLE_DEFINE (table_macros.h).

#include "tavlo/db/schema/column_info.h"
#include "tavlo/db/schema/field.h"
#include "tavlo/db/schema/row_support.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <cstddef>
#include <optional>

// CreatedAt, UpdatedAt and IsDelete, shared by fifteen tables.
#define TAVLO_AUDIT_COLUMNS(X, since)                                                                        \
    X(createdAt, "CreatedAt", DateTime, NotNull, DefNow, NoConstraint, since)                                \
    X(updatedAt, "UpdatedAt", DateTime, NotNull, DefNow, NoConstraint, since)                                \
    X(isDelete, "IsDelete", Integer, NotNull, "0", NoConstraint, since)

#define TAVLO_NO_ROWID
// Goes into the partial row only, after its columns. rowidCellOf and addRowidText look for a
// member of exactly this name with a requires test, so renaming it would still compile but drop
// the rowid without notice.
#define TAVLO_ROWID ::tavlo::db::Field<qint64> rowid {};
#define TAVLO_NO_COPY

// Uses only the member, the kind and the nullability. An Integer column marked Null becomes
// std::optional<qint64> and starts as nullopt; marked NotNull it becomes qint64 and starts at 0,
// whatever its SQL default.
#define TAVLO_ROW_FIELD(m, n, k, nl, d, c, s)                                                                \
    ::tavlo::db::RowFieldT<::tavlo::db::ColumnKind::k, ::tavlo::db::Nullability::nl> m {};
// Leaves nullability out, since a Field can itself be NULL: nullable and required Integer columns
// both become Field<qint64>. The type therefore does not stop a NULL in a NotNull column.
#define TAVLO_COMPANION_FIELD(m, n, k, nl, d, c, s)                                                          \
    ::tavlo::db::Field<::tavlo::db::KindValueT<::tavlo::db::ColumnKind::k>> m {};

// copyWith over the members a list names: each given member replaces the source's.
//   #define TAVLO_CLIST_COPY(Y) Y(updatedAt) Y(guid)
//   row.copyWith({ .guid = newGuid() })
#define TAVLO_COPY_MEMBER(m) std::optional<decltype(Self::m)> m {};
// Tests whether the change was given, not what it holds. A member left out of Changes is nullopt
// and keeps the source's value, but a given Field that is absent or NULL replaces it, so a copy
// can also clear a member.
#define TAVLO_COPY_APPLY(m)                                                                                  \
    if (changes.m)                                                                                           \
        copy.m = *changes.m;
// Has to expand after the columns and the Self alias, because decltype(Self::m) can only see
// members declared before it. The source is const and stays as it was; both overloads return a new
// object.
#define TAVLO_COPY_WITH(LIST)                                                                                \
    struct Changes {                                                                                         \
        LIST(TAVLO_COPY_MEMBER)                                                                              \
    };                                                                                                       \
    Self copyWith() const                                                                                    \
    {                                                                                                        \
        return *this;                                                                                        \
    }                                                                                                        \
    Self copyWith(const Changes& changes) const                                                              \
    {                                                                                                        \
        Self copy = *this;                                                                                   \
        LIST(TAVLO_COPY_APPLY)                                                                               \
        return copy;                                                                                         \
    }

// The ten arguments are positional and shared with the other table macros, so their order must
// stay the same in all of them; those unused here serve the table side. Row equality compares
// member by member, with doubles exact and date-times by moment, and hashValue must give equal
// rows equal hashes. The free qHash lets a row be a key in QHash or QSet; the partial row has
// none. EXTRA comes last because copyWith needs the members above it.
#define TAVLO_ROW_DECLARE(Decl, RowT, SQLNAME, MEMBER, SINCE, PK, UNIQUE, COLUMNS, ROWID, EXTRA)             \
    class Decl##Table;                                                                                       \
    struct RowT {                                                                                            \
        using Table = Decl##Table;                                                                           \
        COLUMNS(TAVLO_ROW_FIELD)                                                                             \
        bool operator==(const RowT&) const = default;                                                        \
        QString toString() const;                                                                            \
        size_t hashValue() const;                                                                            \
        nlohmann::ordered_json toJson() const;                                                               \
    };                                                                                                       \
    size_t qHash(const RowT& row, size_t seed = 0);                                                          \
    struct Decl##Companion {                                                                                 \
        using Self = Decl##Companion;                                                                        \
        using Table = Decl##Table;                                                                           \
        using Row = RowT;                                                                                    \
        COLUMNS(TAVLO_COMPANION_FIELD)                                                                       \
        ROWID                                                                                                \
        bool operator==(const Decl##Companion&) const = default;                                             \
        /* The members in column order: absent, NULL or a value. */                                          \
        ::tavlo::db::Cells cells() const;                                                                    \
        ::tavlo::db::ColumnMap columnMap() const;                                                            \
        QString toString() const;                                                                            \
        EXTRA                                                                                                \
    };
