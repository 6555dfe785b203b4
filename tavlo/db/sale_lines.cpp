#include "tavlo/db/sale_lines.h"

#include "tavlo/db/line_revenue.h"
#include "tavlo/db/sql_cursor.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavlo::db {

namespace {

struct KeptHead {
    qint64 date = 0;
    RevenueHead money;
};

// The heads of a period by GUID. Keyed by the GUID's bytes, since SQLite compares the two TEXT
// columns byte for byte as well. The GUIDs lie back to back in one buffer and the slots are one
// array: a year's hundred thousand heads cost no allocation each, to make or to free.
class HeadIndex {
public:
    // Keeps the first head given for a GUID.
    void add(std::string_view guid, const KeptHead& head)
    {
        if ((_heads.size() + 1) * 2 > _slots.size())
            grow();
        const size_t hash = std::hash<std::string_view> {}(guid);
        qint32& slot = _slots[slotOf(guid, hash)];
        if (slot >= 0)
            return;
        slot = qint32(_heads.size());
        _heads.push_back(Entry { hash, _bytes.size(), guid.size(), head });
        _bytes.append(guid);
    }

    const KeptHead* find(std::string_view guid) const
    {
        if (_heads.empty())
            return nullptr;
        const qint32 slot = _slots[slotOf(guid, std::hash<std::string_view> {}(guid))];
        return slot >= 0 ? &_heads[size_t(slot)].head : nullptr;
    }

    bool empty() const { return _heads.empty(); }
    qint64 size() const { return qint64(_heads.size()); }

private:
    struct Entry {
        size_t hash;
        size_t at;
        size_t size;
        KeptHead head;
    };

    std::string_view guidOf(const Entry& e) const { return std::string_view(_bytes).substr(e.at, e.size); }

    // The place of the slot holding `guid`, or of the free one where it belongs; the array is
    // never full.
    size_t slotOf(std::string_view guid, size_t hash) const
    {
        const size_t mask = _slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const qint32 slot = _slots[i];
            if (slot < 0)
                return i;
            const Entry& e = _heads[size_t(slot)];
            if (e.hash == hash && guidOf(e) == guid)
                return i;
        }
    }

    void grow()
    {
        std::vector<qint32> bigger(_slots.empty() ? 1024 : _slots.size() * 2, -1);
        const size_t mask = bigger.size() - 1;
        for (size_t n = 0; n < _heads.size(); ++n) {
            size_t i = _heads[n].hash & mask;
            while (bigger[i] >= 0)
                i = (i + 1) & mask;
            bigger[i] = qint32(n);
        }
        _slots.swap(bigger);
    }

    std::string _bytes;
    std::vector<Entry> _heads;
    std::vector<qint32> _slots;
};

// From about a third of all sale heads on, one pass over the moves beats a search per head
// (measured on a year of a hundred thousand invoices: the two meet near four months).
constexpr qint64 kWholeTableShare = 3;

// Both routes return the same move columns in the same order.
const QString kThroughHeads
    = QStringLiteral("SELECT m.GUID_Mat, m.MID, m.IType, m.Quant, m.Price, m.Dis, m.TaxTotal, m.Price1"
                     " FROM tblSaleInvoice h CROSS JOIN tblMatMoves m ON m.GUID_Mat = h.Guid"
                     " WHERE h.IsDelete = 0 AND h.IDate BETWEEN ?1 AND ?2"
                     " AND m.IsDelete = 0 AND m.IType IN (22, 23)");
const QString kWholeTable = QStringLiteral("SELECT GUID_Mat, MID, IType, Quant, Price, Dis, TaxTotal, Price1"
                                           " FROM tblMatMoves WHERE IsDelete = 0 AND IType IN (22, 23)");

HeadIndex headsOf(DbContext& c, const QDateTime& start, const QDateTime& end)
{
    HeadIndex heads;
    c.each(QStringLiteral("SELECT Guid, IDate, PrzWithTax, Dis, MatTotal, TaxTotal, Rate FROM tblSaleInvoice"
                          " WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2"),
        { start, end }, [&](const SqlCursor& r) {
            if (!r.isText(0))
                return; // a GUID kept as anything but text matches no line's text
            heads.add(r.utf8(0),
                KeptHead { r.integer(1),
                    RevenueHead { r.integer(2) == 1, r.real(3), r.real(4), r.real(5), r.real(6) } });
        });
    return heads;
}

} // namespace

void forEachSaleLine(DbContext& c, const QDateTime& start, const QDateTime& end,
    const std::function<void(const SaleLine&)>& visit, SaleLineRoute route)
{
    const HeadIndex heads = headsOf(c, start, end);
    if (heads.empty())
        return;
    if (route == SaleLineRoute::Auto) {
        const qint64 all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")).toInt();
        route = heads.size() * kWholeTableShare >= all ? SaleLineRoute::WholeTable
                                                       : SaleLineRoute::ThroughHeads;
    }
    const bool through = route == SaleLineRoute::ThroughHeads;
    const SqlArgs args = through ? SqlArgs { start, end } : SqlArgs {};
    // The lines of one document lie next to each other, so the last lookup, found or not, usually
    // answers the next line too.
    std::string lastGuid;
    const KeptHead* last = nullptr;
    bool looked = false;
    c.each(through ? kThroughHeads : kWholeTable, args, [&](const SqlCursor& r) {
        if (!r.isText(0))
            return;
        const std::string_view guid = r.utf8(0);
        if (!looked || guid != lastGuid) {
            last = heads.find(guid);
            lastGuid.assign(guid);
            looked = true;
        }
        if (!last)
            return;
        const KeptHead& head = *last;
        const RevenueLine line { r.real(3), r.real(4), r.real(5), r.real(6) };
        SaleLine out;
        out.mid = r.integer(1);
        out.headDate = head.date;
        out.sign = r.integer(2) == 22 ? 1.0 : -1.0;
        out.quant = line.quant;
        out.revenue = lineRevenue(line, head.money);
        out.cost = line.quant * r.real(7);
        visit(out);
    });
}

} // namespace tavlo::db
