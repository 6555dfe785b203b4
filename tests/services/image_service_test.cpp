/*
 * Tests how pictures become base64 texts and come back: decoding, encoding with scaling and
 * turning, shrinking in the background, and picking files. The helpers build the input in memory,
 * partly byte by byte where Qt cannot write what is needed, and decodedText turns a result back
 * into an image to measure. The pick tests add a temporary directory with real files and a dialog
 * that answers at once. Background results are fetched through await.
 */
#include "support/announced_png.h"
#include "support/test_support.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/picture_files_dialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <random>

namespace tavlo::test {
namespace {

// The check is an EXPECT because GoogleTest's ASSERT cannot be used in a function that returns a
// value. If Qt has no writer for the format, the failure names it.
QByteArray imageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage plainImage(int width, int height, QColor colour = Qt::darkGreen)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Pixels that no codec can squeeze, so that a picture text gets big.
QImage noiseImage(int width, int height)
{
    // The fixed seed gives the same pixels on each run, so sizes that depend on them do not vary.
    std::mt19937 random(7);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

// A GIF of one colour. Qt reads GIF but cannot write it: the codes are 9 bits wide throughout, with
// a clear code before the table would need a tenth bit.
QByteArray gifBytes(int width, int height)
{
    QByteArray out("GIF89a");
    auto le16 = [&out](int v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    le16(width);
    le16(height);
    out.append(char(0xF7)); // a global table of 256 colours
    // Background index and pixel aspect ratio, both zero.
    out.append(2, '\0');
    // Entry i is the colour (i, 128, 255 - i), so the index 40 used below shows as (40, 128, 215).
    for (int i = 0; i < 256; ++i) {
        out.append(char(i));
        out.append(char(128));
        out.append(char(255 - i));
    }
    out.append(',');
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    // No flags: the picture has no colour table of its own and is not interlaced.
    out.append('\0');
    out.append(char(8)); // LZW minimum code size
    QByteArray data;
    quint32 pending = 0;
    int bits = 0;
    // Packs 9-bit codes with the lowest bit first. The clear code 256 leaves a byte 0x00 and one
    // bit over, which is 1; code 40 then goes in above it, giving 1 + 80 = 0x51 as the next byte,
    // with two bits left.
    auto put = [&](int code) {
        pending |= quint32(code) << bits;
        for (bits += 9; bits >= 8; bits -= 8) {
            data.append(char(pending & 0xFF));
            pending >>= 8;
        }
    };
    put(256);
    for (int p = 0, sinceClear = 0; p < width * height; ++p, ++sinceClear) {
        // A decoder's table starts at 258 after a clear and grows by one with each code but the
        // first. 250 codes fill it up to 506, so the 512 that would call for ten bits is not
        // reached.
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(40);
    }
    // 257 is the end code; it follows the last pixel.
    put(257);
    // Up to seven bits can still be pending, and without this byte the end code would be cut.
    if (bits > 0)
        data.append(char(pending & 0xFF));
    // Image data goes in blocks of at most 255 bytes, each led by its length. The zero byte after
    // the loop is the empty block that ends them.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// The picture a text holds: its format and its image.
struct Decoded {
    QByteArray format;
    QImage image;
};

Decoded decodedText(const QString& text)
{
    const std::optional<QByteArray> bytes = ImageService::decode(text);
    // A text that does not decode gives an empty format and a null image, so a comparison of
    // either fails in the test instead of crashing.
    if (!bytes)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Braced values are evaluated from left to right, so the format is asked for before read()
    // moves through the buffer.
    return { reader.format(), reader.read() };
}

// A JPEG whose EXIF orientation tag says "turn a quarter clockwise to show" (value 6).
QByteArray turnedJpeg(const QImage& stored)
{
    const QByteArray jpeg = imageBytes(stored, "JPEG");
    // The lengths are given explicitly because the pieces contain zero bytes, at which a plain C
    // string would end. The value 6 is a SHORT and fills the first two of its four bytes.
    const QByteArray tiff = QByteArray("MM\0\x2A\0\0\0\x08", 8) // big-endian header, IFD at 8
        + QByteArray("\0\x01", 2) // one entry
        + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) // Orientation, SHORT, 1, 6
        + QByteArray("\0\0\0\0", 4); // no next IFD
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker: the body is 6 + 26 = 32
    // bytes, so 34 is written, high byte first.
    app1.append(char((body.size() + 2) >> 8));
    app1.append(char((body.size() + 2) & 0xFF));
    app1 += body;
    // The segment goes directly behind the two-byte start marker, ahead of everything the encoder
    // wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A real JPEG whose frame header is changed to claim 60000 x 60000 pixels (14 GB decoded).
QByteArray hostileJpeg()
{
    QByteArray jpeg = imageBytes(plainImage(64, 64), "JPEG");
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    // Two marker bytes, two of length and one of precision come first, so the height is at 5 and
    // the width at 7, both big-endian.
    qToBigEndian<quint16>(60000, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(60000, jpeg.data() + sof + 7);
    return jpeg;
}

TEST(ImageService, DecodeDropsADataPrefixAndTakesOnlyStrictBase64)
{
    struct Case {
        QString text;
        std::optional<QByteArray> expected;
    };
    // After the prefix is dropped the rest must be base64 throughout: a space, a trailing line
    // break or a second comma makes the whole text invalid. An empty payload also counts as
    // nothing, not as empty bytes.
    const Case cases[] = {
        { "aGVsbG8=", QByteArray("hello") },
        { "data:image/png;base64,aGVsbG8=", QByteArray("hello") },
        { "data:,aGVsbG8=", QByteArray("hello") },
        { "data:a,b,aGVsbG8=", std::nullopt }, // only up to the first comma goes
        { "data:aGVsbG8", std::nullopt }, // no comma: decoded whole, which is no base64
        { "", std::nullopt },
        { "data:image/png;base64,", std::nullopt },
        { "not base64 at all!", std::nullopt },
        { "aGVs bG8=", std::nullopt },
        { "aGVsbG8=\n", std::nullopt },
        { QString::fromUtf8("صورة"), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageService::decode(c.text), c.expected) << c.text.toStdString();
}

TEST(ImageService, EncodeReadsEveryOfferedKindAndPinsTheLargerStoredSideTo512)
{
    struct Case {
        const char* format;
        int width, height;
        QSize expected;
    };
    // The larger side comes down to 512 and the other is rounded to the nearest pixel but is at
    // least 1; pictures already within 512 keep their size. For 1025 x 513 that is 513 * 512 /
    // 1025 = 256.25, so 256.
    const Case cases[] = {
        { "PNG", 1000, 500, { 512, 256 } }, { "PNG", 500, 1000, { 256, 512 } },
        { "PNG", 600, 600, { 512, 512 } }, { "PNG", 512, 300, { 512, 300 } },
        { "PNG", 1025, 513, { 512, 256 } }, // 256.25 rounds down
        { "PNG", 1000, 3, { 512, 2 } }, // 1.536 rounds up
        { "PNG", 3000, 1, { 512, 1 } }, // 0.17 keeps one row
        { "PNG", 1, 1, { 1, 1 } }, { "JPEG", 800, 400, { 512, 256 } }, { "GIF", 700, 350, { 512, 256 } },
        { "BMP", 640, 320, { 512, 256 } }, { "WEBP", 1024, 512, { 512, 256 } },
        { "TIFF", 300, 900, { 171, 512 } }, // 170.67
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // Qt has no GIF writer, so this one kind comes from the handmade encoder.
        const QByteArray file = std::string(c.format) == "GIF"
            ? gifBytes(c.width, c.height)
            : imageBytes(plainImage(c.width, c.height), c.format);
        const std::optional<QString> text = ImageService::encode(file);
        ASSERT_TRUE(text);
        const Decoded picture = decodedText(*text);
        // Whatever kind went in, the text holds a JPEG.
        EXPECT_EQ(picture.format, "jpeg");
        EXPECT_EQ(picture.image.size(), c.expected);
        EXPECT_FALSE(ImageService::isBig(text));
    }
}

TEST(ImageService, EncodeTurnsAPhotoUprightButPinsTheSideItHadAsStored)
{
    // Stored wide, left half red and right half blue; shown a quarter turned clockwise, so red
    // is on top.
    QImage stored = plainImage(1000, 500, Qt::blue);
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 500; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    }
    const std::optional<QString> text = ImageService::encode(turnedJpeg(stored));
    ASSERT_TRUE(text);
    const QImage shown = decodedText(*text).image;
    // The stored width was the larger side, so the shown width becomes 512.
    ASSERT_EQ(shown.size(), QSize(512, 1024));
    // The shown picture is 500 x 1000 before scaling, and bringing its width to 512 makes the
    // height 1024. Row 200 is thus in the upper, red half and row 800 in the lower, blue one; the
    // loose limits leave room for JPEG loss.
    EXPECT_GT(qRed(shown.pixel(256, 200)), 200);
    EXPECT_LT(qBlue(shown.pixel(256, 200)), 60);
    EXPECT_GT(qBlue(shown.pixel(256, 800)), 200);
    EXPECT_LT(qRed(shown.pixel(256, 800)), 60);

    // Small enough: only turned, and no tag is left to turn it again.
    const std::optional<QString> small = ImageService::encode(turnedJpeg(plainImage(300, 200)));
    ASSERT_TRUE(small);
    const std::optional<QByteArray> bytes = ImageService::decode(*small);
    ASSERT_TRUE(bytes);
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With this on, an orientation tag left in the result would turn it a second time and the size
    // would not be 200 x 300.
    reader.setAutoTransform(true);
    EXPECT_EQ(reader.read().size(), QSize(200, 300));
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
}

TEST(ImageService, EncodeGivesNothingForWhatIsNoWholePictureAndNeverCrashes)
{
    // Noise hardly compresses, so half of the file ends in the midst of the pixel data.
    const QByteArray png = imageBytes(noiseImage(300, 300), "PNG");
    EXPECT_FALSE(ImageService::encode({}));
    EXPECT_FALSE(ImageService::encode("just some text, no picture"));
    EXPECT_FALSE(ImageService::encode(png.left(png.size() / 2)));
    // 40 bytes hold the PNG signature and the header with the picture's size, but no complete
    // pixel data. A readable size alone must not pass for a picture.
    EXPECT_FALSE(ImageService::encode(png.left(40)));
    EXPECT_FALSE(ImageService::encode(announcedPng(100000, 100000, 2)));
    // The header claims far more pixels than the file holds, and encode must refuse it.
    EXPECT_FALSE(ImageService::encode(hostileJpeg()));

    // libjpeg makes up the missing rows of a cut JPEG; whatever comes out is a proper picture.
    const QByteArray jpeg = imageBytes(noiseImage(300, 300), "JPEG");
    // Both outcomes are allowed here: nothing at all, or a picture of the full announced size.
    if (const std::optional<QString> cut = ImageService::encode(jpeg.left(jpeg.size() / 2))) {
        EXPECT_EQ(decodedText(*cut).image.size(), QSize(300, 300));
    }
    EXPECT_FALSE(ImageService::encode(jpeg.left(100)));
}

TEST(ImageService, BigMeansOver160000Characters)
{
    EXPECT_FALSE(ImageService::isBig(std::nullopt));
    EXPECT_FALSE(ImageService::isBig(QString()));
    // The limit itself is not big yet; one character more is.
    EXPECT_FALSE(ImageService::isBig(QString(160000, u'A')));
    EXPECT_TRUE(ImageService::isBig(QString(160001, u'A')));
}

TEST(ImageService, ShrinkReEncodesOnlyBigPicturesAndKeepsTheRest)
{
    // 1000 x 700 noise pixels are about 2.1 MB, and base64 adds a third, which is far over the
    // limit.
    const QString big = QString::fromLatin1(imageBytes(noiseImage(1000, 700), "PNG").toBase64());
    ASSERT_TRUE(ImageService::isBig(big));
    const QString small = *ImageService::encode(imageBytes(plainImage(50, 40), "PNG"));
    // Big, decodes as base64, but holds no picture: it stays.
    const QString bigJunk = QString::fromLatin1(QByteArray(130000, 'x').toBase64());
    // 130000 bytes become 43334 groups of four characters, which is 173336 and so over the limit
    // too.
    ASSERT_TRUE(ImageService::isBig(bigJunk));

    using Texts = std::vector<std::optional<QString>>;
    const Texts quiet = { std::nullopt, small };
    QFuture<Texts> untouched = ImageService::shrinkAllInBackground(quiet);
    // Checked before result(), which would wait for a worker and so hide that one had been
    // started.
    EXPECT_TRUE(untouched.isFinished()); // no worker
    EXPECT_EQ(untouched.result(), quiet);

    // The result keeps the length and order of the input, so each text can be matched by its
    // position.
    const Texts shrunk = await(ImageService::shrinkAllInBackground({ std::nullopt, small, big, bigJunk }));
    ASSERT_EQ(shrunk.size(), 4u);
    EXPECT_EQ(shrunk[0], std::nullopt);
    EXPECT_EQ(shrunk[1], small);
    ASSERT_TRUE(shrunk[2]);
    EXPECT_NE(*shrunk[2], big);
    const Decoded again = decodedText(*shrunk[2]);
    EXPECT_EQ(again.format, "jpeg");
    // 700 * 512 / 1000 is 358.4, which rounds down.
    EXPECT_EQ(again.image.size(), QSize(512, 358)); // 358.4
    EXPECT_EQ(shrunk[3], bigJunk);
}

TEST(ImageService, DecodeAllLeavesOutWhatDoesNotDecode)
{
    EXPECT_TRUE(await(ImageService::decodeAllInBackground({})).empty());
    // The number paired with each text is the key of its result. Texts 2 and 3 do not decode and
    // are absent, rather than present with empty bytes.
    const auto bytes = await(ImageService::decodeAllInBackground(
        { { 1, QStringLiteral("aGVsbG8=") }, { 2, QStringLiteral("%%%") }, { 3, QString() } }));
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes.at(1), QByteArray("hello"));
}

// Answers the picture dialog with fixed paths and counts how often it opened.
class FakePictureFilesDialog : public PictureFilesDialog {
public:
    explicit FakePictureFilesDialog(QStringList answer)
        : files(std::move(answer))
    {
    }
    // The future is already finished when it is returned, so no event loop is needed for the
    // answer. The filter is kept for the test to compare.
    QFuture<QStringList> openPictures(const QString& filterName, const QStringList& patterns) override
    {
        ++opened;
        shownFilter = filterName;
        shownPatterns = patterns;
        return QtFuture::makeReadyFuture(files);
    }
    QStringList files;
    int opened = 0;
    QString shownFilter;
    QStringList shownPatterns;
};

class ImageServicePickTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // The file is closed when `f` goes out of scope, so its bytes are written out before the
        // caller uses the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString picture(const QString& name, int width, int height)
    {
        return file(name, imageBytes(plainImage(width, height), "PNG"));
    }
    // `kept` hands the test a share in the dialog, so that its counters can still be read after
    // the pick has finished.
    PickResult pick(
        int max, const QStringList& chosen, std::shared_ptr<FakePictureFilesDialog>* kept = nullptr)
    {
        auto dialog = std::make_shared<FakePictureFilesDialog>(chosen);
        if (kept)
            *kept = dialog;
        return await(ImageService::pickMany(max, dialog));
    }

    // Made anew for each test and deleted with its content afterwards, so file names may repeat
    // between tests.
    QTemporaryDir dir;
};

TEST_F(ImageServicePickTest, NoRoomOpensNoDialog)
{
    // No room, or less than none, ends the pick before the dialog; the picture that stands ready
    // is neither read nor counted as extra.
    for (int max : { 0, -1 }) {
        std::shared_ptr<FakePictureFilesDialog> dialog;
        const PickResult result = pick(max, { picture("a.png", 10, 10) }, &dialog);
        EXPECT_EQ(dialog->opened, 0);
        EXPECT_EQ(result.extra, 0);
        EXPECT_TRUE(result.pictures.isEmpty());
    }
}

TEST_F(ImageServicePickTest, TakesTheFirstMaxInOrderAndCountsTheRest)
{
    std::shared_ptr<FakePictureFilesDialog> dialog;
    // Files past the first two do not exist: reading one would fail the pick.
    const PickResult result = pick(2,
        { picture("wide.png", 1000, 500), picture("tall.png", 30, 60), dir.filePath("x3.png"),
            dir.filePath("x4.png"), dir.filePath("x5.png") },
        &dialog);
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_EQ(dialog->shownFilter, "Images");
    EXPECT_EQ(dialog->shownPatterns,
        QStringList({ "*.jpg", "*.jpeg", "*.png", "*.bmp", "*.webp", "*.gif", "*.tif", "*.tiff", "*.apng" }));
    // Five files chosen and two taken leave 3. The count comes from the number of paths, without
    // opening the files.
    EXPECT_EQ(result.extra, 3);
    ASSERT_EQ(result.pictures.size(), 2);
    EXPECT_EQ(decodedText(result.pictures[0]).image.size(), QSize(512, 256));
    EXPECT_EQ(decodedText(result.pictures[1]).image.size(), QSize(30, 60));
}

TEST_F(ImageServicePickTest, LeavesOutFilesThatAreNoPicturesWithoutCountingThem)
{
    const PickResult result = pick(
        5, { picture("a.png", 20, 20), file("notes.txt", "no picture here"), picture("b.png", 40, 20) });
    // `extra` counts files beyond the limit only. Three files fit into five, so the text file that
    // was dropped does not show in it.
    EXPECT_EQ(result.extra, 0);
    ASSERT_EQ(result.pictures.size(), 2);
    // The dropped file leaves no gap: b.png moves up to index 1.
    EXPECT_EQ(decodedText(result.pictures[1]).image.size(), QSize(40, 20));

    EXPECT_TRUE(pick(3, {}).pictures.isEmpty()); // cancelled
}

TEST_F(ImageServicePickTest, AFileThatCannotBeReadFailsThePick)
{
    const QStringList chosen = { picture("a.png", 20, 20), dir.filePath("gone.png") };
    // A missing file is an error, unlike a readable one that holds no picture. The readable a.png
    // before it does not lead to a partial result.
    EXPECT_THROW(pick(5, chosen), FileSystemError);
}

} // namespace
} // namespace tavlo::test
