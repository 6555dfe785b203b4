/*
 * Exercises loading a shop logo from a picture file, from the size it is read at to the JPEG made
 * from it for the PDF. The fixture keeps pictures in one temporary directory and the diagnostic
 * log in another. A test writes a generated file there, awaits the future of the load, and
 * compares the resulting object and, for failures, the "printer" lines logged. Loads of one path
 * share a cached result, so the tests control file names, sizes and modification times with care.
 */
#include "tavlo/services/logo.h"

#include "pdf_test_support.h"
#include "services/diag_lines.h"
#include "support/announced_png.h"
#include "support/test_support.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/pdf_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::announcedPng;

using test::await;

class ShopLogoTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the log directory already exists when
    // the log is opened in it.
    ShopLogoTest() { Diag::initAt(_logDir.path()); }
    // This body runs before the members are destroyed, so the log is closed while its directory
    // still exists.
    ~ShopLogoTest() override { Diag::close(); }

    QString path(const QString& name) const { return QDir(_dir.path()).filePath(name); }

    // Truncating lets a test replace a picture under the same name. The local QFile closes on
    // return, so the bytes are on file before a load starts. EXPECT_TRUE is used because
    // ASSERT_TRUE cannot stand in a function that returns a value.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray encoded(const QImage& image, const char* format = "PNG")
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }

    // ARGB32 keeps an alpha channel. A QImage made from a size starts with undefined pixels, so
    // fill() must come before any use.
    static QImage filled(int w, int h, const QColor& colour = Qt::darkBlue)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    // The "printer" lines logged so far, without time stamp and tag.
    QStringList printerLines() { return test::diagLines(_logDir.path(), QStringLiteral("printer")); }

    QTemporaryDir _dir;
    QTemporaryDir _logDir;
};

TEST_F(ShopLogoTest, ReadsAtMost600PixelsOnTheLongerSideAndNeverEnlarges)
{
    // The longer side is brought to 600 and the other follows in proportion: 1200 x 300 is halved
    // to 600 x 150, and 600 x 601 gives 600 * 600 / 601 = 599.002, so 599.
    const struct {
        QSize source;
        QSize read;
    } cases[] = {
        { { 1200, 300 }, { 600, 150 } },
        { { 300, 1200 }, { 150, 600 } },
        { { 400, 200 }, { 400, 200 } },
        { { 5000, 2 }, { 600, 1 } }, // 0.24 rounds up to the least pixel
        { { 1000, 333 }, { 600, 200 } }, // 199.8
        { { 600, 601 }, { 599, 600 } },
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file name of its own, so no result cached for an earlier case can
        // answer for it.
        const QString file = writeBytes(
            QStringLiteral("logo%1.png").arg(n++), encoded(filled(c.source.width(), c.source.height())));
        const std::shared_ptr<ShopLogo> logo = await(ShopLogo::load(file));
        ASSERT_TRUE(logo) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(logo->image().size(), c.read) << c.source.width() << "x" << c.source.height();
    }
}

TEST_F(ShopLogoTest, FitGivesTheLargestSizeOfItsProportionsInASquare)
{
    // The tighter side decides the scale: 100 / 600 is less than 100 / 150, so the height becomes
    // 150 / 6 = 25.
    EXPECT_EQ(ShopLogo(filled(600, 150)).fit(100), QSizeF(100, 25));
    EXPECT_EQ(ShopLogo(filled(150, 600)).fit(100), QSizeF(25, 100));
    EXPECT_EQ(ShopLogo(filled(50, 50)).fit(100), QSizeF(100, 100)); // small pictures are enlarged
}

TEST_F(ShopLogoTest, AnUnchangedFileIsReadOnceAndItsJpegMadeOnce)
{
    const QString file = writeBytes(QStringLiteral("logo.png"), encoded(filled(1200, 300)));
    // Two layouts at the same time share the read still under way.
    QFuture<std::shared_ptr<ShopLogo>> first = ShopLogo::load(file);
    // Started before the first future is awaited; awaiting first would test the finished cache
    // entry instead of the shared read.
    QFuture<std::shared_ptr<ShopLogo>> second = ShopLogo::load(file);
    const std::shared_ptr<ShopLogo> logo = await(first);
    ASSERT_TRUE(logo);
    EXPECT_EQ(await(second), logo);
    EXPECT_EQ(await(ShopLogo::load(file)), logo);

    // Kept in a variable so that its buffer stays alive for the address comparison below.
    // constData() matters there, as data() may detach a shared array and give it a new address.
    const QByteArray jpeg = await(logo->pdfJpeg());
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "not a JPEG";
    // The memoised bytes themselves, not a second encoding.
    EXPECT_EQ(await(logo->pdfJpeg()).constData(), jpeg.constData());

    // A new size is another file: read again.
    writeBytes(QStringLiteral("logo.png"), encoded(filled(400, 200)));
    const std::shared_ptr<ShopLogo> changed = await(ShopLogo::load(file));
    ASSERT_TRUE(changed);
    // The old logo is still held here, so its address cannot have been reused, and unequal
    // pointers do mean a second object.
    EXPECT_NE(changed, logo);
    EXPECT_EQ(changed->image().size(), QSize(400, 200));
}

TEST_F(ShopLogoTest, AFailureStaysCachedUntilTheFileChanges)
{
    const QByteArray picture = encoded(filled(300, 100));
    // Exactly as many bytes as the real picture, so that after the swap below the size gives no
    // hint of a change and the time stamp alone decides.
    const QString file = writeBytes(QStringLiteral("logo.png"), QByteArray(picture.size(), 'x'));
    const QDateTime stamp(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    // Opened with ReadWrite because setFileTime() needs an open file and this mode leaves the
    // content in place.
    auto setStamp = [&](const QDateTime& at) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
    };
    setStamp(stamp);
    EXPECT_FALSE(await(ShopLogo::load(file)));
    const QStringList logged = printerLines();
    ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("logo \"%1\" not usable: ").arg(file)))
        << logged[0].toStdString();

    // The same time and size: the file is not read again, so the picture now in it is not seen.
    writeBytes(QStringLiteral("logo.png"), picture);
    // Writing the picture gave the file a fresh modification time, so the old one has to be put
    // back after the write, not before.
    setStamp(stamp);
    EXPECT_FALSE(await(ShopLogo::load(file)));
    EXPECT_EQ(printerLines().size(), 1);

    // A new time is a new file.
    setStamp(stamp.addSecs(60));
    const std::shared_ptr<ShopLogo> logo = await(ShopLogo::load(file));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->image().size(), QSize(300, 100));
}

// A BMP header announcing a picture far too large to decode, followed by a few bytes.
QByteArray hugeBmpHeader(quint32 width, quint32 height)
{
    // 14 bytes of file header and 40 of picture header make 54. The 64 bytes added at the end are
    // all the pixel data there is, against some 30 GB that 100000 x 100000 pixels of 24 bits would
    // need.
    QByteArray bytes(54, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, bytes.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + 64);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 24);
    return bytes + QByteArray(64, '\x7f');
}

TEST_F(ShopLogoTest, BrokenOrHostileFilesGiveNoLogoAndAReason)
{
    const QByteArray png = encoded(filled(200, 100));
    QDir(_dir.path()).mkdir(QStringLiteral("folder"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason; // in the log line; none for files that are not there to read
    } cases[] = {
        { "empty.png", QByteArray(), "not a picture" },
        { "text.png", QByteArray("just some text, not a picture"), "not a picture" },
        { "cut.png", png.left(60), "" },
        { "huge.png", announcedPng(100000, 100000), "too large" },
        { "wide.png", announcedPng(20000, 20000), "too large" },
        { "huge.bmp", hugeBmpHeader(100000, 100000), "" },
    };
    for (const auto& c : cases) {
        const QString file = writeBytes(QString::fromLatin1(c.name), c.bytes);
        EXPECT_FALSE(await(ShopLogo::load(file))) << c.name;
        // value() gives an empty string for an index out of range, so a missing log line fails the
        // checks below instead of stopping the program. The path in the prefix ties the line to
        // this case.
        const QString last = printerLines().value(printerLines().size() - 1);
        EXPECT_TRUE(last.startsWith(QStringLiteral("logo \"%1\" not usable: ").arg(file)))
            << last.toStdString();
        EXPECT_TRUE(last.contains(QLatin1String(c.reason))) << last.toStdString();
    }
    const qsizetype logged = printerLines().size();
    EXPECT_FALSE(await(ShopLogo::load(QString())));
    EXPECT_FALSE(await(ShopLogo::load(path(QStringLiteral("missing.png")))));
    EXPECT_FALSE(await(ShopLogo::load(path(QStringLiteral("folder")))));
    EXPECT_EQ(printerLines().size(), logged); // nothing there to read is no failure to report
}

TEST_F(ShopLogoTest, ATransparentLogoPrintsOnWhite)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so an encoding that merely dropped the alpha
    // channel would turn the left half black.
    picture.fill(Qt::transparent);
    for (int x = 20; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            picture.setPixelColor(x, y, Qt::black);
    const QString file = writeBytes(QStringLiteral("clear.png"), encoded(picture));
    const std::shared_ptr<ShopLogo> logo = await(ShopLogo::load(file));
    ASSERT_TRUE(logo);
    QImage printed;
    ASSERT_TRUE(printed.loadFromData(await(logo->pdfJpeg()), "JPEG"));
    ASSERT_EQ(printed.size(), QSize(40, 20));
    // JPEG is lossy, so near-white and near-black are accepted, and both samples lie well away
    // from the edge at x = 20.
    EXPECT_GT(qGray(printed.pixel(5, 10)), 245);
    EXPECT_LT(qGray(printed.pixel(35, 10)), 10);
}

TEST_F(ShopLogoTest, WarmLogoPreparesThePdfPictureAndIgnoresAMissingFile)
{
    test::PdfSettingsFixture fixture;
    Settings& settings = fixture.settings();
    await(PdfService::warmLogo(settings)); // no logo set

    const QString file = writeBytes(QStringLiteral("warm.png"), encoded(filled(120, 60)));
    settings.setLogoPath(file);
    await(PdfService::warmLogo(settings));
    const std::shared_ptr<ShopLogo> logo = await(ShopLogo::load(file));
    ASSERT_TRUE(logo);
    // Asked without awaiting: a JPEG first started by this call could still be under way, so being
    // finished shows that warmLogo() had made it.
    EXPECT_TRUE(logo->pdfJpeg().isFinished()); // ready before the first print asks

    // The setting still holds the path, so the next warmLogo() meets a file that has gone and must
    // add no log line.
    QFile::remove(file);
    const qsizetype logged = printerLines().size();
    await(PdfService::warmLogo(settings));
    EXPECT_EQ(printerLines().size(), logged);
}

} // namespace
} // namespace tavlo
