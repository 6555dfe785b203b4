/*
 * Runs SafePrefsStore against real files in a temporary directory, with a fake file layer in
 * between that can fail, hold and count operations. The first read loads the main file, or sets a
 * damaged one aside and heals from the ".bak" copy or starts over; a later change is written to
 * ".tmp" and moved into place. Clock, sleep and log are replaced, so file names, waits and
 * messages can be compared exactly. Most calls answer through a future, which a test must await
 * before it looks at the disk.
 */
#include "tavlo/services/safe_prefs_store.h"

#include "services/file_ops_fake.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace tavlo {
namespace {

using Json = SafePrefsStore::Json;
using test::await;

// Holds the directory, the fake file layer and what the hooks recorded. A store keeps a pointer to
// `files` and its hooks capture the fixture, so a store must be a local of the test body and die
// before the fixture does. The waits have a mutex because the sleep hook need not run on the
// thread of the test.
class SafePrefsStoreTest : public ::testing::Test {
protected:
    // The suffix goes after the whole file name, so ".bak", ".tmp" and ".damaged-..." name
    // neighbours of the main file, and no suffix means the main file itself.
    QString path(const QString& suffix = {}) const
    {
        return QDir(_dir.path()).filePath(SafePrefsStore::defaultFileName()) + suffix;
    }

    // Writes with QFile and not through `files`, so preparing a test neither counts as a write of
    // the store nor trips a failure set up in the fake.
    void put(const QString& suffix, const QByteArray& text)
    {
        QFile file(path(suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A missing file gives the text "<missing>", which keeps it apart from an empty one;
    // HealCase::mainAfter uses the same text to expect that no file was made.
    QByteArray get(const QString& suffix = {}) const
    {
        QFile file(path(suffix));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool has(const QString& suffix) const { return QFile::exists(path(suffix)); }

    std::unique_ptr<SafePrefsStore> makeStore()
    {
        SafePrefsStore::Options options;
        options.directory = [dir = _dir.path()] { return dir; };
        options.files = &files;
        // Waits are recorded and not slept, so the retry tests check the exact pauses without
        // taking that time.
        options.sleep = [this](int ms) {
            std::lock_guard lock(_mutex);
            _waits.push_back(ms);
        };
        // This fixed moment is where the suffix 20300102-030405 of the damaged files comes from;
        // changing it means changing those names throughout the tests.
        options.now = [] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)); };
        options.log
            = [this](const QString& tag, const QString& text) { logs << tag + QStringLiteral(": ") + text; };
        return std::make_unique<SafePrefsStore>(std::move(options));
    }

    // Returns once the first read is over, so heal(), peek() and the files can be checked at once.
    // A load that fails throws here; tests of that case use makeStore() and await the read
    // themselves.
    std::unique_ptr<SafePrefsStore> loaded()
    {
        auto store = makeStore();
        await(store->firstRead());
        return store;
    }

    std::vector<int> waits()
    {
        std::lock_guard lock(_mutex);
        return _waits;
    }

    QTemporaryDir _dir;
    test::FileOpsFake files; // outlives the stores of a test
    QStringList logs;
    std::mutex _mutex;
    std::vector<int> _waits;
};

TEST_F(SafePrefsStoreTest, FirstStartWritesNothingUntilTheFirstChange)
{
    auto store = loaded();
    // No file and no copy is a plain first start and not a loss, so nothing is healed or logged.
    EXPECT_EQ(store->heal(), PrefsHeal::none);
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_FALSE(has({}));
    EXPECT_FALSE(has(".bak"));

    EXPECT_TRUE(await(store->setValue("tavlo.shopName", "متجر")));
    EXPECT_EQ(get(), QByteArray(R"({"tavlo.shopName":"متجر"})"));
    EXPECT_FALSE(has(".tmp"));
}

// One state of the two files before the load and what must be true after it. The logs may hold
// $DAMAGED in place of a path, because the temporary directory is not known yet when the cases are
// built.
struct HealCase {
    const char* name;
    std::optional<QByteArray> main; // none: no main file
    std::optional<QByteArray> bak;
    PrefsHeal heal;
    QByteArray mainAfter;
    QStringList logs;
};

class SafePrefsStoreHeal : public SafePrefsStoreTest, public ::testing::WithParamInterface<HealCase> { };

TEST_P(SafePrefsStoreHeal, HealsFromTheCopyOrStartsOver)
{
    const HealCase& c = GetParam();
    if (c.main)
        put({}, *c.main);
    if (c.bak)
        put(".bak", *c.bak);
    auto store = loaded();

    EXPECT_EQ(store->heal(), c.heal);
    EXPECT_EQ(get(), c.mainAfter);
    QStringList expected = c.logs;
    // Puts the real path of this test's directory where the case has its placeholder.
    expected.replaceInStrings("$DAMAGED", path(".damaged-20300102-030405"));
    EXPECT_EQ(logs, expected);
    // Whatever the healing did, the damaged bytes must survive unchanged under the new name. With
    // a missing main file there is nothing to keep, so that case is passed over.
    if (c.main && c.heal != PrefsHeal::none) {
        EXPECT_EQ(get(".damaged-20300102-030405"), *c.main);
    }
}

// Written exactly as the store encodes it, without spaces and in this key order, because tests
// compare restored and rewritten files with it byte for byte.
const QByteArray good = R"({"tavlo.a":1,"tavlo.b":"x"})";
const QString damagedLog = "app: settings file damaged, kept as $DAMAGED";
const QString restoredLog = "app: settings restored from the last good copy";
const QString resetLog = "app: settings reset: no good copy";

// Empty, blank and cut texts are damage, and so is valid JSON that is not an object, such as
// [1,2]. "{}" is a good file with no settings. A missing main file is healed only from a good
// copy: with a broken copy it counts as a first start, so no file is written and nothing is
// logged.
INSTANTIATE_TEST_SUITE_P(Cases, SafePrefsStoreHeal,
    ::testing::Values(HealCase { "EmptyObject", QByteArray("{}"), std::nullopt, PrefsHeal::none, "{}", {} },
        HealCase {
            "EmptyWithCopy", QByteArray(""), good, PrefsHeal::restored, good, { damagedLog, restoredLog } },
        HealCase { "BlankWithCopy", QByteArray(" \n\t"), good, PrefsHeal::restored, good,
            { damagedLog, restoredLog } },
        HealCase { "ArrayWithCopy", QByteArray("[1,2]"), good, PrefsHeal::restored, good,
            { damagedLog, restoredLog } },
        HealCase { "BrokenWithCopy", QByteArray(R"({"tavlo.a":)"), good, PrefsHeal::restored, good,
            { damagedLog, restoredLog } },
        HealCase { "BadUtf8WithCopy", QByteArray("{\"tavlo.a\":\"\xff\xfe\"}"), good, PrefsHeal::restored,
            good, { damagedLog, restoredLog } },
        HealCase { "BrokenWithoutCopy", QByteArray("{oops"), std::nullopt, PrefsHeal::reset, "{}",
            { damagedLog, resetLog } },
        HealCase { "BrokenWithBrokenCopy", QByteArray("{oops"), QByteArray("nope"), PrefsHeal::reset, "{}",
            { damagedLog, resetLog } },
        HealCase { "MissingWithCopy", std::nullopt, good, PrefsHeal::restored, good,
            { "app: settings file missing, copy found", restoredLog } },
        HealCase {
            "MissingWithBrokenCopy", std::nullopt, QByteArray("[]"), PrefsHeal::none, "<missing>", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// A file read already is taken in without the event loop (the start goes on at once), once: the
// answer that reaches the event loop later changes nothing, a change made meanwhile included.
TEST_F(SafePrefsStoreTest, AReadFileIsTakenInAtOnceAndOnlyOnce)
{
    put({}, R"({"tavlo.a":)");
    put(".bak", good);
    auto store = makeStore();
    EXPECT_FALSE(store->takeFirstReadNow()) << "nothing is read before the first read is asked for";
    const QFuture<void> read = store->firstRead();
    QElapsedTimer waited;
    waited.start();
    // The loop only yields and does not run the event loop, so success shows that the disk
    // thread's result was picked up directly. The limit of 30 seconds turns a hang into a failure.
    while (!store->takeFirstReadNow()) {
        ASSERT_LT(waited.elapsed(), 30000) << "the disk thread never read the file";
        QThread::yieldCurrentThread();
    }
    EXPECT_TRUE(read.isFinished());
    EXPECT_TRUE(store->isLoaded());
    EXPECT_EQ(store->heal(), PrefsHeal::restored);
    ASSERT_NE(store->peek("tavlo.a"), nullptr);
    EXPECT_EQ(*store->peek("tavlo.a"), 1);
    const QStringList takenLogs = logs;
    // The two lines are the damage and the restore; the same list is compared again at the end to
    // show that the healing was not reported twice.
    EXPECT_EQ(takenLogs.size(), 2);

    EXPECT_TRUE(await(store->setValue("tavlo.a", 7)));
    EXPECT_EQ(*store->peek("tavlo.a"), 7) << "the late answer must not put the file's values back";
    // The load and the one change make two; taking the file in a second time would count further.
    EXPECT_EQ(store->revision(), 2u);
    EXPECT_EQ(logs, takenLogs);
}

TEST_F(SafePrefsStoreTest, GoodFileRefreshesItsCopyAndDropsNullMembers)
{
    put({}, R"({"tavlo.a":true,"tavlo.gone":null,"other":"kept"})");
    put(".bak", R"({"tavlo.a":false})");
    auto store = loaded();
    // The copy must match the main file byte for byte, so the older value in ".bak" is gone after
    // a good load.
    EXPECT_EQ(get(".bak"), get());
    ASSERT_NE(store->peek("tavlo.a"), nullptr);
    EXPECT_EQ(*store->peek("tavlo.a"), true);
    // A null member reads as absent: peek() gives no pointer at all, not a pointer to a JSON null.
    EXPECT_EQ(store->peek("tavlo.gone"), nullptr);

    // An unchanged copy is left as it is.
    const int bakWrites = files.writesTo(path(".bak.tmp"));
    // The second store finds both files equal. Writes are counted on ".bak.tmp" because the copy,
    // too, is written under a temporary name first.
    auto again = loaded();
    EXPECT_EQ(files.writesTo(path(".bak.tmp")), bakWrites);
}

TEST_F(SafePrefsStoreTest, LeftOverTmpIsDeletedAtLoad)
{
    // A ".tmp" left behind is what remains of an unfinished write. It is thrown away and not read
    // as settings, and a good main file beside it needs no healing.
    put(".tmp", "half written");
    put({}, good);
    auto store = loaded();
    EXPECT_FALSE(has(".tmp"));
    EXPECT_EQ(store->heal(), PrefsHeal::none);
}

TEST_F(SafePrefsStoreTest, OnlyTheThreeNewestDamagedCopiesStay)
{
    // Five old copies and the one this load makes come to six; the newest three stay, so 2027,
    // 2028 and the new 2030 one. The stamp runs from year down to second, so sorting by name is
    // sorting by time.
    for (const char* stamp :
        { "20240101-000000", "20250101-000000", "20260101-000000", "20270101-000000", "20280101-000000" })
        put(QStringLiteral(".damaged-") + stamp, "old");
    put({}, "broken");
    loaded();
    const QStringList left = QDir(_dir.path()).entryList({ "*.damaged-*" }, QDir::Files, QDir::Name);
    const QString base = SafePrefsStore::defaultFileName();
    EXPECT_EQ(left,
        QStringList({ base + ".damaged-20270101-000000", base + ".damaged-20280101-000000",
            base + ".damaged-20300102-030405" }));
}

TEST_F(SafePrefsStoreTest, DamagedFileThatCannotBeMovedIsStillHealed)
{
    put({}, "broken");
    put(".bak", good);
    // Just one rename fails, so the restore that follows can still move its file into place.
    // Losing the damaged bytes must not stop the settings from coming back.
    files.failRenames(1); // the set-aside
    auto store = loaded();
    EXPECT_EQ(logs.value(0), "app: settings file damaged, kept as (could not move)");
    EXPECT_EQ(store->heal(), PrefsHeal::restored);
    EXPECT_EQ(get(), good);
}

TEST_F(SafePrefsStoreTest, FailedWriteAtLoadFailsEveryLaterUse)
{
    put({}, "broken");
    // The broken file has no copy, so the load has to write a fresh one, and that write fails. The
    // error reaches the caller of firstRead() and then each later call, so nobody works on
    // settings that never loaded.
    files.failWritesEndingWith(".tmp");
    auto store = makeStore();
    EXPECT_THROW(await(store->firstRead()), FileSystemError);
    EXPECT_THROW(await(store->setValue("tavlo.a", 1)), FileSystemError);
    EXPECT_THROW(await(store->getAll()), FileSystemError);
}

TEST_F(SafePrefsStoreTest, RenameFailingThreeTimesWaitsThenSucceeds)
{
    auto store = loaded();
    // Attempts one to three fail and the fourth works; each wait is 20 ms longer than the one
    // before.
    files.failRenames(3);
    EXPECT_TRUE(await(store->setValue("tavlo.a", 1)));
    EXPECT_EQ(waits(), std::vector<int>({ 20, 40, 60 }));
    EXPECT_EQ(get(), R"({"tavlo.a":1})");
    EXPECT_FALSE(has(".tmp"));
    EXPECT_EQ(files.writesTo(path()), 0); // moved into place, not written directly
}

TEST_F(SafePrefsStoreTest, RenameAlwaysFailingWritesTheFileDirectly)
{
    auto store = loaded();
    // Five attempts have four waits between them, with none after the last. The store then writes
    // the main file itself and still removes the ".tmp".
    files.failRenames(1000);
    EXPECT_TRUE(await(store->setValue("tavlo.a", 1)));
    EXPECT_EQ(waits(), std::vector<int>({ 20, 40, 60, 80 }));
    EXPECT_EQ(files.renameCalls(), 5);
    EXPECT_EQ(get(), R"({"tavlo.a":1})");
    EXPECT_FALSE(has(".tmp"));
}

TEST_F(SafePrefsStoreTest, FailedSaveIsLoggedAndTheValueStaysInMemory)
{
    auto store = loaded();
    files.failWritesEndingWith(".tmp");
    // A failed save answers false and does not throw, unlike a failed load. The value can still be
    // read, so the running program goes on with what the user set.
    EXPECT_FALSE(await(store->setValue("tavlo.a", 1)));
    EXPECT_EQ(*store->peek("tavlo.a"), 1);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith("app: settings write failed: ")) << logs[0].toStdString();
    EXPECT_FALSE(has({}));

    // The next change writes the whole map.
    files.failWritesEndingWith({});
    EXPECT_TRUE(await(store->setValue("tavlo.b", 2)));
    EXPECT_EQ(get(), R"({"tavlo.a":1,"tavlo.b":2})");
}

TEST_F(SafePrefsStoreTest, BurstOfChangesBecomesOneWriteAndOneMoreWhileItRuns)
{
    auto store = loaded();
    std::vector<QFuture<bool>> saves;
    for (int i = 0; i < 10; ++i)
        saves.push_back(store->setValue(QStringLiteral("tavlo.k%1").arg(i), i));
    // The ten changes are made without going back to the event loop, so they share one write.
    // spinUntil() lets that write start and reach the hold, which fixes the moment at which the
    // late changes arrive.
    files.holdWrites(true);
    ASSERT_TRUE(test::spinUntil([&] { return files.writeWaiting(); }));
    // Changes made while the first write runs wait for one more write.
    for (int i = 0; i < 5; ++i)
        saves.push_back(store->setValue("tavlo.late", i));
    files.holdWrites(false);
    for (auto& save : saves)
        EXPECT_TRUE(await(save));
    await(store->settled());

    // Fifteen changes make two writes. The file ends with eleven keys: k0 to k9 and tavlo.late,
    // which was set five times and keeps its last value, 4.
    EXPECT_EQ(files.writesTo(path(".tmp")), 2);
    const auto onDisk = SafePrefsStore::decode(get());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->size(), 11u);
    EXPECT_EQ((*onDisk)["tavlo.k9"], 9);
    EXPECT_EQ((*onDisk)["tavlo.late"], 4);
}

TEST_F(SafePrefsStoreTest, NumberKindsAndOrderSurviveTheFile)
{
    {
        auto store = loaded();
        // 10.0 and 10 must stay a real and a whole number in the file, and the keys must stay in
        // the order they were set, not sorted.
        store->setValue("tavlo.real", 10.0);
        store->setValue("tavlo.int", 10);
        store->setValue("tavlo.list", Json::array({ "b", "a" }));
        store->setValue("tavlo.flag", false);
        await(store->settled());
    }
    EXPECT_EQ(get(), R"({"tavlo.real":10.0,"tavlo.int":10,"tavlo.list":["b","a"],"tavlo.flag":false})");
    auto store = loaded();
    EXPECT_TRUE(store->peek("tavlo.real")->is_number_float());
    EXPECT_TRUE(store->peek("tavlo.int")->is_number_integer());
    // The first member is still tavlo.real, so the order survived the reload, and it encodes with
    // its ".0".
    EXPECT_EQ(SafePrefsStore::encode(*await(store->getAll()).begin()), "10.0");
}

TEST_F(SafePrefsStoreTest, ForeignKeysAreHiddenFromReadsButKeptOnDisk)
{
    put({}, R"({"other":"x","tavlo.a":1})");
    auto store = loaded();
    // Only keys starting with "tavlo." are handed out. The others must still be written back with
    // each save, as the remove below shows.
    EXPECT_EQ(await(store->getAll()), Json::parse(R"({"tavlo.a":1})"));
    await(store->remove("tavlo.a"));
    EXPECT_EQ(get(), R"({"other":"x"})");
}

TEST_F(SafePrefsStoreTest, SettledWaitsForTheLastWrite)
{
    auto store = loaded();
    files.holdWrites(true);
    store->setValue("tavlo.a", 1);
    auto done = store->settled();
    // Gives the store 50 ms in which it could finish too early; while the write is held, settled()
    // must stay open.
    test::spinFor(50);
    EXPECT_FALSE(done.isFinished());
    files.holdWrites(false);
    await(done);
    EXPECT_EQ(get(), R"({"tavlo.a":1})");
}

TEST_F(SafePrefsStoreTest, RepairOnDiskRewritesOnlyAnUnreadableFile)
{
    put({}, good);
    auto store = loaded();
    const int writes = files.writesTo(path(".tmp"));
    // A readable file is left alone, and the answer false says that nothing was repaired.
    EXPECT_FALSE(await(store->repairOnDisk()));
    EXPECT_EQ(files.writesTo(path(".tmp")), writes);

    // Spoils the file behind the store's back. The repair has to come from the values in memory,
    // and the bad text is set aside as it is at a load.
    put({}, "garbage");
    EXPECT_TRUE(await(store->repairOnDisk()));
    EXPECT_EQ(get(), good);
    EXPECT_EQ(get(".damaged-20300102-030405"), "garbage");
    EXPECT_EQ(logs.last(), "app: repair: settings file rewritten from memory");
}

// `depth` nested arrays as the value of one key: {"tavlo.a":[[...]]}.
QByteArray nested(int depth)
{
    // The object adds a level of its own: nested(2) is {"tavlo.a":[[]]}, which is three levels
    // deep. So nested(maxNesting) is one level too many.
    return "{\"tavlo.a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

TEST_F(SafePrefsStoreTest, DeeplyNestedOrHugeFileIsDamageAndHealsFromAnUntouchedCopy)
{
    const struct {
        const char* what;
        QByteArray text;
        bool readWhole; // whether the load may read the file at all
    } cases[] = {
        { "150,000 levels deep", nested(150000), true },
        { "one level too deep", nested(SafePrefsStore::maxNesting), true },
        { "deep without an object", QByteArray(150000, '{'), true },
        { "larger than a settings file can be",
            "{\"tavlo.a\":\"" + QByteArray(int(SafePrefsStore::maxFileBytes), 'x') + "\"}", false },
    };
    for (const auto& c : cases) {
        // The cases share one fixture, and with the fixed clock each damaged file gets the same
        // name, so the files of the last case must go first.
        for (const QString& name : QDir(_dir.path()).entryList(QDir::Files))
            QFile::remove(QDir(_dir.path()).filePath(name));
        put({}, c.text);
        put(".bak", good);
        logs.clear();
        const int readsBefore = files.readsOf(path());

        auto store = loaded();
        EXPECT_EQ(store->heal(), PrefsHeal::restored) << c.what;
        ASSERT_NE(store->peek("tavlo.b"), nullptr) << c.what;
        EXPECT_EQ(*store->peek("tavlo.b"), "x") << c.what;
        // The bad main file must not be taken for a good one and copied over ".bak", which is the
        // only source left for the restore.
        EXPECT_EQ(get(".bak"), good) << c.what;
        EXPECT_EQ(get(), good) << c.what;
        EXPECT_EQ(get(".damaged-20300102-030405"), c.text) << c.what;
        EXPECT_EQ(logs.value(0), QString(damagedLog).replace("$DAMAGED", path(".damaged-20300102-030405")))
            << c.what;
        // A file that is too large must be refused by its size, without being read. get() above
        // does not go through the fake, so it does not disturb this count.
        if (!c.readWhole) {
            EXPECT_EQ(files.readsOf(path()), readsBefore) << c.what;
        }
    }
}

TEST(SafePrefsStoreDecode, RefusesDeepNestingAndHugeTextWithoutParsingIt)
{
    const int limit = SafePrefsStore::maxNesting;
    // The object itself is the first level.
    EXPECT_TRUE(SafePrefsStore::decode(nested(limit - 1)));
    EXPECT_FALSE(SafePrefsStore::decode(nested(limit)));
    EXPECT_FALSE(SafePrefsStore::decode(nested(150000)));
    // The outer list adds a level beyond the limit; it would be refused in any case, as the text
    // is not an object.
    EXPECT_FALSE(SafePrefsStore::decode("[" + nested(limit - 1) + "]"));

    // Brackets inside texts, escaped quotes and backslashes included, are not nesting.
    const QByteArray brackets(200, '[');
    // The escaped quote must not end the text, and the escaped backslash just before the closing
    // quote must not keep it open. Getting either wrong would count the brackets that follow as
    // nesting.
    const auto inText = SafePrefsStore::decode("{\"a\":\"" + brackets + "\\\"{{\\\\\",\"b\":[\"]]]\"]}");
    ASSERT_TRUE(inText);
    EXPECT_EQ((*inText)["a"], (brackets + "\"{{\\").toStdString());
    EXPECT_EQ((*inText)["b"][0], "]]]");

    // The 8 is the frame around the x's: {"a":" has six characters and "} has two. The text is
    // therefore exactly as long as allowed, and one more space is too much.
    const QByteArray atLimit = "{\"a\":\"" + QByteArray(int(SafePrefsStore::maxFileBytes) - 8, 'x') + "\"}";
    ASSERT_EQ(atLimit.size(), SafePrefsStore::maxFileBytes);
    EXPECT_TRUE(SafePrefsStore::decode(atLimit));
    EXPECT_FALSE(SafePrefsStore::decode(atLimit + " "));
}

TEST(SafePrefsStoreDecode, AcceptsOnlyObjects)
{
    EXPECT_FALSE(SafePrefsStore::decode(""));
    EXPECT_FALSE(SafePrefsStore::decode("  \r\n"));
    EXPECT_FALSE(SafePrefsStore::decode("\"text\""));
    EXPECT_FALSE(SafePrefsStore::decode("null"));
    EXPECT_FALSE(SafePrefsStore::decode("{\"a\":1} trailing"));
    // The first key in the text stays first; sorted keys would put "a" here.
    EXPECT_EQ(SafePrefsStore::decode(R"({"z":1,"a":2})")->begin().key(), "z");
}

} // namespace
} // namespace tavlo
