/*
 * Turns a table's static declaration into column objects and key positions, and derives from them
 * the SQL text, the insert checks and the conversion of result rows. TableData resolves key names
 * to column indexes once; TableDescription holds just a pointer to it and an alias, so all aliases
 * of a table share one TableData, which must outlive them. Cells are matched to columns by
 * position, so the checks and the reader depend on the declaration's order.
 */
#include "tavlo/db/schema/table_description.h"

#include <cmath>

namespace tavlo::db {

namespace {

const QString kNotNullable = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
const QString kRequired = QStringLiteral("This value was required, but isn't present");

// The result follows the order of the list, not of the table: with WID at 0 and MID at 1, "MID,
// WID" gives {1, 0}. Trimming removes the blank after the comma, without which " WID" would match
// no column.
std::vector<int> indexesOf(const std::vector<ColumnInfo>& columns, const char* list)
{
    std::vector<int> out;
    const QStringList names = QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[size_t(i)].name() == name)
                out.push_back(i);
        }
    }
    return out;
}

QString joinNames(const std::vector<ColumnInfo>& columns, const std::vector<int>& indexes)
{
    QStringList names;
    for (int i : indexes)
        names << columns[size_t(i)].name();
    return names.join(QStringLiteral(", "));
}

// Shortest text that reads back as the same double.
QString realText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

TableData::TableData(const TableDecl& decl)
    : sqlName(QString::fromUtf8(decl.sqlName))
    , declaration(QString::fromUtf8(decl.declaration))
    , rowType(QString::fromUtf8(decl.rowType))
    , companionType(declaration + QStringLiteral("Companion"))
    , schemaMember(QString::fromUtf8(decl.schemaMember))
    , since(decl.since)
{
    columns.reserve(decl.columnCount);
    for (size_t i = 0; i < decl.columnCount; ++i)
        columns.emplace_back(decl.columns[i]);
    if (decl.primaryKey) {
        primaryKey = indexesOf(columns, decl.primaryKey);
    } else {
        // With no declared key the auto-increment column is the key. The flag keeps
        // createStatement from adding a PRIMARY KEY clause, since SQLite accepts AUTOINCREMENT
        // only on a column that already declares itself the primary key, and a table can have just
        // one.
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[size_t(i)].isAutoIncrement()) {
                primaryKey.push_back(i);
                autoIncrementKey = true;
            }
        }
    }
    // Holds the one table-level key a declaration can name; a single unique column states it in
    // its own constraint instead.
    if (decl.uniqueKey)
        uniqueKeys.push_back(indexesOf(columns, decl.uniqueKey));
}

TableDescription::TableDescription(const TableData* data, QString alias)
    : _data(data)
    , _alias(std::move(alias))
{
}

// The pointer leads into the shared TableData, so it stays valid after this description or alias
// is gone.
const ColumnInfo* TableDescription::column(const QString& sqlName) const
{
    const int i = columnIndex(sqlName);
    return i < 0 ? nullptr : &_data->columns[size_t(i)];
}

// The comparison is case-sensitive, although SQLite ignores case in column names: "wid" gives -1
// where "WID" is declared.
int TableDescription::columnIndex(const QString& sqlName) const
{
    for (int i = 0; i < int(_data->columns.size()); ++i) {
        if (_data->columns[size_t(i)].name() == sqlName)
            return i;
    }
    return -1;
}

std::vector<const ColumnInfo*> TableDescription::primaryKey() const
{
    std::vector<const ColumnInfo*> out;
    for (int i : _data->primaryKey)
        out.push_back(&_data->columns[size_t(i)]);
    return out;
}

QStringList TableDescription::primaryKeyNames() const
{
    QStringList out;
    for (int i : _data->primaryKey)
        out << _data->columns[size_t(i)].name();
    return out;
}

std::vector<std::vector<const ColumnInfo*>> TableDescription::uniqueKeys() const
{
    std::vector<std::vector<const ColumnInfo*>> out;
    for (const auto& key : _data->uniqueKeys) {
        std::vector<const ColumnInfo*> cols;
        for (int i : key)
            cols.push_back(&_data->columns[size_t(i)]);
        out.push_back(std::move(cols));
    }
    return out;
}

QString TableDescription::qualified(const ColumnInfo& column) const
{
    return aliasedName() + QLatin1Char('.') + column.name();
}

// Uses the table's own name even when called on an alias. Table-level keys must follow all column
// definitions, as SQLite's grammar demands.
QString TableDescription::createStatement() const
{
    QStringList definitions;
    for (const ColumnInfo& c : _data->columns)
        definitions << c.definition();
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + _data->sqlName + QStringLiteral(" (")
        + definitions.join(QStringLiteral(", "));
    if (!_data->autoIncrementKey)
        sql += QStringLiteral(", PRIMARY KEY (") + joinNames(_data->columns, _data->primaryKey)
            + QLatin1Char(')');
    for (const auto& key : _data->uniqueKeys)
        sql += QStringLiteral(", UNIQUE (") + joinNames(_data->columns, key) + QLatin1Char(')');
    return sql + QStringLiteral(");");
}

QString TableDescription::columnDefinition(const QString& sqlName) const
{
    const ColumnInfo* c = column(sqlName);
    return c ? c->definition() : QString();
}

// The index is not range-checked; callers pass a valid column position.
bool TableDescription::isRequiredOnInsert(int columnIndex) const
{
    const ColumnInfo& c = _data->columns[size_t(columnIndex)];
    if (c.isNullable() || c.hasDefault() || c.isAutoIncrement())
        return false;
    // A single INTEGER column that is the whole key: SQLite can assign it.
    const bool integerKey = _data->primaryKey.size() == 1 && _data->primaryKey.front() == columnIndex
        && c.kind() == ColumnKind::Integer;
    return !integerKey;
}

// Collects every failure instead of stopping at the first. An explicit NULL fails even where the
// column has a default, because SQLite applies defaults only to columns left out. For a settlement
// insert, a missing sDoc passes through its default '', while a missing sNum is reported; in an
// update both may be absent.
IntegrityFailures TableDescription::validateCells(const Cells& cells, bool isInserting) const
{
    IntegrityFailures failures;
    for (int i = 0; i < int(_data->columns.size()); ++i) {
        const ColumnInfo& c = _data->columns[size_t(i)];
        // A cell list shorter than the table counts as absent cells at its end.
        const std::optional<SqlValue>& cell = size_t(i) < cells.size() ? cells[size_t(i)] : std::nullopt;
        if (cell) {
            if (cell->isNull() && !c.isNullable())
                failures.push_back({ c.member(), kNotNullable });
        } else if (isInserting && isRequiredOnInsert(i)) {
            failures.push_back({ c.member(), kRequired });
        }
    }
    return failures;
}

ColumnMap TableDescription::columnMap(const Cells& cells, const std::optional<SqlValue>& rowid) const
{
    ColumnMap map;
    for (size_t i = 0; i < _data->columns.size() && i < cells.size(); ++i) {
        if (cells[i])
            map.emplace_back(_data->columns[i].name(), *cells[i]);
    }
    if (rowid)
        map.emplace_back(QStringLiteral("rowid"), *rowid);
    return map;
}

std::vector<SqlValue> TableDescription::readCells(const SqlRow& row, const QString& tablePrefix) const
{
    const QString prefix = tablePrefix.isEmpty() ? QString() : tablePrefix + QLatin1Char('.');
    std::vector<SqlValue> out;
    out.reserve(_data->columns.size());
    // A SELECT * gives the columns in their order: while every place so far held its own column,
    // the next place is looked at first. Those places hold other, distinct names, so the place
    // found is the first with the name, as the search by name would find it.
    bool inOrder = true;
    int place = 0;
    for (const ColumnInfo& c : _data->columns) {
        const QString key = prefix + c.name();
        // Once one place differs, the rest are searched by name: for columns A, B, C and a result
        // A, C, B, only A is taken by place.
        inOrder = inOrder && place < row.size() && row.nameAt(place) == key;
        const SqlValue raw = inOrder ? row.at(place) : row.value(key);
        ++place;
        auto fail = [&](const QString& reason) { throw RowReadError(_data->sqlName, key, reason); };
        if (raw.isNull()) {
            if (!c.isNullable())
                fail(QStringLiteral("is NULL or missing but allows no NULL"));
            // The NULL keeps its place, so that later values still line up with their columns.
            out.emplace_back();
            continue;
        }
        // SQLite may hand back a storage class other than the declared one, hence the conversion
        // by kind: for an Integer column 3.0 becomes 3, while 3.5 and the text '3x' throw.
        switch (c.kind()) {
        case ColumnKind::Integer:
        case ColumnKind::DateTime:
            if (raw.isInteger()) {
                out.push_back(raw);
            } else if (raw.isReal()) {
                const std::optional<qint64> whole = wholeNumberOf(raw.toReal());
                if (!whole)
                    fail(QStringLiteral("holds %1, which is no whole number").arg(realText(raw.toReal())));
                out.emplace_back(*whole);
            } else {
                bool ok = false;
                const qint64 v = raw.toText().toLongLong(&ok);
                if (!ok)
                    fail(QStringLiteral("holds the text '%1', which is no whole number").arg(raw.toText()));
                out.emplace_back(v);
            }
            break;
        case ColumnKind::Real:
            if (raw.isText())
                fail(QStringLiteral("holds the text '%1', which is no number").arg(raw.toText()));
            out.emplace_back(raw.toReal());
            break;
        case ColumnKind::Text:
            if (raw.isReal())
                out.emplace_back(realText(raw.toReal()));
            else
                out.emplace_back(raw.toText());
            break;
        }
    }
    return out;
}

} // namespace tavlo::db
