/*
 * Converts transfer quantities between an item's base unit and the unit shown, and adds them up
 * per item for stock checks. A `TransferLine` holds editable text, while `keep` remembers the
 * exact base quantity behind it. `baseQty` feeds both `input` and `transferNeeds`, so what is
 * saved and what is checked agree.
 */
#include "tavlo/documents/transfer_line.h"

#include "tavlo/core/format.h"

namespace tavlo {

double transferInUnit(double base, double factor)
{
    return base / (factor > 0 ? factor : 1.0);
}

QString transferQtyText(double base, double factor)
{
    return Fmt::qty(transferInUnit(base, factor));
}

TransferLine::TransferLine(db::ItemView item_, std::vector<db::UnitOption> options_, QString qty_,
    std::optional<db::UnitOption> unit_)
    : item(std::move(item_))
    , options(std::move(options_))
    , qty(std::move(qty_))
{
    // Without a given unit the first option is taken; with no options either, `unit` keeps its
    // default.
    if (unit_)
        unit = *unit_;
    else if (!options.empty())
        unit = options.front();
}

// Choose `unit` before calling this, because its index is remembered along with the text.
void TransferLine::keep(QString text, double base)
{
    qty = std::move(text);
    _keptText = qty;
    _keptBase = base;
    _keptUnit = unit.index;
}

double TransferLine::quantity() const
{
    if (_keptBase && qty == _keptText && unit.index == _keptUnit)
        return transferInUnit(*_keptBase, unit.factor);
    return Fmt::parse(qty).value_or(0.0);
}

double TransferLine::baseQty() const
{
    // A base of 1 in a unit of 3 shows as 0.3333, which would parse back to 0.9999; the kept value
    // returns 1. Typing the same text again in the same unit brings the kept value back too.
    if (_keptBase && qty == _keptText && unit.index == _keptUnit)
        return *_keptBase;
    return Fmt::parse(qty).value_or(0.0) * unit.factor;
}

db::TransferLineInput TransferLine::input() const
{
    return {
        .mid = item.mat.mid, .qty = baseQty(), .unit = unit.index, .factor = unit.factor, .unitId = unit.uid
    };
}

std::vector<TransferNeed> transferNeeds(const std::vector<TransferLine>& lines)
{
    std::vector<TransferNeed> needs;
    // Maps an item to its index in `needs`; an index stays valid when the vector grows.
    std::map<qint64, size_t> at;
    for (const TransferLine& line : lines) {
        const qint64 mid = line.item.mat.mid;
        const auto found = at.find(mid);
        if (found == at.end()) {
            at.emplace(mid, needs.size());
            needs.push_back({ mid, line.item.mat.aNa, line.baseQty() });
        } else {
            needs[found->second].needed += line.baseQty();
        }
    }
    return needs;
}

bool transferGoesNegative(double available, double needed)
{
    // The margin absorbs floating-point residue: 0.3 less (0.1 + 0.2) is slightly below 0 but does
    // not count.
    return available - needed < -db::TransferLineState::kNothing;
}

double transferSentOf(const std::vector<db::TransferLineState>& states, qint64 mid)
{
    double sent = 0.0;
    for (const db::TransferLineState& s : states) {
        if (s.item.mid == mid)
            sent += s.sent;
    }
    return sent;
}

} // namespace tavlo
