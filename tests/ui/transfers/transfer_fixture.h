/*
 * Prepares a small shop for the transfer page tests and wraps the asynchronous database calls so
 * that a test reads as plain steps. Setup saves stores, units, items and opening stock in that
 * order, because later records need the ids of earlier ones. To drive a dialog, a test notes the
 * dialog count, starts the page action, fetches the dialog with `dialogAfter`, passes it to
 * `answer` and then awaits the action's future.
 */
#pragma once

#include "quv_ui/src/look.h"
#include "ui/page_fixture.h"

#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/mats_table.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/schema/units_table.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/transfers/transfer_page.h"

#include <QDialog>
#include <QPushButton>

namespace tavlo::test {

// A shop with the main store and a branch, item `a` (10 in the main store, with a box of 12 as
// its second unit) and item `b` (10 in the main store); pages go on a navigator.
class TransferTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        main = await(database->stock().mainStoreId());
        branch = addStore(QStringLiteral("الفرع"));
        db::UnitsCompanion piece;
        piece.aNa = QStringLiteral("قطعة");
        const qint64 pieceId = await(database->catalogue().saveUnit(piece));
        db::UnitsCompanion box;
        box.aNa = QStringLiteral("علبة");
        const qint64 boxId = await(database->catalogue().saveUnit(box));
        a = addItem(QStringLiteral("مادة أ"), [&](db::MatsCompanion& row) {
            row.uid = pieceId;
            row.uid2 = boxId;
            // One box holds 12 pieces, so a quantity of 24 pieces can be shown as 2 boxes.
            row.cu2 = 12.0;
        });
        b = addItem(QStringLiteral("مادة ب"));
        await(database->stock().setOpenings(main, { { a, 10.0 }, { b, 10.0 } }));
        home = new QWidget;
        // `home` is the bottom of the stack, so a depth of 1 means that no pushed page is left.
        nav = new Navigator(home, root());
        nav->resize(800, 600);
        nav->show();
    }

    qint64 addStore(const QString& name)
    {
        db::StocksCompanion store;
        store.aNa = name;
        return await(database->stock().saveStore(store));
    }
    qint64 addItem(const QString& name, const std::function<void(db::MatsCompanion&)>& more = {})
    {
        db::MatsCompanion row;
        row.aNa = name;
        // The code is built from the name, so items with different names get different codes.
        row.code = QStringLiteral("C-") + name;
        // Runs after the defaults, so a caller can replace them as well as add fields. An empty
        // `std::function` throws when called, hence the check.
        if (more)
            more(row);
        return await(database->catalogue().saveItem(row, 5.0, 4.0));
    }
    // The result is dereferenced directly, so `mid` must be the id of a saved item.
    db::ItemView item(qint64 mid) { return *await(database->catalogue().itemById(mid)); }
    double stock(qint64 mid, qint64 wid) { return await(database->stock().stockOfIn(mid, wid)); }

    QString send(std::vector<db::TransferLineInput> lines, bool twoStage, qint64 from, qint64 to)
    {
        db::TransferInput in;
        in.date = QDateTime(QDate(2024, 3, 10), QTime(9, 30));
        in.from = from;
        in.to = to;
        in.lines = std::move(lines);
        // True leaves the goods on the way until the branch receives them; false completes the
        // transfer in one stage, with nothing to receive or return.
        in.twoStage = twoStage;
        return await(database->stock().saveTransfer(in));
    }
    // Reads the stored row afresh, so a test can compare it with the copy the page holds in
    // `_saved`. The guid must exist.
    db::Transfer head(const QString& guid) { return *await(database->stock().transferByGuid(guid)); }
    std::vector<db::TransferLineState> lines(const QString& guid)
    {
        return await(database->stock().transferLines(guid));
    }

    // Opens the document and waits until it has loaded.
    TransferPage* open(std::optional<QString> guid = std::nullopt)
    {
        // Without a guid the page opens with no saved transfer to load.
        auto* page = new TransferPage(std::move(guid), nav);
        nav->push(page);
        EXPECT_TRUE(spinUntil([&] { return !page->_loading; }));
        return page;
    }
    bool closed()
    {
        return spinUntil([&] { return nav->depth() == 1; });
    }

    // The dialog the page showed last, once it is there.
    QDialog* dialogAfter(qsizetype shown)
    {
        // `shown` is the number of dialogs before the action; a count taken after the dialog
        // appeared would wait for one more. When the wait fails, the result may be null, which
        // `answer` checks.
        EXPECT_TRUE(spinUntil([&] { return host.dialogs.size() > shown && host.last(); }));
        return host.last();
    }
    void answer(QDialog* dialog, bool ok)
    {
        ASSERT_NE(dialog, nullptr);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    }

    // The ids stay 0 until `SetUp` has saved the records, and each test gets its own set.
    qint64 main = 0;
    qint64 branch = 0;
    qint64 a = 0;
    qint64 b = 0;
    QWidget* home = nullptr;
    Navigator* nav = nullptr;
};

} // namespace tavlo::test
