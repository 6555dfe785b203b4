// Parsing and the value readers of ERP exchange files; the plan, which reads the database, is in
// olvane_import_plan.cpp.
#include "tavlo/services/olvane_import.h"

#include "tavlo/core/json_depth.h"
#include "tavlo/db/erp_import/erp_values.h"

#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/tavlo_file.h"

#include <cmath>
#include <string_view>

namespace tavlo {

namespace {

using Json = OlvaneImport::Json;

[[noreturn]] void importFail(QLatin1String message)
{
    throw KindedError(ErrorKind::format, QString(message));
}

bool isFourWhole(const Json& value)
{
    if (value.is_number_unsigned())
        return value.get<quint64>() == 4;
    if (value.is_number_integer())
        return value.get<qint64>() == 4;
    // A real is cut to its whole part; compared as a real, so that 1e300 cannot overflow a cast.
    return std::trunc(value.get<double>()) == 4.0;
}

} // namespace

Json OlvaneImport::parse(const QByteArray& bytes, const ExchangeLimits& limits)
{
    const QByteArray utf8 = TavloFile::unpackUtf8(bytes, limits);
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    switch (jsonShape(text, limits.jsonDepth, limits.jsonValues)) {
    case JsonShape::tooDeep:
        importFail(TavloFile::notTavloFile);
    case JsonShape::tooMany:
        importFail(TavloFile::tooLarge);
    case JsonShape::fits:
        break;
    }
    Json data = Json::parse(text, nullptr, false);
    if (data.is_discarded())
        importFail(TavloFile::notTavloFile);
    if (!data.is_object())
        importFail(notOlvane);

    // Values of the wrong type are refused like any other unreadable value, never passed on as a
    // type error: an "app" that is no text names no known program.
    const auto app = data.find("app");
    const std::string appText
        = app != data.end() && app->is_string() ? app->get<std::string>() : std::string();
    if (appText == "tavlo")
        importFail(ownExport);
    if (appText != "olvane")
        importFail(notOlvane);
    const auto schema = data.find("schemaVersion");
    if (schema == data.end() || !schema->is_number() || !isFourWhole(*schema))
        importFail(version);
    const auto link = data.find("link");
    if (link == data.end() || !OlvaneLink::fromJson(*link))
        importFail(notOlvane);
    return data;
}

QString OlvaneImport::realText(double value)
{
    return db::erp_import::realText(value);
}

QString OlvaneImport::textForm(const Json& value)
{
    return db::erp_import::textForm(value);
}

QString OlvaneImport::s0(const Json* value)
{
    return db::erp_import::valueText(value);
}

QString OlvaneImport::s0(const Json& row, const char* key)
{
    return db::erp_import::valueText(row, key);
}

double OlvaneImport::_d(const Json& row, const char* key)
{
    return db::erp_import::valueReal(row, key);
}

qint64 OlvaneImport::_i(const Json& row, const char* key)
{
    return db::erp_import::valueWhole(row, key);
}

std::vector<const Json*> OlvaneImport::rows(const Json& file, const char* key)
{
    return db::erp_import::rowsOf(file, key);
}

bool OlvaneImport::_eq(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

} // namespace tavlo
