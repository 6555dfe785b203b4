#include "ui/page_fixture.h"

#include "tavlo/services/image_service.h"
#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/ui/pictures/item_picture_strip.h"
#include "tavlo/ui/pictures/picture_slot.h"
#include "tavlo/ui/pictures/picture_viewer.h"
#include "tavlo/ui/pictures/picture_zoom_view.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

namespace tavlo::test {

namespace {

// Answers the file chooser with fixed paths.
class FixedPictureFiles : public PictureFilesDialog {
public:
    explicit FixedPictureFiles(QStringList paths)
        : _paths(std::move(paths))
    {
    }
    // The future is already finished when it is returned and both arguments are ignored, so any
    // waiting left in a pick belongs to the strip and not to the chooser.
    QFuture<QStringList> openPictures(const QString&, const QStringList&) override
    {
        ++opened;
        return QtFuture::makeReadyFuture(_paths);
    }
    // Lets a test prove that a full strip refuses without asking for files.
    int opened = 0;

private:
    QStringList _paths;
};

QByteArray pngOf(const QColor& colour, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels, so it is filled before it is saved.
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so the array is complete after save() and must
    // outlive the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString pictureText(const QColor& colour)
{
    return *ImageService::encode(pngOf(colour));
}

class PictureStripTest : public PageTest {
protected:
    // The strip is a child of root(), which owns it, so tests never delete it. At the default
    // width of 600 the slots reach their upper limit of 88.
    ItemPictureStrip* strip(const QStringList& pictures, int width = 600)
    {
        auto* s = new ItemPictureStrip(
            pictures, [this](const QStringList& list) { changes.append(list); }, root());
        s->resize(width, 200);
        s->show();
        return s;
    }
    // One entry per callback, oldest first, so the size also tells how many changes were reported.
    QList<QStringList> changes;
};

// Indexes count from zero: making index 3 of A B C D the main one moves D to the front and shifts
// the others back by one. An index outside the list, such as 4 of four or -1, gives the list back
// unchanged.
TEST(PictureStripList, MakeMainAndRemoveKeepTheOtherPicturesInOrder)
{
    const QStringList abcd { "A", "B", "C", "D" };
    const struct {
        const char* what;
        QStringList got;
        QStringList expected;
    } cases[] = {
        { "make main 3", ItemPictureStrip::madeMain(abcd, 3), { "D", "A", "B", "C" } },
        { "make main 1", ItemPictureStrip::madeMain(abcd, 1), { "B", "A", "C", "D" } },
        { "make main 0", ItemPictureStrip::madeMain(abcd, 0), abcd },
        { "make main past the end", ItemPictureStrip::madeMain(abcd, 4), abcd },
        { "remove the last of three", ItemPictureStrip::removed({ "A", "B", "C" }, 2), { "A", "B" } },
        { "remove the main", ItemPictureStrip::removed({ "A", "B", "C" }, 0), { "B", "C" } },
        { "remove the only one", ItemPictureStrip::removed({ "A" }, 0), {} },
        { "remove before the start", ItemPictureStrip::removed({ "A" }, -1), { "A" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(PictureStripList, SlotsShareTheWidthWithinTheirClampsAndMakeMainNeeds56)
{
    // The expected sizes agree with (width - 24) / 5 rounded down and held between 40 and 88: 303
    // gives 55 and 304 gives 56, the first size with a make-main corner, while 200 would give 35
    // and is raised to 40.
    const struct {
        int width;
        int slot;
        bool makeMain;
    } cases[] = {
        { 0, 40, false },
        { 200, 40, false },
        { 250, 45, false },
        { 303, 55, false },
        { 304, 56, true },
        { 400, 75, true },
        { 464, 88, true },
        { 1920, 88, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemPictureStrip::slotSize(c.width), c.slot) << c.width;
        EXPECT_EQ(ItemPictureStrip::showsMakeMain(ItemPictureStrip::slotSize(c.width)), c.makeMain)
            << c.width;
    }
}

TEST_F(PictureStripTest, SlotsShowPicturesTheBandAndTheCornerButtonsAndDecodeEachTextOnce)
{
    const QStringList pictures { pictureText(Qt::red), QStringLiteral("not base64 !!"),
        pictureText(Qt::blue) };
    ItemPictureStrip* s = strip(pictures);
    EXPECT_EQ(s->currentSlotSize(), 88);
    EXPECT_EQ(s->countLabel()->text(), QStringLiteral("3 / 5"));
    EXPECT_TRUE(s->addButton()->isEnabled());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const PictureSlot* slot = s->slotAt(i);
        EXPECT_EQ(slot->state().filled, i < 3);
        EXPECT_EQ(slot->removeButton()->isVisibleTo(s), i < 3);
        // The main picture in slot 0 can be removed but not made main again, and the two empty
        // slots have neither corner.
        EXPECT_EQ(slot->makeMainButton()->isVisibleTo(s), i > 0 && i < 3);
        EXPECT_EQ(slot->band(), i == 0 ? QStringLiteral("Main") : QString());
    }
    EXPECT_FALSE(s->slotAt(0)->state().image.isNull());
    // The text that is no picture shows the broken-picture icon and stays in the list.
    EXPECT_TRUE(s->slotAt(1)->state().image.isNull());
    // The text that failed to decode counts too, so a broken entry is not tried again at each
    // refresh.
    EXPECT_EQ(s->decodeCount(), 3);

    // Narrower than 304: no make-main corner; the texts are not decoded again.
    s->resize(280, 200);
    EXPECT_EQ(s->currentSlotSize(), 51);
    EXPECT_FALSE(s->slotAt(1)->makeMainButton()->isVisibleTo(s));
    s->resize(600, 200);
    s->_makeMain(2);
    // The order is now blue, red, broken, yet nothing was decoded again: a decoded image follows
    // its text, not its slot.
    EXPECT_EQ(s->decodeCount(), 3);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last(), (QStringList { pictures[2], pictures[0], pictures[1] }));

    // A tap on a remove corner takes that picture out at once.
    s->slotAt(1)->removeButton()->click();
    // After the reorder slot 1 holds red, so blue and the broken text remain.
    EXPECT_EQ(changes.last(), (QStringList { pictures[2], pictures[1] }));
    EXPECT_EQ(s->decodeCount(), 3);
}

TEST_F(PictureStripTest, AddingTakesOnlyTheFreeSlotsAndSaysHowManyWereLeft)
{
    QTemporaryDir files;
    QStringList paths;
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (int i = 0; i < 4; ++i) {
        const QString path = files.filePath(QStringLiteral("p%1.png").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngOf(colours[i]));
        paths << path;
    }
    // Two of the five places are taken, so the first three of the four files fit and one is left
    // out.
    const QStringList two { pictureText(Qt::black), pictureText(Qt::white) };
    ItemPictureStrip* s = strip(two);
    auto chooser = std::make_shared<FixedPictureFiles>(paths);
    s->setFilesDialog(chooser);
    s->_add();
    // These checks must come before any event processing: while the pick runs, the first free slot
    // spins, the next one is deaf and the add button is off.
    EXPECT_TRUE(s->busy());
    EXPECT_TRUE(s->slotAt(2)->state().spinning);
    EXPECT_TRUE(s->slotAt(3)->state().deaf);
    EXPECT_FALSE(s->addButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return s->picksDone() == 1; }));
    EXPECT_FALSE(s->busy());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last().size(), 5);
    // New pictures go behind the old ones, so the main picture stays the same.
    EXPECT_EQ(changes.last().mid(0, 2), two);
    EXPECT_EQ(snack(), QStringLiteral("1 not added: five pictures at most"));

    // Full: the button is off and a further add only says so.
    s->setPictures(changes.last());
    EXPECT_FALSE(s->addButton()->isEnabled());
    EXPECT_EQ(s->countLabel()->text(), QStringLiteral("5 / 5"));
    s->_add();
    EXPECT_EQ(snack(), QStringLiteral("All five pictures are in use"));
    // The second _add() stopped before it reached the chooser.
    EXPECT_EQ(chooser->opened, 1);

    // A file that cannot be read leaves the list as it was.
    s->setPictures(two);
    s->setFilesDialog(std::make_shared<FixedPictureFiles>(QStringList { files.filePath("missing.png") }));
    s->_add();
    // The count goes from 1 to 2, so a refused add on a full strip is no pick, while a failed read
    // is one.
    ASSERT_TRUE(spinUntil([&] { return s->picksDone() == 2; }));
    EXPECT_EQ(snack(), QStringLiteral("The picture could not be read"));
    // Still the one change from the first pick: neither a failed read nor setPictures() runs the
    // callback.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(s->pictures(), two);
}

TEST_F(PictureStripTest, TheViewerRemovesAndMakesMainAndClosesOnTheLastRemove)
{
    const QStringList three { pictureText(Qt::red), pictureText(Qt::green), pictureText(Qt::blue) };
    ItemPictureStrip* s = strip(three);
    s->_view(2);
    PictureViewer* viewer = s->viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->at(), 2);
    EXPECT_EQ(viewer->title(), QStringLiteral("3 / 3"));
    EXPECT_TRUE(viewer->bottomBar()->isVisibleTo(viewer));
    EXPECT_TRUE(viewer->makeMainButton()->isVisibleTo(viewer));
    // The viewer reuses the strip's decoding.
    EXPECT_EQ(s->decodeCount(), 3);

    // Removing the last of three moves to the new last one.
    viewer->_remove();
    EXPECT_EQ(viewer->at(), 1);
    EXPECT_EQ(viewer->pictures(), three.mid(0, 2));
    EXPECT_EQ(s->pictures(), three.mid(0, 2));

    viewer->_makeMain();
    // The viewer stays with the picture it showed: green moves from index 1 to 0, and at() moves
    // along with it.
    EXPECT_EQ(viewer->at(), 0);
    EXPECT_EQ(viewer->title(), QStringLiteral("1 / 2 · Main"));
    EXPECT_FALSE(viewer->makeMainButton()->isVisibleTo(viewer));
    EXPECT_EQ(s->pictures(), (QStringList { three[1], three[0] }));

    // The arrows slide by one page.
    viewer->next();
    // at() changes at once, while position() only arrives at 1.0 when the slide ends.
    EXPECT_EQ(viewer->at(), 1);
    ASSERT_TRUE(spinUntil([&] { return !viewer->sliding(); }));
    EXPECT_DOUBLE_EQ(viewer->position(), 1.0);

    viewer->_remove();
    EXPECT_FALSE(viewer->bottomBar()->isVisibleTo(viewer));
    EXPECT_EQ(viewer->title(), QStringLiteral("1 / 1 · Main"));
    // The last remove destroys the viewer, so the raw pointer must not be used after it; the
    // QPointer turns null by itself.
    QPointer<PictureViewer> gone(viewer);
    viewer->_remove();
    ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }));
    EXPECT_TRUE(s->pictures().isEmpty());
    EXPECT_TRUE(changes.last().isEmpty());
}

TEST_F(PictureStripTest, TheViewerZoomsWithTheWheelWithinItsBounds)
{
    ItemPictureStrip* s = strip({ pictureText(Qt::red), QStringLiteral("@@") });
    s->_view(0);
    PictureViewer* viewer = s->viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->resize(800, 600);
    PictureZoomView* page = viewer->page(0);
    ASSERT_NE(page, nullptr);
    const QPointF centre = QRectF(page->rect()).center();
    // An angle delta of 120 is one notch of a common wheel. Twenty notches push against the upper
    // limit, so the scale must stop exactly there.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(centre, page->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page, &wheel);
    }
    EXPECT_DOUBLE_EQ(page->scale(), PictureZoomView::maxScale);
    page->zoomBy(0.01, centre);
    // A factor of 0.01 would shrink the picture far below its fitted size; the scale stops at 1.0
    // instead.
    EXPECT_DOUBLE_EQ(page->scale(), 1.0);
    // The picture that does not decode has no picture to zoom.
    EXPECT_TRUE(viewer->page(1)->image().isNull());
    page->resetZoom();
    viewer->deleteLater();
}

} // namespace

} // namespace tavlo::test
