/*
 * Indexes currency rows by id and answers whether a document is in foreign money and how its
 * amount is then written. The constructor fixes the rows and the main id, and docText relies on
 * isForeign first and sym second.
 */
#include "tavlo/services/currency_book.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/services/money.h"

#include <cmath>

namespace tavlo {

CurrencyBook::CurrencyBook(const std::vector<db::Currency>& rows)
{
    for (const db::Currency& row : rows) {
        _byCid.insert(row.cid, row);
        // Zero stands for "no main currency yet", so the first match stays.
        if (_mainId == 0 && row.isMain == 1 && row.isDelete == 0)
            _mainId = row.cid;
    }
}

QFuture<CurrencyBook> CurrencyBook::load(db::AppDatabase& database)
{
    // If the query fails, the continuation is skipped and the returned future carries the
    // exception.
    return database.ledger().allCurrencies().then(
        [](const std::vector<db::Currency>& rows) { return CurrencyBook(rows); });
}

const CurrencyBook& CurrencyBook::empty()
{
    static const CurrencyBook book;
    return book;
}

bool CurrencyBook::isForeign(qint64 cid, double rate) const
{
    if (std::abs(rate - 1) > rateTolerance)
        return true;
    // Without a known main currency, only the rate can make a document foreign.
    return cid > 0 && _mainId > 0 && cid != _mainId;
}

QString CurrencyBook::sym(qint64 cid, const QString& fallback) const
{
    if (cid < 1 || cid == _mainId)
        return fallback;
    const auto it = _byCid.constFind(cid);
    if (it == _byCid.constEnd())
        return fallback;
    return Money::symbol(*it, fallback);
}

QString CurrencyBook::docText(qint64 cid, const QString& fallbackSym, double amount, double rate) const
{
    if (!isForeign(cid, rate))
        return {};
    return Money::atRate(sym(cid, fallbackSym), amount, rate);
}

} // namespace tavlo
