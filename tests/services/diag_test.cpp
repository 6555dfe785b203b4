/*
 * Checks the diagnostics log: opening and rotating it, the form of its lines, and the dump that
 * exportDiagLog saves. Diag is one static log shared by the whole process, so a test opens it with
 * initAt in a temporary directory and closes it again before that directory goes. Lines have to be
 * flushed before the file is read directly.
 */
#include "tavlo/services/diag.h"
#include "tavlo/services/diag_export.h"

#include "services/file_ops_fake.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

class DiagTest : public ::testing::Test {
protected:
    // Runs before the member _dir is destroyed, so the log is closed while its directory still
    // exists, even when an assertion left the test early.
    ~DiagTest() override { Diag::close(); }

    QString path(const QString& name = QStringLiteral("tavlo-diag.log")) const
    {
        return QDir(_dir.path()).filePath(name);
    }

    void put(const QString& name, const QByteArray& text)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A missing file gives a marker text, so it cannot be mistaken for an empty log.
    QByteArray get(const QString& name = QStringLiteral("tavlo-diag.log"))
    {
        Diag::flush();
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir _dir;
};

TEST_F(DiagTest, LinesCarryTimeTagAndOneLineOfScrubbedText)
{
    Diag::initAt(_dir.path());
    ASSERT_TRUE(Diag::isOpen());
    Diag::log("scale", "first\nsecond https://x.example/z\r\nend");
    const QStringList lines = QString::fromUtf8(get()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].mid(24).startsWith("[app] start ")) << lines[0].toStdString();
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch());
    // The stamp is 23 characters and a blank, so the text starts at 24. The LF becomes one blank,
    // and the CR LF after the masked address becomes two.
    EXPECT_EQ(lines[1].mid(24), QString::fromUtf8("[scale] first second •••  end"));
}

TEST_F(DiagTest, FormatLinePadsEveryField)
{
    EXPECT_EQ(Diag::formatLine(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)), "hw", "x"),
        "2024-01-02 03:04:05.006 [hw] x");
}

TEST_F(DiagTest, RotatesAtStartFromOneMebibyte)
{
    struct Case {
        qint64 size;
        bool rotated;
    };
    // At rotateAt the full log moves to .1 and replaces the 8 bytes of the word previous. One byte
    // less, and .1 keeps its 8 bytes while the log stays at least as long as it was.
    for (const Case c : { Case { Diag::rotateAt, true }, Case { Diag::rotateAt - 1, false } }) {
        QTemporaryDir dir;
        const QString log = QDir(dir.path()).filePath("tavlo-diag.log");
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.size, 'a'));
        file.close();
        QFile older(log + ".1");
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("previous");
        older.close();

        Diag::initAt(dir.path());
        Diag::flush();
        EXPECT_TRUE(Diag::isOpen());
        EXPECT_EQ(QFileInfo(log + ".1").size(), c.rotated ? c.size : 8) << c.size;
        EXPECT_EQ(QFileInfo(log).size() < c.size, c.rotated) << c.size;
        Diag::close();
    }
}

TEST_F(DiagTest, FailedRotationLeavesTheLogClosed)
{
    put("tavlo-diag.log", QByteArray(Diag::rotateAt, 'a'));
    QDir(_dir.path()).mkpath("tavlo-diag.log.1/locked"); // an older copy that cannot be deleted
    Diag::initAt(_dir.path());
    EXPECT_FALSE(Diag::isOpen());
    Diag::log("app", "lost"); // does nothing and does not throw
    // A full log that cannot be moved aside is neither cut nor appended to.
    EXPECT_EQ(QFileInfo(path()).size(), Diag::rotateAt);
}

TEST_F(DiagTest, DumpAndExportHoldTheCurrentLogThenTheOlderCopy)
{
    put("tavlo-diag.log.1", "old line\n");
    Diag::initAt(_dir.path());
    Diag::log("app", "new line");
    const QString dump = Diag::dump();
    EXPECT_TRUE(dump.contains("new line\n\n----- older -----\nold line\n")) << dump.toStdString();
    EXPECT_TRUE(dump.indexOf("start ") < dump.indexOf("----- older -----"));

    // Answers in place of a save dialog and keeps the name and bytes it was offered. With an empty
    // answer exportDiagLog has no path and writes nothing.
    struct Chooser : SaveFileChooser {
        std::optional<QString> answer;
        QString suggested;
        QByteArray bytes;
        std::optional<QString> choosePath(
            const QString& name, const QByteArray& data, const QString&) override
        {
            suggested = name;
            bytes = data;
            return answer;
        }
    } chooser;
    test::FileOpsFake files;
    chooser.answer = path("out.txt");
    // The clock is passed in, which makes the number in the suggested name predictable.
    exportDiagLog(chooser, &files, [] { return qint64(1700000000123); });
    EXPECT_EQ(chooser.suggested, "tavlo-diag-1700000000123.txt");
    EXPECT_EQ(get("out.txt"), dump.toUtf8());
    EXPECT_EQ(chooser.bytes, dump.toUtf8());

    chooser.answer.reset();
    QFile::remove(path("out.txt"));
    exportDiagLog(chooser, &files);
    EXPECT_FALSE(QFile::exists(path("out.txt")));
    // The count is still 1 from the first export, so the second did not even write a file and
    // remove it again.
    EXPECT_EQ(files.writesTo(path("out.txt")), 1);
}

TEST_F(DiagTest, DumpWithoutOlderCopyHasNoSeparator)
{
    Diag::initAt(_dir.path());
    Diag::log("app", "only");
    EXPECT_FALSE(Diag::dump().contains("older"));
    EXPECT_TRUE(Diag::dump().endsWith("[app] only\n"));
}

} // namespace
} // namespace tavlo
