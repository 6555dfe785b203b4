/*
 * Fills a shop database with numbered items and their prices, then sells from it. The items go in
 * through plain SQL inside one transaction, while a sale goes through the posting path as a
 * finished invoice with its lines. Both block the caller until the work has ended.
 */
#include "tools/support/shop_items.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tools/support/wait_future.h"

#include <QDateTime>
#include <QStringList>

namespace tavlo::tools {

void fillItems(db::AppDatabase& database, const ShopItems& items)
{
    // Names and values grow in step, so the n-th column always meets the n-th bound price.
    QStringList columns;
    db::SqlArgs prices;
    for (const auto& [name, value] : { std::pair { "Price1", items.price1 },
             std::pair { "Price3", items.price3 }, std::pair { "Price4", items.price4 } }) {
        if (value > 0) {
            columns << QString::fromLatin1(name);
            prices.push_back(value);
        }
    }
    // With price1 and price4 set this reads "(MID, Price1, Price4) VALUES (?, ?, ?)", the first
    // mark being the item's id. With no price set it is not run, as the loop skips it.
    const QString priceSql
        = QStringLiteral("INSERT INTO tblMatPrices (MID, %1) VALUES (?%2)")
              .arg(columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columns.size()));
    wait(database.transaction([&](db::DbContext& c) {
        const int count = items.count;
        for (int i = 1; i <= count; ++i) {
            const qint64 mid = c.insert(
                QStringLiteral(
                    "INSERT INTO tblMats (GUID, Code, ANa, ENa, FBalance, CATID) VALUES (?, ?, ?, ?, ?, ?)"),
                { db::newGuid(), QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0')),
                    QStringLiteral("صنف رقم %1").arg((i * 7919) % count), QStringLiteral("Item %1").arg(i),
                    items.balance(i), items.group(i) },
                { QStringLiteral("tblMats") });
            if (columns.isEmpty())
                continue;
            db::SqlArgs args { mid };
            args.insert(args.end(), prices.begin(), prices.end());
            c.execute(priceSql, args, { QStringLiteral("tblMatPrices") });
        }
    }));
}

void postSale(db::AppDatabase& database, const std::vector<qint64>& mids, qint64& number)
{
    // The counter is raised before use, so afterwards the caller's variable holds this sale's
    // number: 41 passed in posts sale 42.
    db::InvoiceHead head(db::newGuid(), QDateTime::currentDateTime(), ++number, DocCode::Sale);
    std::vector<db::MatMovesCompanion> lines;
    for (const qint64 mid : mids) {
        db::MatMovesCompanion m;
        m.mid = mid;
        m.quant = 1.0;
        m.price = 10.0;
        lines.push_back(m);
        head.matTotal += 10.0;
    }
    head.total = head.matTotal;
    database.posting().saveInvoice(std::move(head), std::move(lines)).waitForFinished();
}

} // namespace tavlo::tools
