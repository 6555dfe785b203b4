// The idle picture of the customer display: decoded off the UI thread, and a missing, damaged,
// huge or cut-short file showing the welcome view, logged once.
#include "tavlo/ui/custdisplay/cust_display_idle.h"

#include "support/test_support.h"
#include "tavlo/ui/custdisplay/cust_display_lines.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "ui/shell/shell_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlo;
using tavlo::test::spinUntil;

namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit with the reflected polynomial, so a
// patched header can be given a matching checksum.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte above 0x7F would otherwise be
        // sign-extended and flip the upper 24 bits as well.
        crc ^= quint8(c);
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Paints 10 x 10 tiles of changing hue. A new QImage has undefined pixels, but the tiles cover all
// of it; those that cross the right or bottom edge are clipped, so an 8 x 8 image gets one tile.
QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < height; y += 10)
        for (int x = 0; x < width; x += 10)
            painter.fillRect(x, y, 10, 10, QColor::fromHsv((x * 7 + y * 3) % 360, 200, 220));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG whose header claims `width` x `height`: a decoder would have to allocate it all.
QByteArray claimingPng(quint32 width, quint32 height)
{
    QByteArray png = encoded(sample(8, 8), "png");
    // Signature (8), length (4), "IHDR" (4), then width and height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, from offset 12 to 28, and is
    // stored right after them at 29. With a stale one, a decoder could reject the file as damaged
    // before its size mattered.
    const quint32 crc = crc32Of(png.mid(12, 4 + 13));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

class CustDisplayIdleTest : public test::ShellTest {
protected:
    // Uses EXPECT because a gtest ASSERT can't return from a function that yields a value. The
    // file closes as it leaves scope, so its bytes are written out before the caller reads the
    // path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(CustDisplayIdleTest, AGoodPictureCoversTheIdleBody)
{
    const QString path = write(QStringLiteral("custdisp.png"), encoded(sample(400, 200), "png"));
    CustomerDisplayView view;
    view.resize(1024, 768);
    view.show();
    CustDispStyle style;
    style.imagePath = path;
    view.setInputs(style, CartSnapshot(), std::nullopt);
    // Decoded on a worker: the rebuild returns before the picture is there.
    EXPECT_EQ(view.picture()->state(), CustDisplayIdlePicture::State::loading);
    EXPECT_FALSE(view.idle()->showsPicture());
    ASSERT_TRUE(spinUntil([&] { return view.picture()->state() == CustDisplayIdlePicture::State::ready; }));
    EXPECT_TRUE(view.idle()->showsPicture());
    EXPECT_EQ(view.picture()->image().size(), QSize(400, 200));
    // A rebuild with the same file reads nothing again.
    view.setInputs(style, CartSnapshot(), std::nullopt);
    // Checked without waiting: had the rebuild started a new decode, the state would be loading
    // here.
    EXPECT_EQ(view.picture()->state(), CustDisplayIdlePicture::State::ready);

    // The file goes: the next rebuild shows the welcome view.
    QFile::remove(path);
    // No wait here either, so the rebuild itself must notice that the file is gone and drop the
    // picture it already holds.
    view.setInputs(style, CartSnapshot(), std::nullopt);
    EXPECT_FALSE(view.idle()->showsPicture());
    EXPECT_EQ(view.picture()->state(), CustDisplayIdlePicture::State::failed);
}

TEST_F(CustDisplayIdleTest, FilesThatGiveNoPictureShowTheWelcomeViewAndAreLoggedOnce)
{
    // Both cut files keep their beginning and lose the end of their data, so the format can be
    // recognised but the picture is incomplete.
    QByteArray cut = encoded(sample(600, 400), "jpeg");
    cut.truncate(cut.size() / 2);
    QByteArray cutPng = encoded(sample(600, 400), "png");
    cutPng.truncate(cutPng.size() * 2 / 3);
    struct Case {
        const char* what;
        QString path;
    };
    // Each case has its own file name, because the log is searched by path and keeps the lines of
    // earlier cases.
    const std::vector<Case> cases {
        { "missing", dir.filePath(QStringLiteral("gone.png")) },
        { "not a picture",
            write(QStringLiteral("notes.png"), QByteArray("these are not pixels\n").repeated(50)) },
        { "empty", write(QStringLiteral("empty.jpg"), QByteArray()) },
        { "huge", write(QStringLiteral("huge.png"), claimingPng(60000, 60000)) },
        { "cut short jpeg", write(QStringLiteral("cut.jpg"), cut) },
        { "cut short png", write(QStringLiteral("cut.png"), cutPng) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomerDisplayView view;
        view.resize(1024, 768);
        view.show();
        CustDispStyle style;
        style.imagePath = c.path;
        style.welcome = QStringLiteral("أهلاً");
        // Three rebuilds with the same path: the first may log the failure, and the later ones
        // must not log it again.
        for (int i = 0; i < 3; ++i) {
            view.setInputs(style, CartSnapshot(), std::nullopt);
            ASSERT_TRUE(spinUntil([&] {
                return view.picture()->state() == CustDisplayIdlePicture::State::failed;
            })) << view.picture()->failure().toStdString();
        }
        EXPECT_FALSE(view.idle()->showsPicture());
        EXPECT_EQ(view.idle()->welcome(), QStringLiteral("أهلاً"));
        EXPECT_TRUE(view.idle()->isVisible());
        EXPECT_EQ(log().count(c.path), 1) << log().toStdString();
    }
}

TEST_F(CustDisplayIdleTest, AHugeFileIsRefusedBeforeItsPixelsAreAllocated)
{
    const QString path = write(QStringLiteral("huge.png"), claimingPng(60000, 60000));
    QString why;
    // Called directly, with no view or worker, so the reason comes back through `why`. At 4 bytes
    // a pixel, 60,000 x 60,000 would take 14.4 billion bytes.
    EXPECT_TRUE(CustDisplayIdlePicture::read(path, &why).isNull());
    EXPECT_TRUE(why.startsWith(QStringLiteral("too large"))) << why.toStdString();
}

TEST_F(CustDisplayIdleTest, ALargePictureIsKeptNoLargerThanTheScreenNeeds)
{
    const QString path = write(QStringLiteral("wide.jpg"), encoded(sample(5000, 1000), "jpeg"));
    QString why;
    const QImage image = CustDisplayIdlePicture::read(path, &why);
    // The source is 5 to 1, so a height of 768 with the ratio kept goes with a width of 3,840.
    EXPECT_EQ(image.size(), QSize(CustDisplayIdlePicture::maxSide, 768)) << why.toStdString();
}

TEST_F(CustDisplayIdleTest, ACartArrivingWhileThePictureDecodesKeepsTheCart)
{
    const QString path = write(QStringLiteral("custdisp.jpg"), encoded(sample(1600, 1200), "jpeg"));
    CustomerDisplayView view;
    view.resize(1024, 768);
    view.show();
    CustDispStyle style;
    style.imagePath = path;
    view.setInputs(style, CartSnapshot(), std::nullopt);
    CartSnapshot cart;
    CartLineSnap sugar;
    sugar.name = QStringLiteral("سكر");
    cart.lines.push_back(sugar);
    // The cart comes in before any events are processed, so the end of the decode is handled with
    // a cart already on show.
    view.setInputs(style, cart, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return view.picture()->state() != CustDisplayIdlePicture::State::loading; }));
    // Handles whatever the finished decode left queued, so a late switch to the idle view would
    // show in the checks below.
    QApplication::processEvents();
    EXPECT_TRUE(view.cartMode());
    EXPECT_TRUE(view.lines()->isVisible());
    EXPECT_FALSE(view.idle()->isVisible());
}
