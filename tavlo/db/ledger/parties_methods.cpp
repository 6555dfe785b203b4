// Parties, pay and delivery methods, expense kinds.
#include "tavlo/db/ledger/ledger.h"

#include "tavlo/core/text_limits.h"
#include "tavlo/db/master_save.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db::ledger {

namespace {

const QString kPartyRows = QStringLiteral("tblCustSupp");
const QString kMethods = QStringLiteral("tblEmpProf");
const QString kExpenseRows = QStringLiteral("tblExpenses");

// The Tp value that defaultPayMethod looks for first.
constexpr int kCashBox = 37;
// The Tp value by which both delivery lists filter.
constexpr int kDelivery = 50;

// Marks one row deleted; the row stays for the documents that name it.
void markDeleted(DbContext& c, const QString& table, const QString& key, qint64 id)
{
    // Table and key names cannot be bound in SQL, so they are pasted in and must stay literals of
    // this file; the time and the id are bound.
    c.execute(QStringLiteral("UPDATE %1 SET IsDelete = 1, UpdatedAt = ? WHERE %2 = ?").arg(table, key),
        { QDateTime::currentDateTime(), id }, { table });
}

std::vector<Party> partiesOf(DbContext& c, int mType, const QString& search)
{
    // A search of blanks alone becomes empty here and lists the whole kind instead of matching
    // names that hold blanks.
    const QString text = search.trimmed();
    if (text.isEmpty())
        return selectRows<CustSuppTable>(c,
            QStringLiteral("SELECT * FROM tblCustSupp WHERE IsDelete = 0 AND MType = ? ORDER BY ANa ASC"),
            { mType });
    // No stored text is that long, and SQLite refuses a pattern of more than 50,000 bytes.
    if (textTooLong(text))
        return {};
    // The text is bound, never pasted: its % and _ act as wildcards and nothing else.
    return selectRows<CustSuppTable>(c,
        QStringLiteral("SELECT * FROM tblCustSupp WHERE IsDelete = 0 AND MType = ?1 "
                       "AND (ANa LIKE ?2 OR ENa LIKE ?2 OR Tel LIKE ?2) ORDER BY ANa ASC"),
        { mType, QStringLiteral("%") + text + QStringLiteral("%") });
}

std::vector<PayMethod> methodsWhere(DbContext& c, const QString& where, const SqlArgs& args = {})
{
    // The condition is pasted as it stands, so callers pass literals and put values into args. The
    // NatID order matters: defaultPayMethod takes the first match in it.
    return selectRows<EmpProfTable>(c,
        QStringLiteral("SELECT * FROM tblEmpProf WHERE ") + where + QStringLiteral(" ORDER BY NatID ASC"),
        args);
}

} // namespace

// ---- Parties

qint64 saveParty(DbContext& c, CustSuppCompanion row)
{
    // The member pointer tells the shared save which field is the row's key.
    return saveMasterRow(c, std::move(row), &CustSuppCompanion::mid);
}

bool partyHasMovements(DbContext& c, qint64 mid)
{
    // One number bound as ?1 serves all three counts. With 0 sales, 2 purchases and 1 voucher the
    // sum is 3 and the answer true. COUNT never gives NULL, so the sum is a number even for an
    // unknown party.
    return c.scalar(QStringLiteral(
                        "SELECT (SELECT COUNT(*) FROM tblSaleInvoice WHERE CSid = ?1 AND IsDelete = 0) "
                        "+ (SELECT COUNT(*) FROM tblBayInvoice WHERE CSid = ?1 AND IsDelete = 0) "
                        "+ (SELECT COUNT(*) FROM tblTakePayment WHERE CSid = ?1 AND IsDelete = 0) AS n"),
                { mid })
               .toInt()
        > 0;
}

bool deleteParty(DbContext& c, qint64 mid)
{
    // The check must come before the mark, so that a party named by live documents stays in the
    // lists.
    if (partyHasMovements(c, mid))
        return false;
    markDeleted(c, kPartyRows, QStringLiteral("MID"), mid);
    // True says that no movement stood in the way; it does not tell whether a row had this id.
    return true;
}

std::optional<Party> partyById(DbContext& c, qint64 mid)
{
    // No IsDelete condition: a document that names a deleted party can still look it up.
    return selectFirstRow<CustSuppTable>(
        c, QStringLiteral("SELECT * FROM tblCustSupp WHERE MID = ?"), { mid });
}

std::vector<Party> allParties(DbContext& c)
{
    return selectRows<CustSuppTable>(
        c, QStringLiteral("SELECT * FROM tblCustSupp WHERE IsDelete = 0 ORDER BY ANa ASC"));
}

// ---- Pay and delivery methods

qint64 savePayMethod(DbContext& c, EmpProfCompanion row)
{
    return saveMasterRow(c, row, &EmpProfCompanion::natId);
}

int deletePayMethod(DbContext& c, qint64 natId)
{
    // The count of changed rows is the answer, so an unknown id gives 0.
    return c.execute(QStringLiteral("UPDATE tblEmpProf SET IsDelete = 1, UpdatedAt = ? WHERE NatID = ?"),
        { QDateTime::currentDateTime(), natId }, { kMethods });
}

std::vector<PayMethod> payMethods(DbContext& c, bool activeOnly)
{
    return methodsWhere(
        c, activeOnly ? QStringLiteral("IsDelete = 0 AND IsActive = 1") : QStringLiteral("IsDelete = 0"));
}

std::optional<PayMethod> defaultPayMethod(DbContext& c)
{
    // The rows come in NatID order. With active methods of NatID 1 (Tp 5), 2 (Tp 37) and 3 (Tp
    // 37), the loop returns number 2.
    const std::vector<PayMethod> active = payMethods(c, true);
    for (const PayMethod& m : active) {
        if (m.tp == kCashBox)
            return m;
    }
    // Without this test front() would be called on an empty vector, which is undefined.
    if (active.empty())
        return std::nullopt;
    // No method has the preferred Tp, so the active one with the lowest NatID stands in.
    return active.front();
}

std::vector<PayMethod> deliveryMethods(DbContext& c)
{
    return methodsWhere(c, QStringLiteral("IsDelete = 0 AND IsActive = 1 AND Tp = ?"), { kDelivery });
}

// ---- Expense kinds

qint64 saveExpense(DbContext& c, ExpensesCompanion row)
{
    return saveMasterRow(c, row, &ExpensesCompanion::expId);
}

bool deleteExpense(DbContext& c, qint64 expId)
{
    // Deleted vouchers do not hold an expense kind back; a single live one does.
    const qint64 uses = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM tblTakePayment "
                                                "WHERE ExpID = ? AND IsDelete = 0"),
                             { expId })
                            .toInt();
    if (uses > 0)
        return false;
    markDeleted(c, kExpenseRows, QStringLiteral("ExpID"), expId);
    return true;
}

std::vector<Expense> expensesList(DbContext& c)
{
    return selectRows<ExpensesTable>(
        c, QStringLiteral("SELECT * FROM tblExpenses WHERE IsDelete = 0 ORDER BY ExpID ASC"));
}

std::optional<Expense> expenseById(DbContext& c, qint64 expId)
{
    // Finds deleted kinds too, so an old voucher can still name its own.
    return selectFirstRow<ExpensesTable>(
        c, QStringLiteral("SELECT * FROM tblExpenses WHERE ExpID = ?"), { expId });
}

std::vector<Party> parties(DbContext& c, int mType, const QString& search)
{
    return partiesOf(c, mType, search);
}

std::vector<PayMethod> allPayMethods(DbContext& c)
{
    // Gives payMethods the context-only signature that a watch needs.
    return payMethods(c, false);
}

std::vector<PayMethod> allDeliveryMethods(DbContext& c)
{
    // The same filter as deliveryMethods without IsActive, so switched-off methods stay visible
    // here.
    return methodsWhere(c, QStringLiteral("IsDelete = 0 AND Tp = ?"), { kDelivery });
}

} // namespace tavlo::db::ledger
