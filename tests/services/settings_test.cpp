/*
 * Runs Settings against a real SafePrefsStore that writes to a temporary directory, and checks
 * defaults, clamping, change notices, revision counting and password hashing. The fixture builds
 * the store first and loads Settings from it, so a test can write through a setter and then look
 * at the result from three sides: the getter, the raw Json in the store, and the text of the file.
 * Many tests are tables of lambdas run in order on one Settings object, so an earlier row can set
 * up a later one. File checks have to wait for the store to settle first.
 */
#include "tavlo/services/settings.h"

#include "support/test_support.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/services/diag.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tavlo {
namespace {

using Json = SafePrefsStore::Json;
using test::await;

// Pinned so that the hashes below can be reproduced: the install id is the last part of the hashed
// text, and a generated one would change them on each run.
const QString fixedId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// GoogleTest builds a new fixture for each TEST_F, so each test starts with an empty directory and
// a store holding no values; nothing written in one test is seen by the next.
class SettingsTest : public ::testing::Test {
protected:
    // Leaves the test with a loaded Settings. The store is passed to load as a raw pointer, and
    // the fixture keeps ownership of it.
    SettingsTest()
    {
        SafePrefsStore::Options options;
        // The path is copied into the lambda, so the callback does not depend on the fixture's
        // directory object when the store calls it.
        options.directory = [dir = _dir.path()] { return dir; };
        // Collects what the store logs, so that the password test can search it. It captures the
        // fixture itself and needs logs to be alive for as long as the store may log.
        options.log = [this](const QString& tag, const QString& text) { logs << tag + ": " + text; };
        store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(store.get()));
    }

    // The raw value as stored, without the getter's default or clamp.
    Json stored(const QString& key) const
    {
        // peek gives a null pointer for a missing key, which becomes a null Json here. A test that
        // expects Json() is therefore asking that nothing is stored under the key.
        const Json* v = store->peek(SafePrefsStore::keyPrefix() + key);
        return v ? *v : Json();
    }

    // Waits until pending writes are done before reading, otherwise the file could still hold
    // older content or not exist yet. A file that cannot be opened gives an empty array.
    QByteArray fileText()
    {
        await(store->settled());
        QFile file(store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The member order matters: destruction runs from the bottom up, so the fixture's hold on
    // settings goes first, then the store, then the logs its callback writes to, and the directory
    // last.
    QTemporaryDir _dir;
    QStringList logs;
    std::unique_ptr<SafePrefsStore> store;
    std::shared_ptr<Settings> settings;
};

// One row per getter. Reading through QVariant lets getters of different types share a single
// table and a single comparison.
struct DefaultCase {
    const char* name;
    std::function<QVariant(Settings&)> read;
    // What the getter must give while its key has never been written. For getters with an optional
    // result the row compares has_value(), so false means no value at all.
    QVariant unset;
};

TEST_F(SettingsTest, EveryGetterHasItsUnsetValue)
{
    // Some rows depend on each other: thermalDots is 384 because the paper width defaults to 58
    // and printDots to 0, meaning no override. Getters that take an id are tried with sample ids,
    // since the default can differ by id: printColumn is on for "name" but off for "dis" and
    // "unit".
    const std::vector<DefaultCase> cases = {
        { "shopName", [](Settings& s) { return s.shopName(); }, QString() },
        { "country", [](Settings& s) { return s.country(); }, "SY" },
        { "locale", [](Settings& s) { return s.locale(); }, "ar" },
        { "themeId", [](Settings& s) { return s.themeId(); }, QString() },
        { "currency", [](Settings& s) { return s.currency(); }, "ل.س" },
        { "userName", [](Settings& s) { return s.userName(); }, QString() },
        { "showRates", [](Settings& s) { return s.showRates(); }, true },
        { "showToday", [](Settings& s) { return s.showToday(); }, true },
        { "samplesLoaded", [](Settings& s) { return s.samplesLoaded(); }, false },
        { "defaultUnit", [](Settings& s) { return s.defaultUnit(); }, qint64(0) },
        { "invoiceStyle", [](Settings& s) { return s.invoiceStyle(); }, "normal" },
        { "invoiceTiles", [](Settings& s) { return QVariant(s.invoiceTiles().has_value()); }, false },
        { "taxEnabled", [](Settings& s) { return s.taxEnabled(); }, false },
        { "pricesIncludeTax", [](Settings& s) { return s.pricesIncludeTax(); }, false },
        { "saleTaxRate", [](Settings& s) { return s.saleTaxRate(); }, 0.0 },
        { "purchaseTaxRate", [](Settings& s) { return s.purchaseTaxRate(); }, 0.0 },
        { "defCur.22", [](Settings& s) { return s.defaultCurrency(22); }, qint64(0) },
        { "lineDis.20", [](Settings& s) { return s.lineDiscount(20); }, true },
        { "disPercent.22", [](Settings& s) { return s.discountPercent(22); }, false },
        { "stockStore", [](Settings& s) { return s.stockStore(); }, qint64(0) },
        { "saleReturnStore", [](Settings& s) { return s.saleReturnStore(); }, qint64(0) },
        { "transferTwoStage", [](Settings& s) { return s.transferTwoStage(); }, false },
        { "printPaper", [](Settings& s) { return s.printPaper(); }, "thermal" },
        { "paperWidth", [](Settings& s) { return s.paperWidth(); }, 58 },
        { "printDots", [](Settings& s) { return s.printDots(); }, 0 },
        { "thermalDots", [](Settings& s) { return s.thermalDots(); }, 384 },
        { "printMarginTop", [](Settings& s) { return s.printMarginTop(); }, 2.0 },
        { "printMarginR", [](Settings& s) { return s.printMarginR(); }, 3.0 },
        { "printMarginL", [](Settings& s) { return s.printMarginL(); }, 3.0 },
        { "printCutFeed", [](Settings& s) { return s.printCutFeed(); }, 5 },
        { "printCopies", [](Settings& s) { return s.printCopies(); }, 1 },
        { "printNote", [](Settings& s) { return s.printNote(); }, true },
        { "printMainEquivalent", [](Settings& s) { return s.printMainEquivalent(); }, true },
        { "printCol.name", [](Settings& s) { return s.printColumn("name"); }, true },
        { "printCol.dis", [](Settings& s) { return s.printColumn("dis"); }, false },
        { "printCol.unit", [](Settings& s) { return s.printColumn("unit"); }, false },
        { "printColW.name", [](Settings& s) { return s.printColumnWidth("name"); }, 5 },
        { "printColW.qty", [](Settings& s) { return s.printColumnWidth("qty"); }, 2 },
        { "a4Margin", [](Settings& s) { return s.a4Margin(); }, 10.0 },
        { "printerConn", [](Settings& s) { return s.printerConn(); }, "bt" },
        { "printerIsUsb", [](Settings& s) { return s.printerIsUsb(); }, false },
        { "printerReady", [](Settings& s) { return s.printerReady(); }, false },
        { "printerUsbBaud", [](Settings& s) { return s.printerUsbBaud(); }, 9600 },
        { "drawerMode", [](Settings& s) { return s.drawerMode(); }, "none" },
        { "drawerBaud", [](Settings& s) { return s.drawerBaud(); }, 9600 },
        { "drawerPin", [](Settings& s) { return s.drawerPin(); }, 0 },
        { "drawerOnCashSale", [](Settings& s) { return s.drawerOnCashSale(); }, true },
        { "scaleMode", [](Settings& s) { return s.scaleMode(); }, "manual" },
        { "scaleDevice", [](Settings& s) { return s.scaleDevice(); }, false },
        { "scaleBaud", [](Settings& s) { return s.scaleBaud(); }, 9600 },
        { "scaleDecimals", [](Settings& s) { return s.scaleDecimals(); }, 3 },
        { "scaleTimeoutMs", [](Settings& s) { return s.scaleTimeoutMs(); }, 1500 },
        { "scaleStableReads", [](Settings& s) { return s.scaleStableReads(); }, 2 },
        { "scaleAutoWrite", [](Settings& s) { return s.scaleAutoWrite(); }, true },
        { "scaleRejectZero", [](Settings& s) { return s.scaleRejectZero(); }, true },
        { "scalePatterns", [](Settings& s) { return s.scalePatterns(); }, "[]" },
        { "poleEnabled", [](Settings& s) { return s.poleEnabled(); }, false },
        { "poleBaud", [](Settings& s) { return s.poleBaud(); }, 9600 },
        { "poleCols", [](Settings& s) { return s.poleCols(); }, 20 },
        { "custDispEnabled", [](Settings& s) { return s.custDispEnabled(); }, false },
        { "custDispLines", [](Settings& s) { return s.custDispLines(); }, 153 },
        { "custDispTotals", [](Settings& s) { return s.custDispTotals(); }, 15 },
        { "custDispLiveWeight", [](Settings& s) { return s.custDispLiveWeight(); }, true },
        { "touchKeyboard", [](Settings& s) { return s.touchKeyboard(); }, "touch" },
        { "backupDir", [](Settings& s) { return s.backupDir(); }, QString() },
        { "backupOkAt", [](Settings& s) { return QVariant(s.backupOkAt().has_value()); }, false },
        { "deleteUndoAt", [](Settings& s) { return QVariant(s.deleteUndoAt().has_value()); }, false },
        { "importUndoShop", [](Settings& s) { return s.importUndoShop(); }, QString() },
        { "requireLogin", [](Settings& s) { return s.requireLogin(); }, false },
        { "hasPassword", [](Settings& s) { return s.hasPassword(); }, false },
        { "hasAdmin", [](Settings& s) { return s.hasAdmin(); }, false },
        { "fold.x.y", [](Settings& s) { return QVariant(s.foldOpen("x.y").has_value()); }, false },
        { "windowBounds", [](Settings& s) { return s.windowBounds(); }, QString() },
    };
    // The rows only read, so they can share one settings object and their order does not matter.
    for (const DefaultCase& c : cases)
        EXPECT_EQ(c.read(*settings), c.unset) << c.name;
    // The count is checked apart from the set. The comparison below follows whatever
    // defaultLockedSections() returns, so on its own it would not notice a section being added or
    // dropped there.
    EXPECT_EQ(settings->lockedSections().size(), 17);
    EXPECT_EQ(settings->lockedSections(), Settings::defaultLockedSections());
}

// One write and the raw value it must leave behind. The key is given without the store's prefix,
// which stored() adds.
struct StoreCase {
    const char* name;
    std::function<void(Settings&)> write;
    QString key;
    // Kept as Json rather than QVariant so that the kind, integer or real, can be compared as well
    // as the value.
    Json stored;
};

TEST_F(SettingsTest, SettersClampMaskAndKeepTheirKind)
{
    // Out-of-range numbers move to the nearest limit: 50 columns become 40 and 1 becomes 8. Other
    // rows follow different rules: drawer pin 5 becomes 0, not the nearest valid 1; 1023 keeps its
    // low nine bits, 511; samplesLoaded stores true even when given false. NaN and a list leave
    // the key absent, and setThemeId writes under "theme", not "themeId".
    const std::vector<StoreCase> cases = {
        { "poleCols high", [](Settings& s) { s.setPoleCols(50); }, "poleCols", 40 },
        { "poleCols low", [](Settings& s) { s.setPoleCols(1); }, "poleCols", 8 },
        { "scaleTimeoutMs low", [](Settings& s) { s.setScaleTimeoutMs(100); }, "scaleTimeoutMs", 200 },
        { "scaleTimeoutMs high", [](Settings& s) { s.setScaleTimeoutMs(20000); }, "scaleTimeoutMs", 10000 },
        { "scaleDecimals", [](Settings& s) { s.setScaleDecimals(9); }, "scaleDecimals", 4 },
        { "scaleStableReads", [](Settings& s) { s.setScaleStableReads(0); }, "scaleStableReads", 1 },
        { "printDots", [](Settings& s) { s.setPrintDots(1000); }, "printDots", 832 },
        { "printCutFeed", [](Settings& s) { s.setPrintCutFeed(-3); }, "printCutFeed", 0 },
        { "printCopies", [](Settings& s) { s.setPrintCopies(5); }, "printCopies", 2 },
        { "printColW", [](Settings& s) { s.setPrintColumnWidth("qty", 11); }, "printColW.qty", 10 },
        { "a4Margin", [](Settings& s) { s.setA4Margin(2.5); }, "a4Margin", 3.0 },
        { "printMarginTop", [](Settings& s) { s.setPrintMarginTop(25); }, "printMarginTop", 20.0 },
        { "printMarginR", [](Settings& s) { s.setPrintMarginR(-1); }, "printMarginR", 0.0 },
        { "custDispLines", [](Settings& s) { s.setCustDispLines(1023); }, "custDispLines", 511 },
        { "custDispTotals", [](Settings& s) { s.setCustDispTotals(31); }, "custDispTotals", 15 },
        { "drawerPin 5", [](Settings& s) { s.setDrawerPin(5); }, "drawerPin", 0 },
        { "drawerPin 1", [](Settings& s) { s.setDrawerPin(1); }, "drawerPin", 1 },
        { "samplesLoaded", [](Settings& s) { s.setSamplesLoaded(false); }, "samplesLoaded", true },
        { "userName", [](Settings& s) { s.setUserName("  سامي \n"); }, "userName", "سامي" },
        { "real stays real", [](Settings& s) { s.setSaleTaxRate(10); }, "saleTaxRate", 10.0 },
        { "NaN stores nothing", [](Settings& s) { s.setPurchaseTaxRate(std::nan("")); }, "purchaseTaxRate",
            Json() },
        { "theme key", [](Settings& s) { s.setThemeId("dark"); }, "theme", "dark" },
        { "defCur", [](Settings& s) { s.setDefaultCurrency(20, 3); }, "defCur.20", 3 },
        { "list kind stores nothing", [](Settings& s) { s.set("shopName", QStringList { "a" }); }, "shopName",
            Json() },
    };
    // All rows write to the same store. The two rows that expect nothing stored hold only because
    // no earlier row writes purchaseTaxRate or shopName.
    for (const StoreCase& c : cases) {
        c.write(*settings);
        const Json got = stored(c.key);
        EXPECT_EQ(got, c.stored) << c.name << ": " << got.dump();
        // Numbers such as 10 and 10.0 can compare equal, so the type is checked separately to
        // catch a real that was stored as an integer.
        EXPECT_EQ(got.type(), c.stored.type()) << c.name;
    }
    EXPECT_DOUBLE_EQ(settings->saleTaxRate(), 10.0);
    // The fraction must survive in the file text too; written as plain 10, the rate would come
    // back as an integer on the next load.
    EXPECT_TRUE(fileText().contains(R"("tavlo.saleTaxRate":10.0)"));
}

// An action and the exact number of changed signals it must emit.
struct NoticeCase {
    const char* name;
    std::function<void(Settings&)> act;
    int notices;
};

TEST_F(SettingsTest, ATextWithABrokenCharacterIsRefusedAndTheStoredOneStays)
{
    // This character lies outside the 16-bit range, so QString holds it as two units, 0xD83C
    // followed by 0xDF75. The loop below uses each half alone.
    settings->setShopName(QStringLiteral("Corner \U0001F375"));
    EXPECT_EQ(settings->shopName(), QStringLiteral("Corner \U0001F375")) << "an emoji is kept whole";
    // The first text ends in a high half with nothing after it, the second starts with a low half
    // with nothing before it. Neither can be written as valid UTF-8.
    for (const QString& broken :
        { QStringLiteral("Corner ") + QChar(0xD83C), QString(QChar(0xDF75)) + QStringLiteral(" shop") }) {
        // The setter must throw before it touches the store, which is why the earlier name is read
        // again after each attempt.
        EXPECT_THROW(settings->setShopName(broken), BrokenTextError);
        EXPECT_EQ(settings->shopName(), QStringLiteral("Corner \U0001F375"));
    }
}

TEST_F(SettingsTest, SettersNotifyOnceOrNotAtAll)
{
    // Gives the bounds a value first, so the row that changes them replaces an existing value
    // instead of making the first write.
    settings->setWindowBounds("1,2,3,4");
    // Zero marks the silent setters, which store their value without telling listeners. Setters
    // that write several keys, such as setDeleteUndo, still give a single notice. The
    // "windowBounds same" row relies on the row before it having stored the same text.
    const std::vector<NoticeCase> cases = {
        { "plain", [](Settings& s) { s.setShopName("x"); }, 1 },
        { "set of a bad kind", [](Settings& s) { s.set("k", QVariant()); }, 1 },
        { "windowBounds changed", [](Settings& s) { s.setWindowBounds("5,6,7,8"); }, 0 },
        { "windowBounds same", [](Settings& s) { s.setWindowBounds("5,6,7,8"); }, 0 },
        { "recordBackup ok", [](Settings& s) { s.recordBackup(true); }, 0 },
        { "recordBackup failed", [](Settings& s) { s.recordBackup(false, "disk"); }, 0 },
        { "setFoldOpen", [](Settings& s) { s.setFoldOpen("home.tiles", true); }, 0 },
        { "setRecovery", [](Settings& s) { s.setRecovery("ABCD"); }, 0 },
        { "installId", [](Settings& s) { s.installId(); }, 0 },
        { "setDeleteUndo", [](Settings& s) { s.setDeleteUndo("/p", "sales", QDateTime::currentDateTime()); },
            1 },
        { "setMaintUndo", [](Settings& s) { s.setMaintUndo("/p", "fix", QDateTime::currentDateTime()); }, 1 },
        { "setA4Printer", [](Settings& s) { s.setA4Printer("id", "HP"); }, 1 },
        { "setReceiptPrinter", [](Settings& s) { s.setReceiptPrinter("id", "POS"); }, 1 },
        { "clearAdmin", [](Settings& s) { s.clearAdmin(); }, 1 },
        { "setPassword", [](Settings& s) { s.setPassword("p"); }, 1 },
        { "setAdmin", [](Settings& s) { s.setAdmin("p"); }, 1 },
        { "lockedSections", [](Settings& s) { s.setLockedSections({ "tax" }); }, 1 },
        { "paperWidth", [](Settings& s) { s.setPaperWidth(80); }, 1 },
    };
    for (const NoticeCase& c : cases) {
        // A new spy per row starts counting at zero. No event loop is run before the count is
        // read, so the signal has to be emitted during the call itself.
        QSignalSpy spy(settings.get(), &Settings::changed);
        c.act(*settings);
        EXPECT_EQ(spy.count(), c.notices) << c.name;
    }
    // Silent does not mean ignored: both values written without a notice must still be readable.
    EXPECT_EQ(settings->windowBounds(), "5,6,7,8");
    EXPECT_EQ(settings->foldOpen("home.tiles"), true);
}

// Readers that keep what they read (the pole display) rely on it: any stored change moves it, a
// read or a write that changes nothing does not.
TEST_F(SettingsTest, TheRevisionMovesWithEveryStoredChangeSilentOnesToo)
{
    settings->setWindowBounds("1,2,3,4");
    // Only whether the revision differs is compared, not by how much, so a setter that writes
    // several keys may advance it by more than one.
    struct RevisionCase {
        const char* name;
        std::function<void(Settings&)> act;
        bool moves;
    };
    // Order matters: the third row repeats the bounds stored by the second, which is what makes it
    // a write without a change.
    const std::vector<RevisionCase> cases = {
        { "plain setter", [](Settings& s) { s.setPoleCols(16); }, true },
        { "silent setter", [](Settings& s) { s.setWindowBounds("5,6,7,8"); }, true },
        { "silent setter, nothing changed", [](Settings& s) { s.setWindowBounds("5,6,7,8"); }, false },
        { "a removal", [](Settings& s) { s.clearAdmin(); }, true },
        { "getters",
            [](Settings& s) {
                (void)s.poleCols();
                (void)s.polePort();
            },
            false },
    };
    for (const RevisionCase& c : cases) {
        const quint64 before = settings->revision();
        c.act(*settings);
        EXPECT_EQ(settings->revision() != before, c.moves) << c.name;
    }
    // Settings reports the store's own counter, so a reader may compare revisions taken from
    // either one.
    EXPECT_EQ(settings->revision(), store->revision());
}

TEST_F(SettingsTest, ListenerSeesTheNewValueAndSeveralKeysGiveOneNotice)
{
    QStringList seen;
    // Reads the values back inside the slot. If the signal came between the key writes, the line
    // would lack a part; if each key gave its own signal, seen would hold several lines.
    QObject::connect(settings.get(), &Settings::changed, [&] {
        seen << settings->deleteUndoPath() + "|" + settings->deleteUndoKind() + "|"
                + QString::number(settings->deleteUndoAt().has_value());
    });
    // The time carries 250 milliseconds so that the checks below show they are kept both in the
    // stored text and on the way back to QDateTime.
    settings->setDeleteUndo("/u.sqlite", "sales", QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15, 250)));
    // Checked before clearDeleteUndo, since the listener stays connected and a later notice would
    // add another line.
    EXPECT_EQ(seen, QStringList { "/u.sqlite|sales|1" });
    EXPECT_EQ(stored("deleteUndoAt"), "2024-03-01T09:30:15.250");
    EXPECT_EQ(*settings->deleteUndoAt(), QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15, 250)));

    // Clearing empties the path but leaves the kind as it was, so the path is what tells whether
    // an undo is on offer.
    settings->clearDeleteUndo();
    EXPECT_EQ(settings->deleteUndoPath(), QString());
    EXPECT_EQ(settings->deleteUndoKind(), "sales");
}

TEST_F(SettingsTest, WindowBoundsUnchangedWritesNothing)
{
    settings->setWindowBounds("1,2,3,4");
    await(store->settled());
    const QByteArray before = fileText();
    // With the first write finished, the file is deleted. Any further write would create it again,
    // so its absence after the second, identical call shows that nothing was written.
    QFile::remove(store->filePath());
    settings->setWindowBounds("1,2,3,4");
    await(store->settled());
    EXPECT_FALSE(QFile::exists(store->filePath())) << before.constData();
}

TEST_F(SettingsTest, PaperWidthChangeDropsTheDotsOverride)
{
    settings->setPrintDots(500);
    // 58 is already the width in force by default, so this is no change and the override of 500
    // stays.
    settings->setPaperWidth(58);
    EXPECT_EQ(stored("printDots"), 500);
    // A real change of width makes the old dot count meaningless for the new paper, so the
    // override goes and the width's own default applies again.
    settings->setPaperWidth(80);
    EXPECT_TRUE(stored("printDots").is_null());
    EXPECT_EQ(settings->paperWidth(), 80);
}

TEST_F(SettingsTest, ThermalDotsFollowThePaperOrTheOverride)
{
    struct Case {
        int paper;
        int dots;
        int expected;
    };
    // An override below 200 is ignored and the paper decides: 384 for 58, 576 for 80. From 200 up
    // it is rounded down to a multiple of 8: 383 becomes 47 * 8 = 376, while 200 and 576 already
    // fit. The pair 199 and 200 marks the boundary.
    for (const Case& c : std::vector<Case> { { 58, 199, 384 }, { 58, 383, 376 }, { 80, 576, 576 },
             { 80, 0, 576 }, { 80, 100, 576 }, { 58, 200, 200 } }) {
        // Uses the generic set instead of the named setters, because setPaperWidth would also drop
        // the dots override and setPrintDots has limits of its own.
        settings->set("paperWidth", c.paper);
        settings->set("printDots", c.dots);
        EXPECT_EQ(settings->thermalDots(), c.expected) << c.paper << " " << c.dots;
    }
}

TEST_F(SettingsTest, DerivedGetters)
{
    // A word the getter does not know reads back as the default "touch"; "off" is known and is
    // returned as given.
    settings->setTouchKeyboard("sometimes");
    EXPECT_EQ(settings->touchKeyboard(), "touch");
    settings->setTouchKeyboard("off");
    EXPECT_EQ(settings->touchKeyboard(), "off");

    // Readiness depends on the chosen connection. With "usb" the stored MAC address does not
    // count, and the printer becomes ready only once a USB id is there.
    settings->set("printerConn", QStringLiteral("usb"));
    settings->set("printerMac", QStringLiteral("AA:BB"));
    EXPECT_FALSE(settings->printerReady());
    settings->set("printerUsbId", QStringLiteral("0x1"));
    EXPECT_TRUE(settings->printerReady());

    // Label mode counts as a scale mode of its own: labels are on, yet no scale device is in use.
    settings->setScaleMode("label");
    EXPECT_TRUE(settings->scaleLabels());
    EXPECT_FALSE(settings->scaleDevice());

    // While importUndoShop has never been set it falls back to the shop name. An empty text that
    // was set on purpose is a value and must not trigger the fallback.
    settings->setShopName("دكان");
    EXPECT_EQ(settings->importUndoShop(), "دكان");
    settings->setImportUndoShop("");
    EXPECT_EQ(settings->importUndoShop(), "");

    settings->set("printCopies", 7); // a value written by hand still reads within 1..2
    EXPECT_EQ(settings->printCopies(), 2);

    // Text that does not parse as a time reads as no value, not as an invalid QDateTime.
    settings->set("backupOkAt", QStringLiteral("not a time"));
    EXPECT_FALSE(settings->backupOkAt());
}

TEST_F(SettingsTest, LockedSectionsAreStoredSorted)
{
    // A QSet has no fixed order, so the names are sorted before storing; the same set then always
    // gives the same array.
    settings->setLockedSections({ "tax", "backup", "shop" });
    EXPECT_EQ(stored("lockedSections"), Json::parse(R"(["backup","shop","tax"])"));
    EXPECT_EQ(settings->lockedSections(), QSet<QString>({ "backup", "shop", "tax" }));
    // A stored empty set means that nothing is locked. It must stay distinct from a missing key,
    // for which the getter returns the default sections.
    settings->setLockedSections({});
    EXPECT_TRUE(settings->lockedSections().isEmpty());
}

TEST_F(SettingsTest, RecordBackupKeepsAtMost300Characters)
{
    // A fixed clock makes the recorded time predictable. The 10 milliseconds must be padded to
    // three digits, giving .010 in the stored text.
    settings->setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)); });
    // One character over the limit: 301 go in and the first 300 are kept.
    settings->recordBackup(false, QString(301, QLatin1Char('x')));
    EXPECT_EQ(settings->backupFailedWhy(), QString(300, QLatin1Char('x')));
    EXPECT_EQ(stored("backupFailedAt"), "2024-05-06T07:08:09.010");

    settings->setClock([] { return QDateTime(QDate(2024, 5, 7), QTime(1, 0)); });
    // A success records its own time and leaves the last failure alone, so both its time and its
    // reason can still be read afterwards.
    settings->recordBackup(true);
    EXPECT_EQ(*settings->backupOkAt(), QDateTime(QDate(2024, 5, 7), QTime(1, 0)));
    EXPECT_EQ(*settings->backupFailedAt(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    EXPECT_EQ(settings->backupFailedWhy().size(), 300);
}

TEST_F(SettingsTest, PrintHeaderAndFooterLines)
{
    // Header lines are trimmed, and a line with nothing left is skipped. Slot 2 therefore leaves
    // no gap between "Shop" and "Street".
    settings->setPrintHeader(1, "  Shop  ");
    settings->setPrintHeader(2, "   ");
    settings->setPrintHeader(3, "Street");
    EXPECT_EQ(settings->printHeaderLines(), QStringList({ "Shop", "Street" }));

    // The argument is the fallback text, used as long as no footer slot has been set.
    EXPECT_EQ(settings->printFooterLines("Thanks"), QStringList { "Thanks" });
    EXPECT_FALSE(settings->printFooter(1));
    // Storing an empty footer is a choice, not the same as leaving it unset: it turns the fallback
    // off. Slot 1 then adds no line, and only the trimmed "Bye" from slot 2 remains.
    settings->setPrintFooter(1, "");
    settings->setPrintFooter(2, " Bye ");
    EXPECT_EQ(settings->printFooterLines("Thanks"), QStringList { "Bye" });
    EXPECT_EQ(settings->printFooter(1), QString());
}

TEST_F(SettingsTest, InstallIdIsCreatedOnceAsALowerCaseUuid)
{
    const QString id = settings->installId();
    // Besides the lower-case hex groups, the pattern requires the version digit 4 and a variant
    // digit of 8, 9, a or b, as a random UUID has.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    // The first call creates and stores the id, and later calls must return that one. A new id
    // would break the password checks, because the hashes include it.
    EXPECT_EQ(settings->installId(), id);
    EXPECT_EQ(stored("installId"), id.toStdString());
}

// Expected values computed outside the program:
//   printf 'vodiz:1234:00000000-0000-4000-8000-000000000001' | sha256sum
//   printf 'vodiz:admin:سر:00000000-0000-4000-8000-000000000001' | sha256sum
//   printf 'vodiz:recovery:ABCD1234EFGH:00000000-0000-4000-8000-000000000001' | sha256sum
TEST_F(SettingsTest, PasswordHashesMatchTheFixedScheme)
{
    // Must come before the setters: each hash takes in the install id that is current when it is
    // made.
    settings->set("installId", fixedId);
    settings->setPassword("1234");
    EXPECT_EQ(stored("passwordHash"), "973442efccd939d69ed71737d8cd5a64bcc2b769b83da429051c162d78699d7a");
    settings->setAdmin("سر");
    EXPECT_EQ(stored("adminHash"), "9c5c3cf733f4d74f9f7837d93f5d9084abd0a1458a022c4c03451041cbfc7960");
    // A recovery code is normalised before hashing: upper case, with dashes and spaces removed, so
    // this input is hashed as ABCD1234EFGH. The result is awaited before the stored hash is
    // compared.
    await(settings->setRecovery("abcd-1234 efgh"));
    EXPECT_EQ(stored("recoveryHash"), "130db1e69ebd4f4d60749743631eb002e25e6d86884ba14433b5eccd0896f449");

    EXPECT_TRUE(settings->checkPassword("1234"));
    EXPECT_FALSE(settings->checkPassword("12345"));
    EXPECT_TRUE(settings->checkAdmin("سر"));
    EXPECT_FALSE(settings->checkAdmin("1234")); // the login password is not the admin one
    EXPECT_TRUE(settings->checkRecovery("ABCD1234EFGH"));
    // Checking applies the same normalisation, so a user may type the code in lower case and group
    // it freely.
    EXPECT_TRUE(settings->checkRecovery(" abcd 1234-efgh "));
    EXPECT_FALSE(settings->checkRecovery(""));
    // Only separators, so nothing is left after normalising; this must fail just like empty input.
    EXPECT_FALSE(settings->checkRecovery("--"));
}

TEST_F(SettingsTest, ChecksFailWhileNothingIsSet)
{
    // With no hash stored, even empty input must be refused; a missing password is not an empty
    // one.
    EXPECT_FALSE(settings->checkPassword(""));
    EXPECT_FALSE(settings->checkPassword("x"));
    EXPECT_FALSE(settings->checkAdmin(""));
    EXPECT_FALSE(settings->checkRecovery("ABC"));

    settings->setAdmin("root");
    settings->setRecovery("ABC");
    settings->setPassword("login");
    // Removes the recovery hash together with the admin hash, as the code belongs to the admin
    // password. The login password is independent of both.
    settings->clearAdmin();
    EXPECT_FALSE(settings->hasAdmin());
    EXPECT_FALSE(settings->checkAdmin("root"));
    EXPECT_FALSE(settings->checkRecovery("ABC"));
    EXPECT_TRUE(settings->checkPassword("login")); // the login password stays
}

TEST_F(SettingsTest, SamePasswordWithAnotherInstallIdHashesDifferently)
{
    settings->set("installId", fixedId);
    settings->setPassword("1234");
    const Json first = stored("passwordHash");
    settings->set("installId", QStringLiteral("00000000-0000-4000-8000-000000000002"));
    // Changing the id does not rehash what is stored, so the password is set again to get a hash
    // made with the new id.
    settings->setPassword("1234");
    EXPECT_NE(stored("passwordHash"), first);
}

TEST_F(SettingsTest, PasswordsReachNeitherTheFileNorTheLogs)
{
    QTemporaryDir logDir;
    // Diag is pointed at its own directory before the first password call, so that anything logged
    // from here on shows up in the dump below.
    Diag::initAt(logDir.path());
    // Mixed case and dashes make the normalised recovery form differ from the raw text, so the
    // file has to be searched for both.
    const QString secret = QStringLiteral("Zq-Secret-77");
    settings->setPassword(secret);
    settings->setAdmin(secret);
    settings->setRecovery(secret);
    // The checks run as well as the setters, because a comparison could log its input just as a
    // write could.
    settings->checkPassword(secret);
    settings->checkAdmin(secret);
    EXPECT_FALSE(fileText().contains(secret.toUtf8()));
    EXPECT_FALSE(fileText().contains("ZQSECRET77"));
    for (const QString& line : logs)
        EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_FALSE(Diag::dump().contains(secret));
    Diag::close();
}

// Uses plain TEST because it manages the process-wide store itself and needs none of the fixture's
// members.
TEST(SettingsLoad, FailsWithoutAStoreAndUsesTheInstalledOne)
{
    // A null store is reported as an AppError that surfaces through await.
    EXPECT_THROW(await(Settings::load(nullptr)), AppError);

    QTemporaryDir dir;
    SafePrefsStore::Options options;
    options.directory = [path = dir.path()] { return path; };
    // install makes the store the one that instance() returns, which load() picks up when called
    // without an argument. The test has to delete it itself.
    SafePrefsStore* installed = SafePrefsStore::install(std::move(options));
    EXPECT_EQ(SafePrefsStore::instance(), installed);
    auto settings = await(Settings::load());
    settings->setShopName("x");
    await(installed->settled());
    // Finding the file in this directory shows that the write went through the installed store.
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(SafePrefsStore::defaultFileName())));
    // Deleting the store must also reset instance(), so that later code in the process does not
    // get a dangling pointer.
    delete installed;
    EXPECT_EQ(SafePrefsStore::instance(), nullptr);
}

} // namespace
} // namespace tavlo
