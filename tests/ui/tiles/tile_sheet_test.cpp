/*
 * Drives the sheet that picks items by tiles for a document, with a plain map standing for that
 * document. The sheet learns quantities, prices, stock and its title through callbacks and adds
 * items through another one. The future it returns stays open as long as the sheet does, and every
 * way of closing it has to complete that future, since the caller waits on it.
 */
#include "tiles_fixture.h"

#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/tiles/tile_sheet.h"

#include <QLabel>
#include <QLineEdit>

#include <map>

namespace tavlo::test {
namespace {

using TileAdd = std::function<QFuture<void>(const db::ItemView&)>;

class TileSheetTest : public TilesTest {
protected:
    // The callbacks capture the fixture, so cart has to outlive the sheet. The title adds up
    // quantities, not items: two taps on one item read "Lines: 2".
    QFuture<void> open()
    {
        return pickItemsByTiles(
            ContextX::control(root()), [this](const db::ItemView& v) { return cart[v.mat.mid]; },
            // Typed, so that the invoice editor's stand-in of the same name never matches better.
            TileAdd([this](const db::ItemView& v) {
                cart[v.mat.mid] += 1;
                return QtFuture::makeReadyFuture();
            }),
            [](const db::ItemView&) { return 2.5; },
            [](const db::ItemView&) { return std::optional<double>(); },
            [this] {
                double n = 0;
                for (const auto& [mid, q] : cart)
                    n += q;
                return QStringLiteral("Lines: %1").arg(n);
            },
            true);
    }
    // Quantity taken so far, by item id.
    std::map<qint64, double> cart;
};

// The second tap is sent without waiting for the first, and both have to count. Adding is
// asynchronous, hence the wait for the cart and for the end of the running tap before the title is
// read.
TEST_F(TileSheetTest, TapsAddToTheDocumentTheTitleFollowsAndDoneCloses)
{
    const qint64 milk = addItem(QStringLiteral("milk"));
    QFuture<void> closed = open();
    auto* sheet = qobject_cast<TileSheet*>(dialog(QStringLiteral("tileSheet")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(
        sheet->findChild<QLabel*>(QStringLiteral("tileSheetTitle"))->text(), QStringLiteral("Lines: 0"));
    ItemTilePanel* p = sheet->panel();
    ASSERT_NE(p->searchField(), nullptr); // its own search field
    ASSERT_TRUE(shows(p, { QStringLiteral("milk") }));

    p->tap(*p->shownItem(0));
    p->tap(*p->shownItem(0));
    ASSERT_TRUE(spinUntil([&] { return cart[milk] == 2 && !p->tapRunning(); }));
    EXPECT_TRUE(spinUntil([&] {
        return sheet->findChild<QLabel*>(QStringLiteral("tileSheetTitle"))->text()
            == QStringLiteral("Lines: 2");
    }));
    EXPECT_FALSE(closed.isFinished());
    press(sheet, QStringLiteral("tileSheetDone"));
    EXPECT_TRUE(spinUntil([&] { return closed.isFinished(); }));
}

TEST_F(TileSheetTest, ClosingWithoutDoneCompletesToo)
{
    addItem(QStringLiteral("milk"));
    QFuture<void> closed = open();
    QDialog* sheet = dialog(QStringLiteral("tileSheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    EXPECT_TRUE(spinUntil([&] { return closed.isFinished(); }));
    EXPECT_TRUE(cart.empty());
}

// The callbacks are left empty on purpose: with no screen the function has to return a finished
// future before it calls one of them or opens a dialog.
TEST_F(TileSheetTest, NoSheetOnceTheScreenIsGone)
{
    ControlContext ctx = ContextX::control(root());
    ctx.screen = nullptr;
    QFuture<void> closed = pickItemsByTiles(
        ctx, {}, TileAdd(), {}, {}, [] { return QString(); }, false);
    EXPECT_TRUE(closed.isFinished());
    EXPECT_TRUE(host.dialogs.isEmpty());
}

} // namespace
} // namespace tavlo::test
