/*
 * Works out what was paid for a sale in several currencies, what change is due, and the text forms
 * of both. Amounts are brought to the main currency by their rates, and the change is divided back
 * by its own rate. encode and decode turn the breakdown into JSON text and back: missing or null
 * members take defaults, while one wrongly typed number makes the whole text unreadable. Parts
 * with an amount of zero are left out of the shown and the stored text.
 */
#include "tavlo/services/paid_info.h"

#include "tavlo/core/json_depth.h"

#include "tavlo/services/money.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace tavlo {

using PaidJsonValue = nlohmann::ordered_json;

namespace {

// The format nests three levels; a deeper text is refused before it is parsed.
constexpr int paidMaxDepth = 32;

// A member that is missing or null gives `fallback`; one that is not a number gives none.
std::optional<double> paidReal(const PaidJsonValue& object, const char* key, double fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// The same for an id: a fractional number gives its integer part; one beyond the id range is
// refused.
std::optional<qint64> paidId(const PaidJsonValue& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    // is_number_integer is also true for unsigned values, so those are kept for the range test
    // below.
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<qint64>();
    // The parser stores non-negative whole numbers as unsigned, so an ordinary id such as 3 takes
    // this path.
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (!it->is_number_float())
        return std::nullopt;
    // trunc cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The range test comes before the
    // cast, because converting an out-of-range double to an integer is undefined.
    const double whole = std::trunc(it->get<double>());
    // 2^63 is the first double beyond the range.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return qint64(whole);
}

// Any value: a string as it stands, null as the empty text, anything else as its JSON text.
QString paidText(const PaidJsonValue& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump(-1, ' ', false, PaidJsonValue::error_handler_t::replace));
}

} // namespace

PaidJsonValue PaidPart::toJson() const
{
    PaidJsonValue j = PaidJsonValue::object();
    j["cid"] = cid;
    j["sym"] = sym.toStdString();
    j["amt"] = amt;
    j["rate"] = rate;
    return j;
}

std::optional<PaidPart> PaidPart::fromJson(const PaidJsonValue& object)
{
    if (!object.is_object())
        return std::nullopt;
    const std::optional<qint64> cid = paidId(object, "cid");
    const std::optional<double> amt = paidReal(object, "amt", 0);
    const std::optional<double> rate = paidReal(object, "rate", 1);
    if (!cid || !amt || !rate)
        return std::nullopt;
    return PaidPart { *cid, paidText(object, "sym"), *amt, *rate };
}

double PaidInfo::paidMain() const
{
    double sum = 0;
    for (const PaidPart& p : parts)
        sum += p.amt * p.rate;
    return sum;
}

double PaidInfo::change() const
{
    // With 10 paid at rate 13000 and 5000 at rate 1, paidMain is 135000. A netMain of 109000
    // leaves 26000, which at a changeRate of 13000 is 2 in the change currency. A changeRate of
    // zero or less leaves the difference in the main currency.
    double d = paidMain() - netMain;
    if (changeRate > 0)
        d = d / changeRate;
    return round2(d);
}

bool PaidInfo::isEmpty() const
{
    for (const PaidPart& p : parts) {
        if (p.amt != 0)
            return false;
    }
    return true;
}

bool PaidInfo::mixed() const
{
    for (const PaidPart& p : parts) {
        if (p.amt != 0 && std::abs(p.rate - 1) > rateTolerance)
            return true;
    }
    // The change's rate counts only when something is due back, so a changeRate other than 1 on an
    // exact payment does not make the sale mixed.
    return change() > 0 && std::abs(changeRate - 1) > rateTolerance;
}

QString PaidInfo::text(const QString& changeLabel) const
{
    QStringList shown;
    for (const PaidPart& p : parts) {
        if (p.amt == 0)
            continue;
        // A part whose rate is 1 within the tolerance shows just symbol and amount; others show
        // their rate as well.
        shown.append(std::abs(p.rate - 1) <= rateTolerance ? Money::withSym(p.sym, p.amt)
                                                           : Money::atRate(p.sym, p.amt, p.rate));
    }
    QString out = shown.join(QStringLiteral(" + "));
    const double due = change();
    if (due > 0)
        out += QStringLiteral("  ·  ") + changeLabel + u' ' + Money::withSym(changeSym, due);
    return out;
}

QString PaidInfo::encode() const
{
    // Parts that are all zero also give the empty text, so the change fields and netMain are then
    // not stored, and decode answers none for it.
    if (isEmpty())
        return {};
    PaidJsonValue paid = PaidJsonValue::array();
    for (const PaidPart& p : parts) {
        if (p.amt != 0)
            paid.push_back(p.toJson());
    }
    PaidJsonValue j = PaidJsonValue::object();
    j["paid"] = std::move(paid);
    j["changeCid"] = changeCid;
    j["changeSym"] = changeSym.toStdString();
    j["changeRate"] = changeRate;
    j["netMain"] = netMain;
    return QString::fromStdString(j.dump(-1, ' ', false, PaidJsonValue::error_handler_t::replace));
}

std::optional<PaidInfo> PaidInfo::decode(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::string utf8 = text.toStdString();
    if (!jsonNestsAtMost(utf8, paidMaxDepth))
        return std::nullopt;
    const PaidJsonValue j = PaidJsonValue::parse(utf8, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;

    PaidInfo info;
    // A missing or null "paid" leaves the parts empty, while one bad element rejects the whole
    // text, so no part silently drops out of the sum.
    const auto paid = j.find("paid");
    if (paid != j.end() && !paid->is_null()) {
        if (!paid->is_array())
            return std::nullopt;
        for (const PaidJsonValue& element : *paid) {
            std::optional<PaidPart> part = PaidPart::fromJson(element);
            if (!part)
                return std::nullopt;
            info.parts.push_back(std::move(*part));
        }
    }
    const std::optional<qint64> changeCid = paidId(j, "changeCid");
    const std::optional<double> changeRate = paidReal(j, "changeRate", 1);
    const std::optional<double> netMain = paidReal(j, "netMain", 0);
    if (!changeCid || !changeRate || !netMain)
        return std::nullopt;
    info.changeCid = *changeCid;
    info.changeSym = paidText(j, "changeSym");
    info.changeRate = *changeRate;
    info.netMain = *netMain;
    return info;
}

} // namespace tavlo
