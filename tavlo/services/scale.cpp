/*
 * Reads scale barcodes, which pack an item code and a weight or price into one row of digits, by
 * patterns stored as a JSON list. Stored text is decoded into patterns, the first pattern that
 * fits turns a barcode into a scan, the scan's code finds the item, and its value gives quantity
 * and unit price. A second path repeats the parser's tests one by one to explain a failed scan, so
 * a test added to the parser needs its counterpart there.
 */
#include "tavlo/services/scale.h"

#include "tavlo/core/format.h"
#include "tavlo/core/json_depth.h"
#include "tavlo/core/ui_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"

#include <QStringView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace tavlo {

namespace {

using LabelJson = nlohmann::ordered_json;

// A pattern nests two deep in its list; anything far deeper is refused before the recursive parser.
constexpr int labelListMaxDepth = 32;

// Indexed by the number of decimals, 0 to 6; tryParse clamps to that range, so the two must change
// together.
constexpr double labelPowersOfTen[] = { 1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6 };

// The sentences for why a text fits no pattern.
constexpr UiText labelWhyNotDigits { u"The barcode has letters, spaces or marks",
    u"في الباركود أحرف أو فراغات أو رموز أخرى" };
constexpr UiText labelWhyNoPattern { u"No pattern is switched on", u"لا يوجد نمط مفعّل" };
constexpr UiText labelWhyLength { u"The barcode has {0} digits; patterns expect {1}",
    u"الباركود من {0} خانة، والأنماط تنتظر {1}" };
constexpr UiText labelWhyPrefix { u"No pattern starts with {0}", u"لا يوجد نمط يبدأ بـ {0}" };
constexpr UiText labelWhyLayout { u"The matching pattern has a layout problem",
    u"في النمط المطابق خطأ في المواضع" };

// False for a value of the wrong type; missing or null keeps `out`.
bool readLabelBool(const LabelJson& o, const char* key, bool& out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return true;
    if (!it->is_boolean())
        return false;
    out = it->get<bool>();
    return true;
}

bool readLabelText(const LabelJson& o, const char* key, QString& out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// Any number, cut toward zero; one that int cannot hold is refused rather than wrapped.
bool readLabelInt(const LabelJson& o, const char* key, int& out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return true;
    if (it->is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed. Each is
        // compared in its own type, since a huge unsigned value read as signed would wrap.
        if (it->is_number_unsigned()) {
            const auto u = it->get<std::uint64_t>();
            if (u > std::uint64_t(INT_MAX))
                return false;
            out = int(u);
            return true;
        }
        const auto s = it->get<std::int64_t>();
        if (s < INT_MIN || s > INT_MAX)
            return false;
        out = int(s);
        return true;
    }
    if (!it->is_number_float())
        return false;
    // 7.9 gives 7 and -7.9 gives -7. The range is tested while the value is still a double,
    // because casting one that int cannot hold is undefined.
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value) || value < double(INT_MIN) || value > double(INT_MAX))
        return false;
    out = int(value);
    return true;
}

bool labelAllDigits(QStringView text)
{
    // Only ASCII digits count, as labelWholeNumber subtracts '0' from each character; digits of
    // other scripts are refused. An empty text passes, so callers test for that first.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool labelLengthFits(const ScalePattern& p, qsizetype n)
{
    // A length of zero or less accepts any number of digits.
    return p.length <= 0 || p.length == n;
}

bool labelPrefixFits(const ScalePattern& p, QStringView text)
{
    const QStringView prefix = QStringView(p.prefix).trimmed();
    return prefix.isEmpty() || text.startsWith(prefix);
}

bool labelRangesFit(const ScalePattern& p, qsizetype n)
{
    // The ends are added in 64 bits, so large stored numbers cannot overflow int. Once this holds,
    // both ranges that tryParse cuts out lie inside the text.
    return p.codeLen >= 1 && p.valueLen >= 1 && p.codeStart >= 0 && p.valueStart >= 0
        && qint64(p.codeStart) + p.codeLen <= n && qint64(p.valueStart) + p.valueLen <= n;
}

// The digits as a whole number; none when it does not fit 64 bits.
std::optional<quint64> labelWholeNumber(QStringView digits)
{
    quint64 whole = 0;
    for (QChar c : digits) {
        const quint64 digit = quint64(c.unicode() - u'0');
        // Tested before multiplying, because an overflow could not be seen afterwards.
        // 18446744073709551615 still passes; with 6 as the last digit the limit is one lower and
        // the number is refused.
        if (whole > (ULLONG_MAX - digit) / 10)
            return std::nullopt;
        whole = whole * 10 + digit;
    }
    return whole;
}

} // namespace

nlohmann::ordered_json ScalePattern::toJson() const
{
    LabelJson o = LabelJson::object();
    o["enabled"] = enabled;
    o["name"] = name.toStdString();
    o["prefix"] = prefix.toStdString();
    o["length"] = length;
    o["mode"] = mode;
    o["codeStart"] = codeStart;
    o["codeLen"] = codeLen;
    o["valueStart"] = valueStart;
    o["valueLen"] = valueLen;
    o["decimals"] = decimals;
    o["matchBy"] = matchBy;
    o["trimZeros"] = trimZeros;
    return o;
}

std::optional<ScalePattern> ScalePattern::fromJson(const nlohmann::ordered_json& object)
{
    if (!object.is_object())
        return std::nullopt;
    ScalePattern p;
    // The chain stops at the first value of the wrong type and the whole pattern is refused.
    // Missing or null members keep the defaults of ScalePattern, and unknown members are ignored.
    const bool ok = readLabelBool(object, "enabled", p.enabled) && readLabelText(object, "name", p.name)
        && readLabelText(object, "prefix", p.prefix) && readLabelInt(object, "length", p.length)
        && readLabelInt(object, "mode", p.mode) && readLabelInt(object, "codeStart", p.codeStart)
        && readLabelInt(object, "codeLen", p.codeLen) && readLabelInt(object, "valueStart", p.valueStart)
        && readLabelInt(object, "valueLen", p.valueLen) && readLabelInt(object, "decimals", p.decimals)
        && readLabelInt(object, "matchBy", p.matchBy) && readLabelBool(object, "trimZeros", p.trimZeros);
    if (!ok)
        return std::nullopt;
    return p;
}

std::vector<ScalePattern> ScalePattern::decodeList(const QString& text)
{
    // The sale screens read this on every scan: a damaged setting must never reach them as an
    // exception.
    try {
        const std::string utf8 = text.toStdString();
        if (!jsonNestsAtMost(utf8, labelListMaxDepth))
            return {};
        const LabelJson list = LabelJson::parse(utf8, nullptr, false);
        if (list.is_discarded() || !list.is_array())
            return {};
        std::vector<ScalePattern> patterns;
        for (const LabelJson& element : list) {
            if (!element.is_object())
                continue;
            std::optional<ScalePattern> p = fromJson(element);
            // Elements that are not objects are skipped, but one object with a wrong type empties
            // the whole list, so scans are not read with only some of the patterns.
            if (!p)
                return {};
            patterns.push_back(std::move(*p));
        }
        return patterns;
    } catch (const std::exception&) {
        return {};
    }
}

bool ScalePattern::listUnreadable(const QString& text)
{
    // decodeList answers empty both for a proper empty list and for damage, so the text is parsed
    // again to tell them apart: "[]" is readable, while "{}" and "[1]" are not. Blank text counts
    // as no setting.
    if (text.trimmed().isEmpty() || !decodeList(text).empty())
        return false;
    try {
        const std::string utf8 = text.toStdString();
        if (!jsonNestsAtMost(utf8, labelListMaxDepth))
            return true;
        const LabelJson list = LabelJson::parse(utf8, nullptr, false);
        return list.is_discarded() || !list.is_array() || !list.empty();
    } catch (const std::exception&) {
        return true;
    }
}

QString ScalePattern::encodeList(const std::vector<ScalePattern>& patterns)
{
    LabelJson list = LabelJson::array();
    for (const ScalePattern& p : patterns)
        list.push_back(p.toJson());
    return QString::fromStdString(list.dump(-1, ' ', false, LabelJson::error_handler_t::replace));
}

ScalePattern ScalePattern::weightPreset(const QString& name)
{
    ScalePattern p;
    p.name = name;
    p.prefix = QStringLiteral("2");
    return p;
}

ScalePattern ScalePattern::pricePreset(const QString& name)
{
    // Keeps the digit positions of the weight preset; only the meaning of the value and its
    // decimals change.
    ScalePattern p = weightPreset(name);
    p.mode = 2;
    p.decimals = 2;
    return p;
}

// Gives short keys, not sentences; an empty list means no problem was found. tryParse does not
// consult it and makes its own range checks.
QStringList ScalePattern::problems() const
{
    QStringList found;
    // Applies only to a pattern with a fixed length. With length 13, start 7 and 6 digits end at
    // 13 and pass, while start 8 ends at 14 and is reported. Without a fixed length,
    // labelRangesFit decides for each scanned text.
    const auto endsPast = [this](int start, int len) {
        return length > 0 && start >= 0 && len > 0 && qint64(start) + len > length;
    };
    if (length < 0 || length > 40)
        found << QStringLiteral("length");
    if (codeStart < 0 || valueStart < 0)
        found << QStringLiteral("negative");
    if (codeLen < 1)
        found << QStringLiteral("codeLen");
    // Twelve digits always fit 64 bits and stay exact in a double.
    if (valueLen < 1 || valueLen > 12)
        found << QStringLiteral("valueLen");
    if (endsPast(codeStart, codeLen))
        found << QStringLiteral("codeEnd");
    if (endsPast(valueStart, valueLen))
        found << QStringLiteral("valueEnd");
    // Two ranges overlap when each starts before the other ends. A code at 2 with 5 digits and a
    // value at 7 only touch, since 7 < 7 is false.
    if (codeLen > 0 && valueLen > 0 && qint64(codeStart) < qint64(valueStart) + valueLen
        && qint64(valueStart) < qint64(codeStart) + codeLen)
        found << QStringLiteral("overlap");
    const QStringView trimmedPrefix = QStringView(prefix).trimmed();
    if (!trimmedPrefix.isEmpty() && !labelAllDigits(trimmedPrefix))
        found << QStringLiteral("prefixDigits");
    if (length > 0 && trimmedPrefix.size() > length)
        found << QStringLiteral("prefixLong");
    if (decimals < 0 || decimals > 6)
        found << QStringLiteral("decimals");
    return found;
}

std::optional<ScaleScan> ScaleBarcode::tryParse(
    const std::vector<ScalePattern>& patterns, const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || patterns.empty() || !labelAllDigits(t))
        return std::nullopt;
    const qsizetype n = t.size();
    // The first fitting pattern wins, so the list order decides when several fit. A value too
    // large for 64 bits passes the text on to the next pattern.
    for (const ScalePattern& p : patterns) {
        if (!p.enabled || !labelLengthFits(p, n) || !labelPrefixFits(p, t) || !labelRangesFit(p, n))
            continue;
        const std::optional<quint64> whole = labelWholeNumber(t.mid(p.valueStart, p.valueLen));
        if (!whole)
            continue;
        QStringView code = t.mid(p.codeStart, p.codeLen);
        if (p.trimZeros) {
            qsizetype zeros = 0;
            while (zeros < code.size() && code[zeros] == u'0')
                ++zeros;
            // "00042" becomes "42", and "00000" becomes "0", so the code is never empty.
            code = zeros == code.size() ? QStringView(u"0") : code.mid(zeros);
        }
        // The value digits "01250" with 3 decimals give 1.25. The clamp keeps a stored count
        // outside 0 to 6 from reading past the table.
        const double value = double(*whole) / labelPowersOfTen[std::clamp(p.decimals, 0, 6)];
        return ScaleScan { code.toString(), p.matchBy, p.mode, value, p };
    }
    return std::nullopt;
}

std::optional<QString> ScaleBarcode::whyNot(const std::vector<ScalePattern>& patterns, const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return QStringLiteral("empty");
    // Asking the parser first means a reason is given only for text that really does not parse.
    if (tryParse(patterns, text))
        return std::nullopt;
    if (!labelAllDigits(t))
        return QStringLiteral("notDigits");
    bool anyEnabled = false;
    bool anyLength = false;
    bool anyPrefix = false;
    // Each flag needs the one before it: length counts only for enabled patterns, prefix only for
    // those whose length fits. "layout" therefore means that a pattern passed all three and failed
    // on its ranges or on a value too large.
    for (const ScalePattern& p : patterns) {
        if (!p.enabled)
            continue;
        anyEnabled = true;
        if (!labelLengthFits(p, t.size()))
            continue;
        anyLength = true;
        anyPrefix = anyPrefix || labelPrefixFits(p, t);
    }
    if (!anyEnabled)
        return QStringLiteral("noPattern");
    if (!anyLength)
        return QStringLiteral("length");
    return anyPrefix ? QStringLiteral("layout") : QStringLiteral("prefix");
}

QString ScaleBarcode::whyNotText(const L& l, const std::vector<ScalePattern>& patterns, const QString& text)
{
    const std::optional<QString> reason = whyNot(patterns, text);
    if (!reason)
        return {};
    const QString t = text.trimmed();
    if (*reason == u"notDigits")
        return labelWhyNotDigits.of(l);
    if (*reason == u"noPattern")
        return labelWhyNoPattern.of(l);
    if (*reason == u"length") {
        // Lists each fixed length once, in pattern order: 13, 13 and 8 show as "13 / 8". Enabled
        // patterns without a fixed length fit any text, so none exists when this reason is given.
        QStringList lengths;
        for (const ScalePattern& p : patterns) {
            const QString one = QString::number(p.length);
            if (p.enabled && p.length > 0 && !lengths.contains(one))
                lengths << one;
        }
        return labelWhyLength.of(l, { QString::number(t.size()), lengths.join(QStringLiteral(" / ")) });
    }
    if (*reason == u"prefix")
        return labelWhyPrefix.of(l, { t.left(2) });
    if (*reason == u"layout")
        return labelWhyLayout.of(l);
    // An empty barcode ends here: it has a reason key but no sentence.
    return {};
}

QFuture<std::optional<db::ItemView>> ScaleBarcode::findItem(db::AppDatabase& database, const ScaleScan& scan)
{
    // Every matchBy other than 1 looks the item up by code.
    return scan.matchBy == 1 ? database.catalogue().itemByNumber(scan.code)
                             : database.catalogue().itemByCode(scan.code);
}

std::pair<double, double> ScaleBarcode::quantityFor(const ScaleScan& scan, int decimals, double unitPrice)
{
    // Written as a negated test so that NaN is caught along with zero and negative values; the
    // price test below does the same.
    if (!(scan.value > 0))
        return { 0.0, unitPrice };
    if (scan.mode == 2) {
        // With no usable unit price the label price cannot be divided, so the sale is one unit at
        // the label's price.
        if (!(unitPrice > 0))
            return { 1.0, scan.value };
        // A label price of 12.5 at a unit price of 5 gives a quantity of 2.5.
        return { Fmt::roundWeight(decimals, scan.value / unitPrice), unitPrice };
    }
    // In the other modes the value is the quantity itself, and the unit price passes through
    // unchanged.
    return { Fmt::roundWeight(decimals, scan.value), unitPrice };
}

} // namespace tavlo
