/*
 * Gets an item code and a weight or price out of weighing-label barcodes. decodeList turns the
 * setting's JSON into patterns, tryParse cuts a scanned text by the first one that fits, findItem
 * looks up the code and quantityFor turns the value into a quantity and a price. The scan carries
 * the pattern's mode and matchBy along, so the last two steps need no pattern list. The JSON
 * readers throw on a wrong type, and decodeList answers that with an empty list.
 */
#include "tavlo/ui/shell/stand_in/scale_barcode.h"

#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tavlo {

namespace {

using PatternJson = nlohmann::json;

// Throws on a value of the wrong type; missing or null keeps the default.
void readPatternBool(const PatternJson& o, const char* key, bool& out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return;
    if (!it->is_boolean())
        throw std::runtime_error("pattern flag");
    out = it->get<bool>();
}

void readPatternText(const PatternJson& o, const char* key, QString& out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return;
    if (!it->is_string())
        throw std::runtime_error("pattern text");
    out = QString::fromStdString(it->get<std::string>());
}

void readPatternInt(const PatternJson& o, const char* key, int& out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return;
    if (!it->is_number())
        throw std::runtime_error("pattern number");
    // Cut and range-checked as a double, because converting a double that does not fit an int is
    // undefined: 13.9 gives 13, while 1e12 throws.
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value) || value < -1e9 || value > 1e9)
        throw std::runtime_error("pattern number range");
    out = int(value);
}

bool allPatternDigits(const QString& text)
{
    // Only ASCII digits pass; QChar::isDigit would let other scripts' digits through. An empty
    // text passes as well, so the caller tests for that itself.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

std::vector<ScalePattern> ScalePattern::decodeList(const QString& text)
{
    // The try spans the whole loop, so patterns read before a wrong value are dropped along with
    // it.
    try {
        const PatternJson list = PatternJson::parse(text.toStdString());
        if (!list.is_array())
            return {};
        std::vector<ScalePattern> patterns;
        for (const PatternJson& o : list) {
            if (!o.is_object())
                continue;
            ScalePattern p;
            readPatternBool(o, "enabled", p.enabled);
            readPatternText(o, "name", p.name);
            readPatternText(o, "prefix", p.prefix);
            readPatternInt(o, "length", p.length);
            readPatternInt(o, "mode", p.mode);
            readPatternInt(o, "codeStart", p.codeStart);
            readPatternInt(o, "codeLen", p.codeLen);
            readPatternInt(o, "valueStart", p.valueStart);
            readPatternInt(o, "valueLen", p.valueLen);
            readPatternInt(o, "decimals", p.decimals);
            readPatternInt(o, "matchBy", p.matchBy);
            readPatternBool(o, "trimZeros", p.trimZeros);
            patterns.push_back(std::move(p));
        }
        return patterns;
    } catch (...) {
        return {};
    }
}

std::optional<ScaleScan> ScaleBarcode::tryParse(
    const std::vector<ScalePattern>& patterns, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !allPatternDigits(t) || patterns.empty())
        return std::nullopt;
    const qsizetype n = t.size();
    for (const ScalePattern& p : patterns) {
        // A pattern that does not fit is skipped and the next one tried, so the order of the list
        // decides between patterns that would both fit.
        if (!p.enabled || (p.length > 0 && p.length != n))
            continue;
        const QString prefix = p.prefix.trimmed();
        if (!prefix.isEmpty() && !t.startsWith(prefix))
            continue;
        // Both cuts must lie wholly inside the text, so that mid below gives exactly codeLen and
        // valueLen characters. A pattern with bad positions is skipped like one that does not
        // match.
        if (p.codeLen < 1 || p.valueLen < 1 || p.codeStart < 0 || p.valueStart < 0
            || qsizetype(p.codeStart) + p.codeLen > n || qsizetype(p.valueStart) + p.valueLen > n)
            continue;
        // The cut holds digits only, so this fails just when the number is too large for 64 bits.
        bool ok = false;
        const qulonglong whole = t.mid(p.valueStart, p.valueLen).toULongLong(&ok);
        if (!ok)
            continue;
        QString code = t.mid(p.codeStart, p.codeLen);
        // 00120 becomes 120, and a code of nothing but zeros becomes 0 instead of an empty text.
        if (p.trimZeros) {
            qsizetype zeros = 0;
            while (zeros < code.size() && code[zeros] == u'0')
                ++zeros;
            code = zeros == code.size() ? QStringLiteral("0") : code.mid(zeros);
        }
        // With the default pattern 2100042012503 has the code 00042, trimmed to 42, and the value
        // 01250, which at 3 decimals is 1.25. The last digit belongs to neither cut and is not
        // checked. Decimals outside 0 to 6 are brought to the nearer end.
        const double value = double(whole) / std::pow(10.0, std::clamp(p.decimals, 0, 6));
        return ScaleScan { code, p.matchBy, p.mode, value, p };
    }
    return std::nullopt;
}

QFuture<std::optional<db::ItemView>> ScaleBarcode::findItem(db::AppDatabase& database, const ScaleScan& scan)
{
    return scan.matchBy == 1 ? database.itemByNumber(scan.code) : database.itemByCode(scan.code);
}

std::pair<double, double> ScaleBarcode::quantityFor(const ScaleScan& scan, int decimals, double unitPrice)
{
    if (scan.value <= 0)
        return { 0.0, unitPrice };
    // Must come before the division below, which needs a unit price above 0.
    if (scan.mode == 2 && unitPrice <= 0)
        return { 1.0, scan.value };
    // A label total of 6.00 at a unit price of 4.00 gives 1.5; a weight label's value is the
    // quantity already.
    const double quantity = scan.mode == 2 ? scan.value / unitPrice : scan.value;
    return { Fmt::roundWeight(decimals, quantity), unitPrice };
}

} // namespace tavlo
