/*
 * Sets up a stock count page on a test database and gives tests the means to fill it, open it and
 * answer what it asks. A test first creates items and stock, then calls start(), which returns
 * once the page has loaded. Actions on the page run asynchronously, so the helpers wait on its
 * state or on the dialogs recorded by the host. Files are never picked by hand: the page gets a
 * scripted dialog that hands back the path the test has set.
 */
#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/sheet_file_dialog.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/stock_count/stock_count_page.h"
#include "ui/page_fixture.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>

namespace tavlo::test {

// Answers the import's file question with a path set by the test (none: cancelled).
class ScriptedSheetFile : public SheetFileDialog {
public:
    QFuture<std::optional<QString>> openSheet(const QString&) override
    {
        ++asked;
        // The future is complete from the start, so the page goes on without anyone answering.
        return QtFuture::makeReadyFuture(path);
    }
    std::optional<QString> path;
    int asked = 0;
};

// A stock count page over a real database: items with stock in the main store, and helpers to
// answer the page's questions.
class StockCountTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Sections fold at once, so tests need not wait for an animation.
        FoldSection::setAnimationMs(0);
        mainStore = await(database->stock().mainStoreId());
    }

    qint64 item(
        const QString& aNa, const QString& code, double stock = 0, std::optional<qint64> wid = std::nullopt)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.uid = await(database->catalogue().unitIdByName(QStringLiteral("قطعة")));
        const qint64 mid = await(database->catalogue().saveItem(std::move(row), 1.0, 0.0, 0.0));
        // A new item has no stock of its own; an amount other than zero is posted as a count.
        if (stock != 0)
            addStock(mid, stock, wid);
        return mid;
    }
    // A posted count moving the item's stock by `delta`.
    void addStock(qint64 mid, double delta, std::optional<qint64> wid = std::nullopt)
    {
        // The two quantities differ by `delta`, so posting shifts the stock by that much, whatever
        // it was: 7 with -1 becomes 6.
        await(database->stock().saveStockCount(QDateTime::currentDateTime().addSecs(-3600), QString(),
            { { mid, db::CountQty { 0.0, delta } } }, wid ? wid : std::optional<qint64>(mainStore)));
    }
    double stockOf(qint64 mid, qint64 wid)
    {
        for (const db::ItemView& item : await(database->stock().allItemsIn(wid)))
            if (item.mat.mid == mid)
                return item.stock;
        // Means the store does not list the item.
        return -1;
    }
    qint64 draftRows()
    {
        return await(database->run([](db::DbContext& c) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblTavloCount")).toInt();
        }));
    }

    StockCountPage* start()
    {
        page = add<StockCountPage>();
        // The scripted dialog must be in place before an import starts.
        page->setFileDialog(files);
        page->resize(800, 600);
        page->show();
        EXPECT_TRUE(spinUntil([&] { return !page->loading(); }));
        return page;
    }
    // Waits until no long action or save runs.
    void settle()
    {
        EXPECT_TRUE(spinUntil([&] { return !page->busy() && !page->saving(); }));
    }
    // Waits for a dialog with `key` shown after `before` dialogs.
    QDialog* nextDialog(qsizetype before, const QString& key)
    {
        QDialog* found = nullptr;
        spinUntil([&] {
            // `before` is the number of dialogs taken ahead of the action, so an older one with
            // the same name is not matched. Null when none came in time.
            for (qsizetype i = before; i < host.dialogs.size(); ++i) {
                if (host.dialogs[i] && host.dialogs[i]->objectName() == key)
                    found = host.dialogs[i];
            }
            return found != nullptr;
        });
        return found;
    }
    // Answers the next confirmation; gives its text.
    QString answer(qsizetype before, bool ok)
    {
        QDialog* confirm = nextDialog(before, QStringLiteral("confirmDialog"));
        // ASSERT needs a function returning void, so the failure is recorded here and the null
        // handled separately.
        EXPECT_NE(confirm, nullptr);
        if (!confirm)
            return {};
        // Read before the press, which may close the dialog.
        const QString text = confirm->findChild<ShortBody*>()->hint()->text();
        press(confirm, ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
        return text;
    }
    bool snackShows(const QString& text)
    {
        return spinUntil([&] { return snack() == text; });
    }

    qint64 mainStore = 0;
    StockCountPage* page = nullptr;
    std::shared_ptr<ScriptedSheetFile> files = std::make_shared<ScriptedSheetFile>();
};

} // namespace tavlo::test
