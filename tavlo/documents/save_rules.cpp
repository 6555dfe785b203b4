/*
 * Judges whether an invoice may be saved, in two steps. The first copies from the open document
 * just what the checks read, so the second works on that copy and the database facts alone.
 * Judging ends at the first broken rule, but the stock check runs through to its end and gathers
 * the name of each short item.
 */
#include "tavlo/documents/save_rules.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/services/money.h"

#include <algorithm>

namespace tavlo {

SaveRules SaveRules::of(const InvoiceState& s)
{
    SaveRules rules;
    rules.lines.reserve(s.lines.size());
    for (const InvoiceLine& line : s.lines) {
        SaveRuleLine r;
        r.mid = line.item.mat.mid;
        r.service = line.item.mat.isMat == 11;
        // Stock is compared in base units: 2 boxes with a factor of 12 in cu count as 24.
        r.baseQty = line.qty * line.cu;
        r.name = line.item.mat.aNa;
        for (const db::XAnswer& a : line.answers) {
            if (!a.text.isEmpty())
                r.answered.push_back(a.id);
        }
        if (const auto known = s.xdefCache.find(r.mid); known != s.xdefCache.end())
            rules.knownDefs.emplace(r.mid, known->second);
        rules.lines.push_back(std::move(r));
    }
    if (s.iType == 22 && s.howBill == 2 && s.party && s.party->maxBalance > 0) {
        Credit credit;
        credit.party = s.party->aNa;
        credit.net = round2(s.total() * s.rate);
        const std::optional<db::InvoiceHead>& stored = s.head;
        // If the document was stored as cash or for another party, this account holds nothing of
        // it and alreadyOn stays 0.
        if (stored && stored->howBill == 2 && stored->csId == s.party->mid)
            credit.alreadyOn = stored->lTotal;
        credit.limit = s.party->maxBalance;
        rules.credit = credit;
    }
    rules.stockChecked = DocType::stockMode(s.iType) < 0;
    rules.wid = s.wid;
    return rules;
}

SaveVerdict judgeSave(const SaveRules& rules, const db::SaveCheckFacts& facts)
{
    SaveVerdict verdict;

    // Required answers, line by line.
    for (const SaveRuleLine& line : rules.lines) {
        // What the facts hold for an item wins over the document's copy. An item found in neither
        // is passed over, so unknown definitions do not block a save.
        const std::vector<db::XCenterDef>* defs = nullptr;
        if (const auto read = facts.attributes.find(line.mid); read != facts.attributes.end())
            defs = &read->second;
        else if (const auto known = rules.knownDefs.find(line.mid); known != rules.knownDefs.end())
            defs = &known->second;
        if (!defs)
            continue;
        for (const db::XCenterDef& def : *defs) {
            if (def.attribute.required != 1)
                continue;
            if (std::find(line.answered.begin(), line.answered.end(), def.attribute.id)
                == line.answered.end()) {
                verdict.kind = SaveVerdict::Kind::Unanswered;
                verdict.item = line.name;
                verdict.attribute = def.attribute.aNa;
                return verdict;
            }
        }
    }

    // The credit limit, without counting twice what the stored document put on the account.
    if (rules.credit) {
        const SaveRules::Credit& credit = *rules.credit;
        const double balance = facts.partyBalance - credit.alreadyOn;
        // With a balance of 900, of which 200 came from this document, a net of 250 gives 950 and
        // passes a limit of 1000. The 0.005 lets a sum that lands on the limit pass despite
        // floating-point residue.
        if (balance + credit.net > credit.limit + 0.005) {
            verdict.kind = SaveVerdict::Kind::OverCredit;
            verdict.party = credit.party;
            verdict.balance = balance + credit.net;
            verdict.limit = credit.limit;
            return verdict;
        }
    }

    // The stock: what the document takes, per item in base units, against the store's stock
    // without what this document took when it was stored.
    if (!rules.stockChecked || facts.levels.empty())
        return verdict;
    const qint64 store = rules.wid.value_or(facts.mainStore);
    std::vector<qint64> judged;
    for (const SaveRuleLine& line : rules.lines) {
        if (line.service || std::find(judged.begin(), judged.end(), line.mid) != judged.end())
            continue;
        judged.push_back(line.mid);
        double need = 0;
        for (const SaveRuleLine& other : rules.lines)
            if (other.mid == line.mid)
                need += other.baseQty;
        // The stock items were asked in this same order.
        const size_t k = judged.size() - 1;
        // Services and repeated items take no place in levels, so k counts distinct stock items. A
        // missing level reads as 0.
        double without = k < facts.levels.size() ? facts.levels[k] : 0.0;
        for (const db::MatMove& m : facts.storedLines) {
            // The mode carries the sign: a level of 5 with 3 taken out at mode -1 gives 8, so a
            // need of 8 passes.
            if (m.mid == line.mid && m.wid.value_or(facts.mainStore) == store)
                without -= m.quant * double(m.mode);
        }
        if (without - need < -1e-9)
            verdict.shortItems.append(line.name);
    }
    if (!verdict.shortItems.isEmpty())
        verdict.kind = SaveVerdict::Kind::ShortStock;
    return verdict;
}

} // namespace tavlo
