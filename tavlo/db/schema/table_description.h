#pragma once

#include "tavlo/db/schema/column_info.h"
#include "tavlo/db/schema/row_support.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/db/sql_row.h"
#include "tavlo/db/sql_value.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db {

// A table as its declaration writes it (static data).
struct TableDecl {
    const char* sqlName;
    const char* declaration; // CList, Units ...: the table description is <declaration>Table
    const char* rowType;
    const char* schemaMember;
    int since;
    const ColumnDecl* columns;
    size_t columnCount;
    const char* primaryKey; // "Key" or "MID, WID" for a declared key; nullptr: the auto-increment column
    const char* uniqueKey; // "CDID, MID" or nullptr
};

// The immutable description of one table, made once per table.
class TableData {
public:
    explicit TableData(const TableDecl& decl);

    QString sqlName;
    QString declaration;
    QString rowType;
    QString companionType;
    QString schemaMember;
    int since;
    std::vector<ColumnInfo> columns;
    std::vector<int> primaryKey;
    std::vector<std::vector<int>> uniqueKeys;
    bool autoIncrementKey = false;
};

// The relational description of a table, optionally under an alias ("excluded" in upserts). The
// typed descriptions (CListTable ...) derive from it.
class TableDescription {
public:
    const QString& actualName() const { return _data->sqlName; }
    // The alias when there is one, else the table name: what qualifies the columns in statements.
    const QString& aliasedName() const { return _alias.isEmpty() ? _data->sqlName : _alias; }
    const QString& alias() const { return _alias; }

    const QString& declarationName() const { return _data->declaration; }
    const QString& rowTypeName() const { return _data->rowType; }
    const QString& companionTypeName() const { return _data->companionType; }
    // The schema object's member that holds the description (cList, units ...).
    const QString& schemaMember() const { return _data->schemaMember; }
    // Schema version that created the table.
    int since() const { return _data->since; }

    const std::vector<ColumnInfo>& columns() const { return _data->columns; }
    // The column of that exact SQL name, or null.
    const ColumnInfo* column(const QString& sqlName) const;
    int columnIndex(const QString& sqlName) const;
    // The primary key set; the auto-increment column alone for twenty tables.
    std::vector<const ColumnInfo*> primaryKey() const;
    QStringList primaryKeyNames() const;
    std::vector<std::vector<const ColumnInfo*>> uniqueKeys() const;
    bool hasAutoIncrementKey() const { return _data->autoIncrementKey; }

    // "aliasedName.Column".
    QString qualified(const ColumnInfo& column) const;

    // "CREATE TABLE IF NOT EXISTS name (definitions[, PRIMARY KEY (...)][, UNIQUE (...)]);"
    QString createStatement() const;
    // The definition that ALTER TABLE ... ADD COLUMN takes; empty for an unknown column.
    QString columnDefinition(const QString& sqlName) const;

    // Whether an insert must carry the column: no NULL, no default, and not the integer key.
    bool isRequiredOnInsert(int columnIndex) const;
    // The integrity check over a partial row's cells (column order); empty when it may be written.
    IntegrityFailures validateCells(const Cells& cells, bool isInserting) const;
    // Present cells under their SQL names, in column order; `rowid` last when given.
    ColumnMap columnMap(const Cells& cells, const std::optional<SqlValue>& rowid = std::nullopt) const;

    // The row reader's first half: each column's value under "prefix.Name" (exact name), converted to
    // the column's kind. Throws RowReadError for a value that does not convert or a NULL where the
    // column refuses one.
    std::vector<SqlValue> readCells(const SqlRow& row, const QString& tablePrefix = {}) const;

    bool operator==(const TableDescription& o) const { return _data == o._data && _alias == o._alias; }

protected:
    TableDescription(const TableData* data, QString alias);

private:
    const TableData* _data;
    QString _alias;
};

} // namespace tavlo::db
