#pragma once

#include "tavlo/db/ledger_types.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <vector>

namespace tavlo {

namespace db {
class AppDatabase;
}

// The currencies of many documents at once, deleted ones included, so that a document in a
// currency deleted later still shows its symbol. A plain value, read-only once made.
class CurrencyBook {
public:
    CurrencyBook() = default;
    // A later row with the same id replaces an earlier one; the main currency is the first live
    // row marked main.
    explicit CurrencyBook(const std::vector<db::Currency>& rows);

    // Every currency row, deleted ones included.
    static QFuture<CurrencyBook> load(db::AppDatabase& database);
    // The shared book without rows, shown until the currencies are loaded.
    static const CurrencyBook& empty();

    // A rate other than 1, or a known currency other than the main one.
    bool isForeign(qint64 cid, double rate) const;
    // The currency's symbol; the fallback for the main currency, for an id below 1 and for an
    // unknown id.
    QString sym(qint64 cid, const QString& fallback) const;
    // "$ 120.00 @ 13,000" for a foreign document, else the empty text.
    QString docText(qint64 cid, const QString& fallbackSym, double amount, double rate) const;

    const QHash<qint64, db::Currency>& byCid() const { return _byCid; }
    qint64 mainId() const { return _mainId; }

private:
    QHash<qint64, db::Currency> _byCid;
    qint64 _mainId = 0;
};

} // namespace tavlo
