// Parsing and the value readers of ERP exchange files; the plan, which reads the database, is in
// olvane_import_plan.cpp.
#include "tavlo/services/olvane_import.h"

#include "tavlo/core/json_depth.h"

#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/tavlo_file.h"

#include <charconv>
#include <cmath>
#include <limits>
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

// A finite real in the whole text, or none.
std::optional<double> parseReal(const QString& text)
{
    std::string utf8 = text.toStdString();
    std::string_view s = utf8;
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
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
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest digits that read back as the same real, as d.ddde±x.
    char buffer[64];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    const std::string_view s(buffer, size_t(end - buffer));
    const size_t e = s.find('e');
    const bool negative = s.front() == '-';
    std::string digits;
    for (const char c : s.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    const int exponent = std::stoi(std::string(s.substr(e + 1)));
    const double magnitude = std::fabs(value);
    std::string out = negative ? "-" : "";
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const int point = exponent + 1; // digits before the decimal point
        if (point <= 0) {
            out += "0.";
            out.append(size_t(-point), '0');
            out += digits;
        } else if (size_t(point) >= digits.size()) {
            out += digits;
            out.append(size_t(point) - digits.size(), '0');
            out += ".0";
        } else {
            out += digits.substr(0, size_t(point));
            out += '.';
            out += digits.substr(size_t(point));
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString OlvaneImport::textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::string: {
        const std::string& s = value.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
    case Json::value_t::binary:
        break;
    }
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString OlvaneImport::_s0(const Json* value)
{
    return value ? textForm(*value).trimmed() : QString();
}

QString OlvaneImport::_s0(const Json& row, const char* key)
{
    if (!row.is_object())
        return {};
    const auto it = row.find(key);
    return it == row.end() ? QString() : _s0(&*it);
}

double OlvaneImport::_d(const Json& row, const char* key)
{
    if (!row.is_object())
        return 0;
    const auto it = row.find(key);
    if (it == row.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    return parseReal(_s0(&*it)).value_or(0);
}

qint64 OlvaneImport::_i(const Json& row, const char* key)
{
    const double d = std::round(_d(row, key));
    // 2^63 is the first real beyond the range; the reals below it convert exactly.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

std::vector<const Json*> OlvaneImport::_rows(const Json& file, const char* key)
{
    std::vector<const Json*> rows;
    if (!file.is_object())
        return rows;
    const auto it = file.find(key);
    if (it == file.end() || !it->is_array())
        return rows;
    rows.reserve(it->size());
    for (const Json& element : *it) {
        if (element.is_object())
            rows.push_back(&element);
    }
    return rows;
}

bool OlvaneImport::_eq(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

} // namespace tavlo
