/*
 * Turns the static column declarations into owned strings and writes them back as SQL column
 * definitions. The constructor settles the default's kind once, and definition() relies on that
 * kind rather than on the default's text.
 */
#include "tavlo/db/schema/column_info.h"

#include <cstring>

namespace tavlo::db {

// The null test must come before strcmp, which may not be given a null pointer. DefNow and
// AutoIncrementKey are recognized by their whole text, so a constraint with anything added to the
// key text no longer counts as auto-increment.
ColumnInfo::ColumnInfo(const ColumnDecl& decl)
    : _name(QString::fromUtf8(decl.name))
    , _member(QString::fromUtf8(decl.member))
    , _kind(decl.kind)
    , _nullable(decl.nullability == Nullability::Null)
    , _defaultKind(!decl.defaultSql                       ? DefaultKind::None
              : std::strcmp(decl.defaultSql, DefNow) == 0 ? DefaultKind::Now
                                                          : DefaultKind::Constant)
    , _defaultSql(decl.defaultSql ? QString::fromUtf8(decl.defaultSql) : QString())
    , _constraint(decl.constraint ? QString::fromUtf8(decl.constraint) : QString())
    , _autoIncrement(decl.constraint && std::strcmp(decl.constraint, AutoIncrementKey) == 0)
    , _since(decl.since)
{
}

QString ColumnInfo::sqlType() const
{
    switch (_kind) {
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

// For example, Price of tblCList gives "Price REAL NOT NULL DEFAULT 1.0".
QString ColumnInfo::definition() const
{
    QString text = _name + QLatin1Char(' ') + sqlType();
    text += _nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (hasDefault())
        text += QStringLiteral(" DEFAULT ") + _defaultSql;
    if (!_constraint.isEmpty())
        text += QLatin1Char(' ') + _constraint;
    return text;
}

} // namespace tavlo::db
