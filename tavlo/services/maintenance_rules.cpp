// The kinds of finding and the text rules the data check shares with its repairs.
#include "tavlo/core/format.h"
#include "tavlo/db/sql_value.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/maintenance.h"

#include <array>
#include <cmath>

namespace tavlo {

// Named, so that the helpers stay apart from other files of a unity batch.
namespace maintenance_rules {

// The order must match MntKind, because mntKindName uses the enumerator's value as the index. A
// kind added in the middle of the enum needs its name at the same position here; if its name is
// left out, the later names shift and the last entry is a null pointer.
const std::array<const char*, kMntKindCount> kKindNames = { "dbDamaged", "nameSpaces", "nameEmpty",
    "codeSpaces", "codeDuplicate", "priceText", "priceBad", "priceNegative", "priceHuge", "qtyText",
    "unitBad", "scaleDigits", "scaleCodeLong", "scalePattern", "lineNoItem", "lineOrphan", "lineBadNumber",
    "invoiceTotal", "invoiceLTotal", "invoiceRate", "invoiceParty", "invoiceNumberDup", "voucherBad",
    "voucherLTotal", "dateBad", "pictureBig", "fifoCost" };

bool isNameMark(char16_t u)
{
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
        || u == 0xFEFF || u == 0x00A0 || u == u'\t' || u == u'\r' || u == u'\n';
}

} // namespace maintenance_rules

QString mntKindName(MntKind kind)
{
    using namespace maintenance_rules;
    // There is no range check, so `kind` must be a declared enumerator.
    return QString::fromLatin1(kKindNames[size_t(kind)]);
}

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<MntKind> mntKindFromName(const QString& name)
{
    using namespace maintenance_rules;
    for (int i = 0; i < kMntKindCount; ++i) {
        if (name == QLatin1String(kKindNames[size_t(i)]))
            return MntKind(i);
    }
    return std::nullopt;
}

// Keep this list in step with Maintenance::fix: pictureBig and fifoCost have their own paths
// there, and the other kinds need a case in repairOne, or their repair changes nothing.
bool mntFixable(MntKind kind)
{
    switch (kind) {
    case MntKind::nameSpaces:
    case MntKind::codeSpaces:
    case MntKind::priceText:
    case MntKind::priceBad:
    case MntKind::qtyText:
    case MntKind::unitBad:
    case MntKind::scaleDigits:
    case MntKind::lineOrphan:
    case MntKind::invoiceLTotal:
    case MntKind::invoiceRate:
    case MntKind::voucherLTotal:
    case MntKind::pictureBig:
    case MntKind::fifoCost:
        return true;
    default:
        return false;
    }
}

std::vector<std::pair<MntKind, std::vector<MntIssue>>> MntReport::byKind() const
{
    std::vector<std::pair<MntKind, std::vector<MntIssue>>> groups;
    // Holds each kind's index in `groups`, -1 until its first finding. Findings priceBad,
    // nameSpaces, priceBad give two groups: priceBad with two findings, then nameSpaces with one.
    std::array<int, kMntKindCount> at;
    at.fill(-1);
    for (const MntIssue& issue : issues) {
        int& slot = at[size_t(issue.kind)];
        if (slot < 0) {
            slot = int(groups.size());
            groups.push_back({ issue.kind, {} });
        }
        groups[size_t(slot)].second.push_back(issue);
    }
    return groups;
}

QString Maintenance::cleanName(QStringView text)
{
    using namespace maintenance_rules;
    QString out;
    out.reserve(text.size());
    // Marks become blanks before the trim and the merging, so marks at the ends fall away and
    // those between words still separate them: "A", no-break space, blank, "B" ends as "A B".
    for (QChar ch : text)
        out.append(isNameMark(ch.unicode()) ? QChar(u' ') : ch);
    out = out.trimmed();
    // Runs of two or more blanks become one.
    QString single;
    single.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) == u' ' && i + 1 < out.size() && out.at(i + 1) == u' ') {
            qsizetype end = i;
            while (end < out.size() && out.at(end) == u' ')
                ++end;
            single.append(u' ');
            // The loop's own ++i then lands on the first character after the run.
            i = end - 1;
            continue;
        }
        single.append(out.at(i));
    }
    return single;
}

QString Maintenance::cleanCode(QStringView text)
{
    QString code = CountImport::cleanCode(text);
    // Removes only U+0020; other characters stay as CountImport::cleanCode left them.
    code.remove(u' ');
    return code;
}

std::optional<double> Maintenance::numberOf(const db::SqlValue& value)
{
    if (value.isInteger())
        return double(value.toInt());
    if (value.isReal()) {
        // NaN and infinity count as no number, like null and blobs below.
        const double d = value.toReal();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (value.isText())
        return Fmt::parse(value.toText());
    return std::nullopt;
}

} // namespace tavlo
