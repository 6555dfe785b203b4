/*
 * Checks how a chosen picture becomes the one custdisp file of the support directory. adopt goes
 * through a temporary copy and a rename, then copies of other kinds are gone; a refused or failed
 * picture must leave the old one byte for byte. The tests run on real temporary directories, with
 * HalfWriteFiles between adopt and the disk to break a write or a rename and to count reads.
 * thumbnail shows whether a file can be displayed.
 */
#include "tavlo/services/cust_disp_picture.h"

#include "services/file_ops_fake.h"
#include "support/announced_png.h"
#include "support/test_support.h"
#include "tavlo/services/file_ops.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tavlo {
namespace {

using test::announcedPng;
using test::await;

// The real file system, whose next write of a temporary copy stops halfway: half the bytes are
// on disk when it fails, as when the disk fills.
class HalfWriteFiles : public test::FileOpsFake {
public:
    // Breaks one write and passes the others on. The flag is cleared before the throw, so a later
    // write goes through, and the half file really lands on disk, which gives adopt something to
    // clean up.
    void writeFlushed(const QString& path, const QByteArray& data) override
    {
        if (breakNext && path.endsWith(QStringLiteral(".tmp"))) {
            breakNext = false;
            FileOps::real().writeFlushed(path, data.left(data.size() / 2));
            throw FileSystemError(QStringLiteral("write"), path, QStringLiteral("disk full"));
        }
        FileOpsFake::writeFlushed(path, data);
    }
    bool breakNext = false;
};

// A support directory and a folder of pictures to choose from.
class CustDispPictureTest : public ::testing::Test {
protected:
    QString support(const QString& name) const { return QDir(_support.path()).filePath(name); }
    QString chosen(const QString& name) const { return QDir(_pictures.path()).filePath(name); }

    // Encodes a plain picture in memory. The default 60 by 30 is twice as wide as high, which the
    // thumbnail check relies on. EXPECT is used because ASSERT cannot leave a function that
    // returns a value.
    static QByteArray picture(
        const char* format, const QColor& colour = Qt::darkGreen, QSize size = { 60, 30 })
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }
    // Hands the path back so that a call can sit inside adopt. The file is closed when the
    // function returns, so adopt finds the bytes on disk.
    static QString write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so comparing with a real picture's bytes also
    // proves that the file exists.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden files are listed too, so a leftover temporary copy with a dot name would show, and
    // the name order makes whole lists comparable.
    QStringList supportFiles() const
    {
        return QDir(_support.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Waits for the copy to finish; a failure comes out here as an exception, which the tests
    // below catch.
    QString adopt(const QString& source)
    {
        return await(CustDispPicture::adopt(source, _support.path(), files));
    }

    QTemporaryDir _support;
    QTemporaryDir _pictures;
    HalfWriteFiles files;
};

// The paths need not exist, as the result comes from the name. The part after the last dot
// decides, hence a.b.Gif gives gif, and an unknown or absent extension gives an empty path.
TEST_F(CustDispPictureTest, TheTargetIsCustdispWithTheLowerCaseExtensionOfAKindTheDisplayTakes)
{
    const QString dir = QStringLiteral("/s");
    EXPECT_EQ(
        CustDispPicture::targetFor(QStringLiteral("/x/Photo.JPEG"), dir), QStringLiteral("/s/custdisp.jpeg"));
    EXPECT_EQ(
        CustDispPicture::targetFor(QStringLiteral("/x/Logo.PNG"), dir), QStringLiteral("/s/custdisp.png"));
    EXPECT_EQ(
        CustDispPicture::targetFor(QStringLiteral("/x/a.b.Gif"), dir), QStringLiteral("/s/custdisp.gif"));
    EXPECT_EQ(CustDispPicture::targetFor(QStringLiteral("/x/noextension"), dir), QString());
    EXPECT_EQ(CustDispPicture::targetFor(QStringLiteral("/x/notes.txt"), dir), QString());
    EXPECT_EQ(CustDispPicture::names(),
        (QStringList { "custdisp.png", "custdisp.jpg", "custdisp.jpeg", "custdisp.webp", "custdisp.bmp",
            "custdisp.gif" }));
}

TEST_F(CustDispPictureTest, APhotoJpegBecomesCustdispJpegAndAnEarlierPngGoes)
{
    const QString png = adopt(write(chosen(QStringLiteral("first.png")), picture("PNG")));
    EXPECT_EQ(png, support(QStringLiteral("custdisp.png")));
    // A leftover of another kind goes too; files of other names stay.
    write(support(QStringLiteral("custdisp.gif")), QByteArray("old gif"));
    write(support(QStringLiteral("logo.png")), picture("PNG"));

    const QByteArray jpeg = picture("JPG", Qt::red);
    const QString target = adopt(write(chosen(QStringLiteral("Photo.JPEG")), jpeg));
    EXPECT_EQ(target, support(QStringLiteral("custdisp.jpeg")));
    EXPECT_EQ(contentOf(target), jpeg);
    EXPECT_EQ(supportFiles(), (QStringList { "custdisp.jpeg", "logo.png" })) << "no temporary file stays";
    EXPECT_FALSE(CustDispPicture::thumbnail(target, 56).isNull());
}

TEST_F(CustDispPictureTest, ChoosingTheCurrentCopyKeepsAUsablePicture)
{
    const QByteArray png = picture("PNG");
    const QString first = adopt(write(chosen(QStringLiteral("shop.png")), png));
    // Source and target are the same file here, so the bytes have to survive being copied over
    // themselves.
    const QString again = adopt(first);
    EXPECT_EQ(again, first);
    EXPECT_EQ(contentOf(again), png);
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("custdisp.png") });
    const QImage shown = CustDispPicture::thumbnail(again, 56);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.height(), 56);
    // 60 by 30 scaled to height 56 gives 60 * 56 / 30 = 112.
    EXPECT_EQ(shown.width(), 112);

    // Another copy name in the support folder becomes the picture; the one before goes.
    const QByteArray jpeg = picture("JPG");
    // Written straight into the support directory, so this source already sits at its own target
    // path while the png is the older kind to remove.
    write(support(QStringLiteral("custdisp.jpg")), jpeg);
    const QString third = adopt(support(QStringLiteral("custdisp.jpg")));
    EXPECT_EQ(third, support(QStringLiteral("custdisp.jpg")));
    EXPECT_EQ(contentOf(third), jpeg);
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("custdisp.jpg") });
}

TEST_F(CustDispPictureTest, ACopyFailingHalfwayKeepsTheOldPicture)
{
    const QByteArray old = picture("PNG");
    const QString current = adopt(write(chosen(QStringLiteral("old.png")), old));
    const QString next = write(chosen(QStringLiteral("next.jpg")), picture("JPG"));
    const QString sameName = write(chosen(QStringLiteral("same.png")), picture("PNG", Qt::yellow));

    // fault arms the failure right before adopt runs, and the failing call uses it up, so the rows
    // do not affect each other.
    struct Case {
        const char* what;
        std::function<void()> fault;
        QString source;
    };
    // next has another extension than the current copy, while same.png and the current copy aim at
    // custdisp.png itself. Those rows show that the old file is not touched before the new one is
    // whole.
    const Case cases[] = {
        { "half the temporary copy written, then the disk is full", [this] { files.breakNext = true; },
            next },
        { "the same name, half written", [this] { files.breakNext = true; }, sameName },
        { "the rename over the target refused", [this] { files.failRenames(1); }, next },
        { "the current copy itself, the rename refused", [this] { files.failRenames(1); }, current },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        EXPECT_THROW(adopt(c.source), FileSystemError);
        EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("custdisp.png") })
            << "the temporary file is gone";
        EXPECT_EQ(contentOf(current), old);
    }
}

TEST_F(CustDispPictureTest, HugeTruncatedVanishedOrNoPicturesAreRefusedAndTheOldPictureStays)
{
    const QByteArray old = picture("PNG");
    const QString current = adopt(write(chosen(QStringLiteral("old.png")), old));

    using Reason = CustDispPictureRefused::Reason;
    const QByteArray png = picture("PNG", Qt::blue);
    const QByteArray jpeg = picture("JPG", Qt::blue, { 400, 300 });
    struct Case {
        const char* name;
        QByteArray bytes;
        Reason reason;
        // The display would show it at that path.
        bool shown = false;
    };
    // Cutting 20 bytes from the PNG removes its 12 byte IEND chunk and 8 bytes before it. huge.png
    // announces 20000 by 20000, which is 400 million pixels, and counts as too big rather than as
    // no picture.
    const Case cases[] = {
        { "text.png", QByteArray("just some text"), Reason::notPicture },
        { "empty.jpg", QByteArray(), Reason::notPicture },
        { "cut.png", png.left(png.size() - 20), Reason::notPicture },
        // The decoder fills the missing rows of a cut JPEG with grey and calls it done.
        { "cut.jpg", jpeg.left(jpeg.size() * 2 / 3), Reason::notPicture },
        // A picture, but of a name the copies' clean-up would never find again.
        { "notes.txt", png, Reason::notPicture, true },
        { "huge.png", announcedPng(20000, 20000), Reason::tooBig },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            adopt(write(chosen(QString::fromLatin1(c.name)), c.bytes));
            ADD_FAILURE() << "taken";
        } catch (const CustDispPictureRefused& e) {
            EXPECT_EQ(e.reason(), c.reason) << e.message().toStdString();
        }
        EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("custdisp.png") });
        EXPECT_EQ(contentOf(current), old);
        // thumbnail has to agree with the refusal, except for notes.txt, which holds a whole PNG
        // and fails by its name.
        EXPECT_EQ(CustDispPicture::thumbnail(chosen(QString::fromLatin1(c.name)), 56).isNull(), !c.shown);
    }

    // A file beyond the byte limit is refused before it is read.
    const QString big = chosen(QStringLiteral("big.png"));
    {
        // Starts with a whole PNG, so the length, one byte over the limit, is what causes the
        // refusal. The block closes the file before adopt gets its path.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
        ASSERT_TRUE(file.resize(CustDispPicture::maxFileBytes + 1));
    }
    try {
        adopt(big);
        ADD_FAILURE() << "taken";
    } catch (const CustDispPictureRefused& e) {
        EXPECT_EQ(e.reason(), Reason::tooBig);
    }
    EXPECT_EQ(files.readsOf(big), 0);
    // Gone between the dialog and the copy.
    EXPECT_THROW(adopt(chosen(QStringLiteral("vanished.png"))), FileSystemError);
    EXPECT_EQ(contentOf(current), old);
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("custdisp.png") });
}

} // namespace
} // namespace tavlo
