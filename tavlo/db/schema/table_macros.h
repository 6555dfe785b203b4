/*
 * Generates, for one table, the typed description and the member functions of its row and
 * companion from a single column list. Reading goes from a SqlRow through readCells to a vector of
 * values, which the field macro assigns to the row's members one after another. Writing goes from
 * a companion through cells() to the integrity check or to a map of SQL names and values. All
 * steps walk the same list, so position i means the same column in each of them. The column array
 * feeds data(), on which instance() and every alias rest.
 */
#pragma once

// The table half of a table declaration: the typed description, its reader and integrity check
// (TAVLO_TABLE_DECLARE) and the definitions of both halves (TAVLO_TABLE_DEFINE). The row half is in
// row_macros.h.

#include "tavlo/db/schema/row_macros.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/db/schema/table_description.h"
#include "tavlo/db/sql_row.h"

#include <QString>

#include <iterator>

// The per-column pieces of the table half.
#define TAVLO_COL_DECL(m, n, k, nl, d, c, s)                                                                 \
    ::tavlo::db::ColumnDecl { n, #m, ::tavlo::db::ColumnKind::k, ::tavlo::db::Nullability::nl, d, c, s },
// Relies on the locals r, v and i of read(). Each expansion is a statement of its own, so i rises
// in list order: columns A, B, C become r.A from v[0], r.B from v[1] and r.C from v[2]. There is
// no bounds check here, because readCells returns exactly one value for each column or throws.
// decltype picks the conversion for the member's own type, so a member's type can change without
// touching the reader.
#define TAVLO_READ_FIELD(m, n, k, nl, d, c, s) r.m = ::tavlo::db::fromCell<decltype(r.m)>(v[i++]);
// Serves both toString() bodies, where m resolves to the member of the row or of the companion.
// The label is the C++ member name, so the text shows wNo and not WNo.
#define TAVLO_TEXT_FIELD(m, n, k, nl, d, c, s) b.add(#m, m);
// Folds each member into the local h in column order. The fixed seed 0 makes hashValue() depend on
// the row's contents alone; the seed of a container enters later, in qHash, by XOR. As every
// column takes part, a row used as a hash key must not be changed while it is stored.
#define TAVLO_HASH_FIELD(m, n, k, nl, d, c, s) ::tavlo::db::hashCombine(h, ::tavlo::db::hashOf(m, 0));
// The key is the member name, so renaming a member in a column list also renames its key in the
// JSON. The ordered JSON type keeps the keys in column order, where the plain nlohmann type would
// sort them.
#define TAVLO_JSON_FIELD(m, n, k, nl, d, c, s) j[#m] = ::tavlo::db::jsonOf(m);
// Pushes one entry for every column, also for a member that carries no value. Skipping absent
// members would shift the later cells, and validateCells and columnMap would then match them to
// the wrong columns, since they go by position.
#define TAVLO_CELL_FIELD(m, n, k, nl, d, c, s) out.push_back(::tavlo::db::cellOf(m));
// Ignores its arguments and leaves a +1 for each column, so that a list of three columns makes the
// constant expression 0 +1 +1 +1. This gives columnCount at compile time, without needing the
// column array, which exists only in the .cpp file.
#define TAVLO_COUNT_FIELD(m, n, k, nl, d, c, s) +1

// The row type and the companion must be declared before this expands, which is why each table
// header includes its row header first. The constructor is private: a description comes from
// instance() or createAlias(), or as a copy of one, and so always points to the table's single
// TableData. That makes the inherited comparison by data pointer and alias meaningful: two aliases
// "s" of one table are equal, while "s" and the unaliased description differ. The expansion ends
// with its own semicolon, so its uses have none.
#define TAVLO_TABLE_DECLARE(Decl, RowT, SQLNAME, MEMBER, SINCE, PK, UNIQUE, COLUMNS, ROWID, EXTRA)           \
    class Decl##Table : public ::tavlo::db::TableDescription {                                               \
    public:                                                                                                  \
        using Row = RowT;                                                                                    \
        using Companion = Decl##Companion;                                                                   \
        static constexpr int columnCount = 0 COLUMNS(TAVLO_COUNT_FIELD);                                     \
        /* The description without alias, made once. */                                                      \
        static const Decl##Table& instance();                                                                \
        Decl##Table createAlias(const QString& alias) const;                                                 \
        /* Throws RowReadError; a prefix reads the columns as "prefix.Name". */                              \
        Row read(const ::tavlo::db::SqlRow& row, const QString& tablePrefix = {}) const;                     \
        ::tavlo::db::IntegrityFailures validateIntegrity(const Companion& row, bool isInserting) const;      \
                                                                                                             \
    private:                                                                                                 \
        Decl##Table(const ::tavlo::db::TableData* data, QString alias);                                      \
        static const ::tavlo::db::TableData& data();                                                         \
    };

// Expand it once per table, in one .cpp file and inside tavlo::db: the functions are not inline,
// so a second expansion would break the link. data() and instance() hold function-local statics,
// built on first call and in a thread-safe way, so a description can be used during static
// initialisation in other files. The names come from two arguments: for Stocks and Store it
// defines StocksTable and StocksCompanion functions, but Store::read's counterpart stays on the
// table, as StocksTable::read returning a Store. The companion's columnMap() goes through the
// unaliased instance, as its names carry no prefix.
#define TAVLO_TABLE_DEFINE(Decl, RowT, SQLNAME, MEMBER, SINCE, PK, UNIQUE, COLUMNS, ROWID, EXTRA)            \
    namespace {                                                                                              \
    constexpr ::tavlo::db::ColumnDecl k##Decl##Columns[] = { COLUMNS(TAVLO_COL_DECL) };                      \
    }                                                                                                        \
    const ::tavlo::db::TableData& Decl##Table::data()                                                        \
    {                                                                                                        \
        static const ::tavlo::db::TableData d(::tavlo::db::TableDecl { SQLNAME, #Decl, #RowT, MEMBER, SINCE, \
            k##Decl##Columns, std::size(k##Decl##Columns), PK, UNIQUE });                                    \
        return d;                                                                                            \
    }                                                                                                        \
    Decl##Table::Decl##Table(const ::tavlo::db::TableData* data, QString alias)                              \
        : ::tavlo::db::TableDescription(data, std::move(alias))                                              \
    {                                                                                                        \
    }                                                                                                        \
    const Decl##Table& Decl##Table::instance()                                                               \
    {                                                                                                        \
        static const Decl##Table table(&data(), QString());                                                  \
        return table;                                                                                        \
    }                                                                                                        \
    Decl##Table Decl##Table::createAlias(const QString& alias) const                                         \
    {                                                                                                        \
        return Decl##Table(&data(), alias);                                                                  \
    }                                                                                                        \
    RowT Decl##Table::read(const ::tavlo::db::SqlRow& row, const QString& tablePrefix) const                 \
    {                                                                                                        \
        const std::vector<::tavlo::db::SqlValue> v = readCells(row, tablePrefix);                            \
        RowT r;                                                                                              \
        size_t i = 0;                                                                                        \
        COLUMNS(TAVLO_READ_FIELD)                                                                            \
        return r;                                                                                            \
    }                                                                                                        \
    ::tavlo::db::IntegrityFailures Decl##Table::validateIntegrity(const Companion& row, bool isInserting)    \
        const                                                                                                \
    {                                                                                                        \
        return validateCells(row.cells(), isInserting);                                                      \
    }                                                                                                        \
    QString RowT::toString() const                                                                           \
    {                                                                                                        \
        ::tavlo::db::RowTextBuilder b(#RowT);                                                                \
        COLUMNS(TAVLO_TEXT_FIELD)                                                                            \
        return b.finish();                                                                                   \
    }                                                                                                        \
    size_t RowT::hashValue() const                                                                           \
    {                                                                                                        \
        size_t h = 0;                                                                                        \
        COLUMNS(TAVLO_HASH_FIELD)                                                                            \
        return h;                                                                                            \
    }                                                                                                        \
    nlohmann::ordered_json RowT::toJson() const                                                              \
    {                                                                                                        \
        nlohmann::ordered_json j = nlohmann::ordered_json::object();                                         \
        COLUMNS(TAVLO_JSON_FIELD)                                                                            \
        return j;                                                                                            \
    }                                                                                                        \
    size_t qHash(const RowT& row, size_t seed)                                                               \
    {                                                                                                        \
        return row.hashValue() ^ seed;                                                                       \
    }                                                                                                        \
    ::tavlo::db::Cells Decl##Companion::cells() const                                                        \
    {                                                                                                        \
        ::tavlo::db::Cells out;                                                                              \
        out.reserve(Decl##Table::columnCount);                                                               \
        COLUMNS(TAVLO_CELL_FIELD)                                                                            \
        return out;                                                                                          \
    }                                                                                                        \
    ::tavlo::db::ColumnMap Decl##Companion::columnMap() const                                                \
    {                                                                                                        \
        return Decl##Table::instance().columnMap(cells(), ::tavlo::db::rowidCellOf(*this));                  \
    }                                                                                                        \
    QString Decl##Companion::toString() const                                                                \
    {                                                                                                        \
        ::tavlo::db::RowTextBuilder b(#Decl "Companion");                                                    \
        COLUMNS(TAVLO_TEXT_FIELD)                                                                            \
        ::tavlo::db::addRowidText(b, *this);                                                                 \
        return b.finish();                                                                                   \
    }
