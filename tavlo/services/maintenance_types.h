#pragma once

// The findings of the data check: their kinds, where each is, and what its repair needs.
#include "tavlo/db/maintenance/maintenance_types.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tavlo {

// In the order the page sorts its sections by. The names (mntKindName) are keys of the page and
// of the undo point: never rename one.
enum class MntKind {
    dbDamaged,
    nameSpaces,
    nameEmpty,
    codeSpaces,
    codeDuplicate,
    priceText,
    priceBad,
    priceNegative,
    priceHuge,
    qtyText,
    unitBad,
    scaleDigits,
    scaleCodeLong,
    scalePattern,
    lineNoItem,
    lineOrphan,
    lineBadNumber,
    invoiceTotal,
    invoiceLTotal,
    invoiceRate,
    invoiceParty,
    invoiceNumberDup,
    voucherBad,
    voucherLTotal,
    dateBad,
    pictureBig,
    fifoCost,
};
inline constexpr int kMntKindCount = int(MntKind::fifoCost) + 1;

// "dbDamaged", "nameSpaces", ... as the enumerators are spelt.
QString mntKindName(MntKind kind);
std::optional<MntKind> mntKindFromName(const QString& name);
// Whether Maintenance::fix repairs findings of the kind (those that carry a payload).
bool mntFixable(MntKind kind);

// Where a finding is: an item, a document or one of its lines, a scale label pattern, or the whole
// data (MntPlace::whole).
struct MntPlace {
    std::optional<QString> pattern; // the label pattern's name, for scalePattern only
    qint64 itemId = 0;
    QString name; // the item's cleaned Arabic name; "#" + id for a line whose item is not live
    QString code; // the item's stored code, trimmed, for item places
    int docType = 0;
    std::optional<QString> guid; // the document's GUID for document and line places
    qint64 number = 0;
    int line = 0; // Ord + 1 for line places

    static MntPlace whole() { return {}; }
    bool isItem() const { return itemId >= 1 && !guid; }
    bool isDocument() const { return guid.has_value(); }
    bool isLine() const { return guid.has_value() && line >= 1; }
    bool isPattern() const { return pattern.has_value(); }

    bool operator==(const MntPlace&) const = default;
};

// The payloads of the repairable findings.
struct MntItemCode { // codeSpaces
    qint64 itemId = 0;
    QString code;
    bool operator==(const MntItemCode&) const = default;
};
struct MntPriceFix { // priceText, priceBad
    qint64 itemId = 0;
    db::MntPriceColumn column = db::MntPriceColumn::price1;
    double value = 0;
    bool operator==(const MntPriceFix&) const = default;
};
struct MntQtyFix { // qtyText
    qint64 itemId = 0;
    double value = 0;
    bool operator==(const MntQtyFix&) const = default;
};
struct MntUnitFix { // unitBad
    qint64 itemId = 0;
    int unit = 2; // 2 or 3
    bool operator==(const MntUnitFix&) const = default;
};
struct MntInvoiceTotal { // invoiceLTotal
    db::MntInvoiceTable table = db::MntInvoiceTable::sale;
    QString guid;
    double value = 0; // rate x total
    bool operator==(const MntInvoiceTotal&) const = default;
};
struct MntVoucherTotal { // voucherLTotal
    QString guid;
    double value = 0; // total x rate
    bool operator==(const MntVoucherTotal&) const = default;
};

// None (monostate); an id (the item for nameSpaces and scaleDigits, the line's VID for lineOrphan);
// the GUID of an invoice of the main currency (invoiceRate); true (pictureBig, fifoCost); or one of
// the records above.
using MntPayload = std::variant<std::monostate, qint64, QString, bool, MntItemCode, MntPriceFix, MntQtyFix,
    MntUnitFix, MntInvoiceTotal, MntVoucherTotal>;

struct MntIssue {
    MntKind kind = MntKind::dbDamaged;
    MntPlace place;
    QString detail; // empty when there is nothing to add
    MntPayload payload;

    bool hasPayload() const { return !std::holds_alternative<std::monostate>(payload); }
    bool operator==(const MntIssue&) const = default;
};

struct MntReport {
    std::vector<MntIssue> issues; // in the order the check found them
    qint64 fifoLines = 0; // lines a FIFO re-cost would change; 0 once FIFO was applied
    qint64 bigPictures = 0; // picture rows holding an oversized picture

    // Each kind with its findings; kinds in the order of their first finding, findings in order.
    std::vector<std::pair<MntKind, std::vector<MntIssue>>> byKind() const;
};

} // namespace tavlo
