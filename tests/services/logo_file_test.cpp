/*
 * Exercises LogoFile::adopt on real files in temporary directories and checks what it leaves in
 * the support directory. A test writes a source picture, adopts it through the fixture, then
 * compares the returned path, the list of file names and the stored bytes with what it expects.
 * Most checks rest on one rule: after success or failure, exactly one logo file remains, with no
 * temporary file beside it. The file operations fake passed to each adopt call injects write and
 * rename faults and counts reads.
 */
#include "tavlo/services/logo_file.h"

#include "services/file_ops_fake.h"
#include "support/announced_png.h"
#include "support/test_support.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/logo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::announcedPng;

using test::await;

// A support directory and a folder of pictures to choose from.
class LogoFileTest : public ::testing::Test {
protected:
    QString support(const QString& name) const { return QDir(_support.path()).filePath(name); }
    QString chosen(const QString& name) const { return QDir(_pictures.path()).filePath(name); }

    // Encodes a 40 by 20 image in memory. Different colours give different bytes, so a test can
    // tell an old logo from a new one of the same format.
    static QByteArray picture(const char* format, const QColor& colour = Qt::darkGreen)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }

    // Hands the path back so that a call can be nested directly inside adopt. Truncating means an
    // existing file of that name is replaced whole.
    static QString write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves
    // that the file exists.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file names in the support directory.
    QStringList supportFiles() const
    {
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // break the exact comparisons. Sorting by name keeps the order fixed.
        return QDir(_support.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Waits for the result, so errors from adopting surface here as exceptions, which the failure
    // tests catch around this call.
    QString adopt(const QString& source) { return await(LogoFile::adopt(source, _support.path(), files)); }

    QTemporaryDir _support;
    QTemporaryDir _pictures;
    // Shared by all adopt calls of one test, so faults and read counts set up or gathered earlier
    // can carry over to later calls.
    test::FileOpsFake files;
};

TEST_F(LogoFileTest, TheTargetIsLogoWithTheLowerCaseExtension)
{
    EXPECT_EQ(LogoFile::targetFor(QStringLiteral("/x/Shop Sign.JPG"), QStringLiteral("/s")),
        QStringLiteral("/s/logo.jpg"));
    // Just the part after the last dot counts: a.b.Png gives png, not b.png.
    EXPECT_EQ(LogoFile::targetFor(QStringLiteral("/x/a.b.Png"), QStringLiteral("/s")),
        QStringLiteral("/s/logo.png"));
    // Without an extension there is no target name. Qt treats null and empty strings as equal, so
    // this accepts either.
    EXPECT_EQ(LogoFile::targetFor(QStringLiteral("/x/noextension"), QStringLiteral("/s")), QString());
}

TEST_F(LogoFileTest, APngAfterAJpegLeavesOnlyLogoPng)
{
    // Leftovers of every earlier kind, as older versions left them.
    write(support(QStringLiteral("logo.webp")), QByteArray("old webp"));
    write(support(QStringLiteral("logo.jpeg")), QByteArray("old jpeg"));
    // The new logo.jpg overwrites neither logo.webp nor logo.jpeg, so both must be removed
    // explicitly for the list below to hold.
    const QString jpeg = adopt(write(chosen(QStringLiteral("sign.JPG")), picture("JPG")));
    EXPECT_EQ(jpeg, support(QStringLiteral("logo.jpg")));
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("logo.jpg") });

    const QByteArray png = picture("PNG", Qt::red);
    const QString target = adopt(write(chosen(QStringLiteral("new.png")), png));
    EXPECT_EQ(target, support(QStringLiteral("logo.png")));
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("logo.png") }) << "no temporary file stays either";
    // The copy is byte for byte; the picture is not encoded again.
    EXPECT_EQ(contentOf(target), png);
    EXPECT_TRUE(await(ShopLogo::load(target)));
}

TEST_F(LogoFileTest, ChoosingTheCurrentCopyKeepsAUsableLogo)
{
    const QByteArray png = picture("PNG");
    const QString first = adopt(write(chosen(QStringLiteral("sign.png")), png));
    // The current copy itself, as the open dialog in the support directory gives it.
    const QString again = adopt(first);
    // Source and target are the same path here, so clearing away old logos must not delete the
    // file being adopted.
    EXPECT_EQ(again, first);
    EXPECT_EQ(contentOf(again), png);
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("logo.png") });
    EXPECT_TRUE(await(ShopLogo::load(again)));

    // Another of the logo names in the support directory becomes the logo; the old one goes.
    const QByteArray jpeg = picture("JPG");
    // Two logo files now exist, logo.png and logo.jpeg. The source already bears its target name,
    // so it must survive while logo.png goes.
    write(support(QStringLiteral("logo.jpeg")), jpeg);
    const QString third = adopt(support(QStringLiteral("logo.jpeg")));
    EXPECT_EQ(third, support(QStringLiteral("logo.jpeg")));
    EXPECT_EQ(contentOf(third), jpeg);
    EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("logo.jpeg") });
}

TEST_F(LogoFileTest, ACopyFailingHalfwayKeepsTheOldLogo)
{
    const QByteArray old = picture("PNG");
    const QString current = adopt(write(chosen(QStringLiteral("old.png")), old));
    const QString next = write(chosen(QStringLiteral("next.jpg")), picture("JPG"));
    const QString sameName = write(chosen(QStringLiteral("same.png")), picture("PNG", Qt::yellow));

    // The fault is a callable so that it is armed right before its own adopt call and not when the
    // table is built.
    struct Case {
        const char* what;
        std::function<void()> fault;
        QString source;
    };
    const Case cases[] = {
        // The target cannot be replaced (read-only, held by another program).
        { "the rename over the target is refused", [this] { files.failRenames(1); }, next },
        { "the same name, the rename refused", [this] { files.failRenames(1); }, sameName },
        // The disk fills while the temporary copy is written.
        { "the temporary copy cannot be written",
            [this] { files.failWritesEndingWith(QStringLiteral(".tmp")); }, next },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        EXPECT_THROW(adopt(c.source), FileSystemError);
        files.failWritesEndingWith(QString());
        EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("logo.png") }) << "the temporary file is gone";
        // The name list alone cannot prove this for same.png, whose target is also logo.png; the
        // yellow picture would show up as different bytes.
        EXPECT_EQ(contentOf(current), old);
    }
}

TEST_F(LogoFileTest, HugeTruncatedOrNoPicturesAreRefusedAndTheOldLogoStays)
{
    const QByteArray old = picture("PNG");
    const QString current = adopt(write(chosen(QStringLiteral("old.png")), old));

    using Reason = LogoRefusedError::Reason;
    const QByteArray png = picture("PNG", Qt::blue);
    struct Case {
        const char* name;
        QByteArray bytes;
        Reason reason;
    };
    // The first 60 bytes of the PNG hold its 8-byte signature and 25-byte header chunk but not the
    // whole picture, so a readable header is not enough to be accepted. At 20000 by 20000 a
    // picture has 400 million pixels, about 1.6 GB at four bytes each.
    const Case cases[] = {
        { "text.png", QByteArray("just some text"), Reason::notPicture },
        { "empty.jpg", QByteArray(), Reason::notPicture },
        { "cut.png", png.left(60), Reason::notPicture },
        { "huge.png", announcedPng(20000, 20000), Reason::tooBig },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the reason must be checked as well as the type. ADD_FAILURE does
        // not stop the test, so the remaining cases still run.
        try {
            adopt(write(chosen(QString::fromLatin1(c.name)), c.bytes));
            ADD_FAILURE() << "taken";
        } catch (const LogoRefusedError& e) {
            EXPECT_EQ(e.reason(), c.reason) << e.message().toStdString();
        }
        EXPECT_EQ(supportFiles(), QStringList { QStringLiteral("logo.png") });
        EXPECT_EQ(contentOf(current), old);
    }

    // A file beyond the byte limit is refused before it is read.
    const QString big = chosen(QStringLiteral("big.png"));
    {
        // The inner scope closes the file before adopt looks at it, so its full size is on disk by
        // then.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
        // Growing a valid PNG to one byte past the limit leaves its start intact, so size is what
        // gets it refused.
        ASSERT_TRUE(file.resize(ShopLogo::maxFileBytes + 1));
    }
    try {
        adopt(big);
        ADD_FAILURE() << "taken";
    } catch (const LogoRefusedError& e) {
        EXPECT_EQ(e.reason(), Reason::tooBig);
    }
    EXPECT_EQ(files.readsOf(big), 0);
    // A missing source is a file system error, not a refused picture, and it too leaves the
    // current logo alone.
    EXPECT_THROW(adopt(chosen(QStringLiteral("missing.png"))), FileSystemError);
    EXPECT_EQ(contentOf(current), old);
}

} // namespace
} // namespace tavlo
