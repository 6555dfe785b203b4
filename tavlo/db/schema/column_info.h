#pragma once

#include <QString>

namespace tavlo::db {

// The four kinds of column; a date-time is an INTEGER of whole seconds since 1970 in the file.
enum class ColumnKind { Integer, Real, Text, DateTime };

enum class Nullability { NotNull, Null };

enum class DefaultKind { None, Constant, Now };

// Tokens of the column tables: no default, the insert time, no constraint.
inline constexpr const char* DefNone = nullptr;
inline constexpr const char DefNow[] = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
inline constexpr const char* NoConstraint = nullptr;
inline constexpr const char AutoIncrementKey[] = "PRIMARY KEY AUTOINCREMENT";

// One column as a table declaration writes it (static data).
struct ColumnDecl {
    const char* name;
    const char* member;
    ColumnKind kind;
    Nullability nullability;
    const char* defaultSql; // an SQL literal, DefNow or DefNone
    const char* constraint; // "UNIQUE", "REFERENCES ...", AutoIncrementKey or NoConstraint
    int since; // schema version that added the column
};

// The description of one column.
class ColumnInfo {
public:
    explicit ColumnInfo(const ColumnDecl& decl);

    // SQL name, exactly as the file spells it.
    const QString& name() const { return _name; }
    // Member name in the row and partial-row types.
    const QString& member() const { return _member; }
    ColumnKind kind() const { return _kind; }
    // INTEGER, REAL or TEXT (INTEGER for a date-time).
    QString sqlType() const;
    bool isNullable() const { return _nullable; }
    DefaultKind defaultKind() const { return _defaultKind; }
    bool hasDefault() const { return _defaultKind != DefaultKind::None; }
    // The default as it stands in the definition; empty without one.
    const QString& defaultSql() const { return _defaultSql; }
    // Empty without one.
    const QString& constraint() const { return _constraint; }
    bool isAutoIncrement() const { return _autoIncrement; }
    int since() const { return _since; }

    // "Name TYPE NOT NULL DEFAULT x CONSTRAINT", as CREATE TABLE and ALTER TABLE ... ADD COLUMN take it.
    QString definition() const;

private:
    QString _name;
    QString _member;
    ColumnKind _kind;
    bool _nullable;
    DefaultKind _defaultKind;
    QString _defaultSql;
    QString _constraint;
    bool _autoIncrement;
    int _since;
};

} // namespace tavlo::db
