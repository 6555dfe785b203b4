// Held tickets: parked carts as JSON text in tblTavloHeld.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace tavlo::db::posting {

namespace {

// Parks carts as JSON text, one row each, and reads them back by HID or by type. The two listings
// share one query and differ only in sort order. The text is stored without being parsed; only
// heldItemIds looks inside it, and it needs no database.
const QString kHeld = QStringLiteral("tblTavloHeld");

// `order` is spliced into the statement because a bound parameter cannot name a sort column, so
// callers must pass fixed text, as both do here.
std::vector<HeldInvoice> heldOfType(DbContext& c, int type, const QString& order)
{
    return selectRows<HeldInvoicesTable>(
        c, QStringLiteral("SELECT * FROM tblTavloHeld WHERE IType = ? ORDER BY %1").arg(order), { type });
}

} // namespace

qint64 holdInvoice(DbContext& c, int type, QString label, QString json)
{
    HeldInvoicesCompanion row;
    row.iType = qint64(type);
    row.label = label;
    row.json = json;
    return insertRow(c, row);
}

void updateHeld(DbContext& c, qint64 hid, QString json, std::optional<QString> label)
{
    HeldInvoicesCompanion row;
    row.json = json;
    if (label && !label->isEmpty())
        row.label = *label;
    updateRows(c, row, QStringLiteral("HID = ?"), { hid });
}

std::optional<HeldInvoice> heldById(DbContext& c, qint64 hid)
{
    return selectFirstRow<HeldInvoicesTable>(
        c, QStringLiteral("SELECT * FROM tblTavloHeld WHERE HID = ?"), { hid });
}

void deleteHeld(DbContext& c, qint64 hid)
{
    c.execute(QStringLiteral("DELETE FROM tblTavloHeld WHERE HID = ?"), { hid }, { kHeld });
}

std::vector<qint64> heldItemIds(const QString& json)
{
    std::vector<qint64> ids;
    // With exceptions off, bad text gives a discarded value, caught by the next check.
    const nlohmann::json doc = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return ids;
    const auto lines = doc.find("lines");
    if (lines == doc.end() || !lines->is_array())
        return ids;
    for (const auto& line : *lines) {
        if (!line.is_object())
            continue;
        const auto mid = line.find("mid");
        if (mid == line.end())
            continue;
        // Tested first because is_number_integer also holds for unsigned values: 12 passes here,
        // -3 goes to the branch below, and 9223372036854775808 is dropped instead of wrapping
        // negative. 2.5 or "12" matches neither.
        if (mid->is_number_unsigned()) {
            const auto v = mid->get<std::uint64_t>();
            if (v <= std::uint64_t(std::numeric_limits<qint64>::max()))
                ids.push_back(qint64(v));
        } else if (mid->is_number_integer()) {
            ids.push_back(mid->get<qint64>());
        }
    }
    // An item on two lines appears twice.
    return ids;
}

std::vector<HeldInvoice> heldNewestFirst(DbContext& c, int type)
{
    return heldOfType(c, type, QStringLiteral("CreatedAt DESC"));
}

std::vector<HeldInvoice> heldInOrder(DbContext& c, int type)
{
    return heldOfType(c, type, QStringLiteral("HID ASC"));
}

} // namespace tavlo::db::posting
