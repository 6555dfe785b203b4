#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/db/save_checks.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tavlo {

struct InvoiceState;

// The checks of an invoice's save that need what the file holds (the required answers, the credit
// limit, the stock in base units), as one pure function over a copy of what they read of the
// document. The copy can travel to the database worker, so that a sale that passes them all is
// written in the job that read the facts; the editor judges the same way on the UI thread when it
// has to refuse or ask.

struct SaveRuleLine {
    qint64 mid = 0;
    bool service = false; // never counted in the stock
    double baseQty = 0;
    QString name;
    // The attributes this line answers with a text.
    std::vector<qint64> answered;
};

struct SaveRules {
    std::vector<SaveRuleLine> lines;
    // The attributes already known of the line items; the facts bring the rest.
    std::map<qint64, std::vector<db::XCenterDef>> knownDefs;
    struct Credit {
        QString party;
        // The document's amount in the main currency.
        double net = 0;
        // What the stored document already put on the account.
        double alreadyOn = 0;
        double limit = 0;
    };
    std::optional<Credit> credit;
    bool stockChecked = false;
    std::optional<qint64> wid;

    static SaveRules of(const InvoiceState& state);
};

struct SaveVerdict {
    enum class Kind { Pass, Unanswered, OverCredit, ShortStock };
    Kind kind = Kind::Pass;
    // Unanswered: the item and the attribute it lacks.
    QString item;
    QString attribute;
    // OverCredit: the balance with this document, against the limit.
    QString party;
    double balance = 0;
    double limit = 0;
    // ShortStock: the items, in the order of their first lines.
    QStringList shortItems;

    bool passes() const { return kind == Kind::Pass; }
};

// The first rule that fails, in the order required answers, credit limit, stock.
SaveVerdict judgeSave(const SaveRules& rules, const db::SaveCheckFacts& facts);

} // namespace tavlo
