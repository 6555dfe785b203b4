/*
 * Gathers what a save is judged by and writes the invoice if the judge agrees. saveCheckedInvoice
 * runs saveCheckFacts, hands the facts to the caller's judge and, on a yes, goes on to
 * saveEditedInvoice, which can also be called alone to save unjudged.
 */
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/stock/stock.h"

namespace tavlo::db::posting {

SaveCheckFacts saveCheckFacts(DbContext& c, const SaveCheckAsk& ask)
{
    SaveCheckFacts facts;
    for (const Mat& item : ask.items) {
        const std::vector<qint64> ids = catalogue::xCenterIds(item.xCenterList);
        // An item without ids still gets an entry, an empty list.
        facts.attributes[item.mid]
            = ids.empty() ? std::vector<XCenterDef>() : catalogue::xCenterDefsOf(c, ids);
    }
    if (ask.party)
        facts.partyBalance = ledger::partyBalance(c, *ask.party);
    // Without stock items the main store, levels and stored lines all keep their initial values,
    // even if storedGuid is given.
    if (!ask.stockItems.empty()) {
        facts.mainStore = stock::mainStoreId(c);
        const qint64 store = ask.wid.value_or(facts.mainStore);
        facts.levels = stock::stockOfEachIn(c, ask.stockItems, store);
        if (ask.storedGuid)
            facts.storedLines = linesOf(c, *ask.storedGuid);
    }
    return facts;
}

InvoiceHead saveEditedInvoice(DbContext& c, InvoiceHead head, const std::vector<MatMovesCompanion>& lines,
    bool numberIt, std::optional<qint64> heldTicket)
{
    c.transaction([&] {
        // Numbering, saving and removing the held ticket share one transaction, so a failed save
        // uses up no number and leaves the ticket in place.
        if (numberIt)
            head.iNum = nextInvoiceNumber(c, int(head.iType));
        saveInvoice(c, head, lines);
        if (heldTicket)
            deleteHeld(c, *heldTicket);
    });
    return head;
}

CheckedSave saveCheckedInvoice(DbContext& c, const SaveCheckAsk& ask, const SaveJudge& passes,
    InvoiceHead head, const std::vector<MatMovesCompanion>& lines, bool numberIt,
    std::optional<qint64> heldTicket)
{
    CheckedSave answer;
    // The facts and the write in one transaction: what was judged is what the write finds.
    c.transaction([&] {
        answer.facts = saveCheckFacts(c, ask);
        // On a refusal written isn't assigned, but the facts still go back to the caller.
        if (passes(answer.facts))
            answer.written = saveEditedInvoice(c, std::move(head), lines, numberIt, heldTicket);
    });
    return answer;
}

} // namespace tavlo::db::posting
