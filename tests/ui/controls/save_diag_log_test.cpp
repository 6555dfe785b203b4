/*
 * Runs saveDiagLog against scripted dialogs and recorded file writes. The path goes from
 * chooseSavePath, through confirmReplace when the file already exists, to writeFlushed on another
 * thread, and ends in a snack bar message and a finished future. DiagLogAnswers scripts the first
 * two steps, DiagLogFiles watches or fails the third, and SaveDiagLogTest supplies the screen, the
 * snack bar and a known line in the log. The tests turn the event loop until the future ends
 * before they look at any result.
 */
#include "tavlo/services/diag.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/controls/save_diag_log.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>

using namespace tavlo;
using namespace tavlo::test;

namespace {

// The save dialog and the replace question answered as told; a future without an answer stands
// for a dialog whose screen went.
class DiagLogAnswers : public TableSaveDialogs {
public:
    QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& name, const QString& suffix) override
    {
        // Joined into one string, title|name|suffix, so a test can check the title with the start
        // of the name and the end of the name with the suffix.
        asked.append(title + QLatin1Char('|') + name + QLatin1Char('|') + suffix);
        if (!answered)
            return unanswered<std::optional<QString>>();
        return QtFuture::makeReadyFuture(path);
    }
    QFuture<bool> confirmReplace(const QString& target) override
    {
        replaceAsked.append(target);
        return QtFuture::makeReadyFuture(replace);
    }

    template <typename T> static QFuture<T> unanswered()
    {
        // Started and finished with no result added: the future counts as finished, yet holds no
        // value to read. Dropping the promise unfinished would cancel the future instead, which is
        // a different ending.
        QPromise<T> promise;
        promise.start();
        promise.finish();
        return promise.future();
    }

    bool answered = true;
    // nullopt is a cancelled dialog and an empty string is a dialog that returned no name; the
    // tests expect both to write nothing.
    std::optional<QString> path;
    bool replace = false;
    QStringList asked;
    QStringList replaceAsked;
};

// The real files, noting on which thread the log was written; fails every write when told to.
class DiagLogFiles : public FileOps {
public:
    bool exists(const QString& path) override { return real().exists(path); }
    qint64 size(const QString& path) override { return real().size(path); }
    std::optional<QByteArray> read(const QString& path) override { return real().read(path); }
    void writeFlushed(const QString& path, const QByteArray& data) override
    {
        // Noted before the failure check, so a write that throws is counted too, with its thread.
        writer = QThread::currentThread();
        ++writes;
        if (fail)
            throw FileSystemError(QStringLiteral("write"), path, QStringLiteral("disk full"));
        real().writeFlushed(path, data);
    }
    void rename(const QString& from, const QString& to) override { real().rename(from, to); }
    bool remove(const QString& path) override { return real().remove(path); }
    QStringList list(const QString& directory, const QString& namePrefix) override
    {
        return real().list(directory, namePrefix);
    }

    // Atomic because the writing thread sets these while the test's thread reads them. fail is a
    // plain bool, set before saveDiagLog starts.
    std::atomic<QThread*> writer { nullptr };
    std::atomic<int> writes { 0 };
    bool fail = false;
};

class SaveDiagLogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
        place = std::make_unique<ScopedScreen>(settings.get(), &host);
        snackBar = new SnackBar(&place->root);
        place->scope->setSnackBar(snackBar);
        place->root.show();
        // The marker the tests search for in the saved file; it has to be logged before any save
        // begins.
        Diag::log(QStringLiteral("test"), QStringLiteral("a line to find in the saved log"));
    }
    void TearDown() override
    {
        // The screen was built on a raw pointer to the settings, so it goes first. snackBar
        // belongs to that screen and is not to be used after this.
        place.reset();
        settings.reset();
        ShellTest::TearDown();
    }

    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // A missing file and an empty one both give an empty array, so callers test for existence
    // separately.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::shared_ptr<Settings> settings;
    std::unique_ptr<ScopedScreen> place;
    SnackBar* snackBar = nullptr;
};

TEST_F(SaveDiagLogTest, EveryAnswerOfTheDialogsIsSaidAndOnlyAChosenFileIsWritten)
{
    const QString kept = at(QStringLiteral("kept.txt"));
    const QString replaced = at(QStringLiteral("replaced.txt"));
    for (const QString& path : { kept, replaced }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    // Two cases ask about replacing, those whose file was created above. "replace refused" must
    // leave "before" in place with no write; "replace accepted" makes one write that puts the log
    // there.
    const struct {
        const char* name;
        std::optional<QString> path;
        bool replace;
        bool asksReplace;
        int writes;
        QString file;
        bool logInFile;
    } cases[] = {
        { "cancelled", std::nullopt, false, false, 0, at(QStringLiteral("never.txt")), false },
        { "empty path", QString(), false, false, 0, at(QStringLiteral("never.txt")), false },
        { "a new file", at(QStringLiteral("new.txt")), false, false, 1, at(QStringLiteral("new.txt")), true },
        { "replace refused", kept, false, true, 0, kept, false },
        { "replace accepted", replaced, true, true, 1, replaced, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the message of the case before would satisfy the check below.
        snackBar->showText(QString());
        auto dialogs = std::make_shared<DiagLogAnswers>();
        dialogs->path = c.path;
        dialogs->replace = c.replace;
        // Handed over as a raw pointer and used from another thread, so it has to live until the
        // future has finished.
        DiagLogFiles files;
        QFuture<void> done = saveDiagLog(
            place->screen, dialogs, QStringLiteral("Save the log"), QStringLiteral("Saved!"), &files);
        // Turning the event loop lets steps queued for the UI thread run; waiting on the future
        // straight away would block them.
        ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
        EXPECT_NO_THROW(done.waitForFinished());
        // The message comes in every case, cancelled and refused ones included: it tells that the
        // dialogs are over, not that a file was written.
        EXPECT_EQ(snackBar->text(), QStringLiteral("Saved!")) << "said once the dialogs have returned";
        ASSERT_EQ(dialogs->asked.size(), 1);
        EXPECT_TRUE(dialogs->asked[0].startsWith(QStringLiteral("Save the log|tavlo-diag-")));
        EXPECT_TRUE(dialogs->asked[0].endsWith(QStringLiteral(".txt|txt")));
        EXPECT_EQ(dialogs->replaceAsked.size(), c.asksReplace ? 1 : 0);
        EXPECT_EQ(files.writes.load(), c.writes);
        // Without a write the recorded thread is still null and would differ from this one anyway,
        // so the check means something only after a write.
        if (c.writes) {
            EXPECT_NE(files.writer.load(), QThread::currentThread()) << "written off the UI thread";
        }
        const QByteArray written = bytesOf(c.file);
        EXPECT_EQ(written.contains("a line to find in the saved log"), c.logInFile);
        if (!c.logInFile && QFileInfo::exists(c.file)) {
            EXPECT_EQ(written, QByteArray("before"));
        }
        if (!c.path || c.path->isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.file));
        }
    }
}

TEST_F(SaveDiagLogTest, AFailedWriteFailsTheFutureAndADialogWithoutAnAnswerEndsQuietly)
{
    auto dialogs = std::make_shared<DiagLogAnswers>();
    dialogs->path = at(QStringLiteral("full.txt"));
    DiagLogFiles files;
    files.fail = true;
    snackBar->showText(QString());
    QFuture<void> done = saveDiagLog(place->screen, dialogs, QString(), QStringLiteral("Saved!"), &files);
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
    // The future is already finished, so this does not wait; it rethrows the exception the write
    // left in it.
    EXPECT_THROW(done.waitForFinished(), FileSystemError);
    EXPECT_EQ(snackBar->text(), QString()) << "a failed write is not said to be saved";

    dialogs->answered = false;
    done = saveDiagLog(place->screen, dialogs, QString(), QStringLiteral("Saved!"), &files);
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
    EXPECT_NO_THROW(done.waitForFinished());
    EXPECT_EQ(snackBar->text(), QString());
    // The same files object serves both saves, so the 1 is the failed write from before: the
    // unanswered dialog added none.
    EXPECT_EQ(files.writes.load(), 1);

    // The screen gone before the dialog answered: nothing said, the future ends.
    dialogs->answered = true;
    dialogs->path = at(QStringLiteral("late.txt"));
    files.fail = false;
    auto* screen = new QWidget(&place->root);
    done = saveDiagLog(screen, dialogs, QString(), QStringLiteral("Saved!"), &files);
    // Deleted before the event loop turns again. Deleting a child also takes it out of its parent,
    // so the root does not delete it a second time.
    delete screen;
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
    EXPECT_EQ(snackBar->text(), QString());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("late.txt"))));
}

} // namespace
