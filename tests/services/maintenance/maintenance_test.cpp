/*
 * Tests the maintenance service from its pure text and number rules up to whole checks and repairs
 * on a shop database. Many cases damage the shop with makeEverythingWrong, take a report from scan
 * and hand its issues to fix, which picks those of one kind. Issues are compared as lines built by
 * text, so order counts as well as content. A repair works on the issues of an earlier scan, so
 * the database has to stay the same between the two calls. Other cases watch the worker's
 * tablesUpdated signal to see which tables a call reports as changed.
 */
#include "services/maintenance/everything_wrong.h"
#include "services/shop_fixture.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/maintenance.h"
#include "tavlo/services/scale.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>

namespace tavlo::test::mnt {
namespace {

using db::DbContext;
using db::SqlArgs;
using db::SqlValue;

// ---- Readable forms, so that a wrong finding shows as one line of text.

QString payloadText(const MntPayload& p)
{
    // An overload for each form a payload can take, chosen by std::visit from the type held. A
    // payload type that no overload accepts stops the build, so a new one has to be given its text
    // here.
    struct {
        QString operator()(std::monostate) const { return QStringLiteral("-"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(const QString& v) const { return QStringLiteral("guid ") + v; }
        QString operator()(bool v) const { return v ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(const MntItemCode& v) const
        {
            return QStringLiteral("(%1, %2)").arg(v.itemId).arg(v.code);
        }
        QString operator()(const MntPriceFix& v) const
        {
            return QStringLiteral("(%1, %2, %3)")
                .arg(v.itemId)
                .arg(db::mntPriceColumnName(v.column))
                .arg(v.value);
        }
        QString operator()(const MntQtyFix& v) const
        {
            return QStringLiteral("(%1, %2)").arg(v.itemId).arg(v.value);
        }
        QString operator()(const MntUnitFix& v) const
        {
            return QStringLiteral("(%1, unit %2)").arg(v.itemId).arg(v.unit);
        }
        QString operator()(const MntInvoiceTotal& v) const
        {
            return QStringLiteral("(%1, %2, %3)").arg(db::mntInvoiceTableName(v.table), v.guid).arg(v.value);
        }
        QString operator()(const MntVoucherTotal& v) const
        {
            return QStringLiteral("(%1, %2)").arg(v.guid).arg(v.value);
        }
    } visit;
    return std::visit(visit, p);
}

// Builds the line from the issue's kind, place, detail and payload. An absent pattern or guid
// prints as a dash, which keeps it apart from one that is present but empty.
std::string text(const MntIssue& i)
{
    const MntPlace& p = i.place;
    // Each arg call fills the lowest markers still open, so the calls must stay in the order of
    // the numbers. Two strings passed in one call are filled in one pass, so a percent sign in the
    // name cannot take the place of the code.
    return QStringLiteral("%1 @ [%2 item %3 '%4' '%5' type %6 %7 #%8 line %9] '%10' %11")
        .arg(mntKindName(i.kind), p.pattern.value_or(QStringLiteral("-")))
        .arg(p.itemId)
        .arg(p.name, p.code)
        .arg(p.docType)
        .arg(p.guid.value_or(QStringLiteral("-")))
        .arg(p.number)
        .arg(p.line)
        .arg(i.detail, payloadText(i.payload))
        .toStdString();
}

// Keeps the order of the issues, so comparing two of these lists also compares the order in which
// the check reports.
std::vector<std::string> texts(const std::vector<MntIssue>& issues)
{
    std::vector<std::string> out;
    for (const MntIssue& i : issues)
        out.push_back(text(i));
    return out;
}

// The picture text of a smooth picture of that size; as BMP it is over the limit from about
// 250 x 250 on, as JPEG of 512 pixels far below it.
QString pictureText(int side, const char* format = "PNG")
{
    // The format holds each pixel as one 32-bit QRgb, which is what lets the scan line be written
    // through a QRgb pointer below.
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Integer scaling keeps each channel below 255: with side 64 the last x gives 63 * 255 /
        // 64 = 251.
        for (int x = 0; x < side; ++x)
            line[x] = qRgb(x * 255 / side, y * 255 / side, 128);
    }
    // The buffer writes into this array, so the encoded file can be read from it right after save.
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace
} // namespace tavlo::test::mnt

namespace tavlo {
// Failures print findings as their one-line text.
void PrintTo(const MntIssue& issue, std::ostream* out)
{
    *out << test::mnt::text(issue);
}
} // namespace tavlo

namespace tavlo::test::mnt {
namespace {

// Joins the shop database of ShopTest with the damage and repair helpers of MntShop. Each test
// gets a new fixture object; a test that needs several databases calls reopenEmpty between them.
class MaintenanceTest : public MntShop<ShopTest> {
public:
    void SetUp() override
    {
        ShopTest::SetUp();
        // One moment is taken for the whole test, so rows dated with it agree however long the
        // test runs.
        now = QDateTime::currentDateTime();
    }

    // A fresh file for the next case.
    void reopenEmpty()
    {
        // The close is awaited and the object dropped before the files go, so no connection still
        // holds them.
        await(database->close());
        database.reset();
        // The write-ahead log and its shared memory file go together with the database, so nothing
        // of the last case is left beside the new file. An absent file only makes remove return
        // false.
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(db::AppDirs::databaseFile() + suffix);
        database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
        id.clear();
    }
};

// Runs on the static rules alone, without a database. Each table row is an input with the exact
// result expected of it.
TEST(MaintenanceRules, NamesCodesAndNumbers)
{
    // Runs of white space and invisible direction marks become one space, and none is left at the
    // ends. A mark between two letters therefore parts them: a, mark, b gives "a b", while a text
    // made of marks alone ends up empty.
    const struct {
        const char* raw;
        const char* name;
    } names[] = {
        { "  a  b ", "a b" },
        { "a\u200Fb", "a b" },
        { "\uFEFFa\tb\r\nc\u00A0", "a b c" },
        { "\u2066\u2069", "" },
        { "شاي", "شاي" },
    };
    for (const auto& c : names)
        EXPECT_EQ(Maintenance::cleanName(QString::fromUtf8(c.raw)), QString::fromUtf8(c.name)) << c.raw;

    // A code loses its spaces and marks altogether instead of having them joined into one, so "AB
    // 1" with a trailing mark gives "AB1". Leading quote and equals signs go too, Arabic digits
    // become Latin ones, and the case of letters stays.
    const struct {
        const char* raw;
        const char* code;
    } codes[] = {
        { " 12 34", "1234" },
        { "'=٠١٢", "012" },
        { "AB 1\u200E", "AB1" },
        { "abc", "abc" },
    };
    for (const auto& c : codes)
        EXPECT_EQ(Maintenance::cleanCode(QString::fromUtf8(c.raw)), QString::fromUtf8(c.code)) << c.raw;

    // The result is optional: whole and real values pass through, and text is read with grouping
    // commas and Arabic digits.
    EXPECT_EQ(Maintenance::numberOf(SqlValue(qint64(7))), 7.0);
    EXPECT_EQ(Maintenance::numberOf(SqlValue(2.5)), 2.5);
    EXPECT_EQ(Maintenance::numberOf(SqlValue(QStringLiteral("1,250.5"))), 1250.5);
    EXPECT_EQ(Maintenance::numberOf(SqlValue(QStringLiteral("١٢"))), 12.0);
    // What is not a finite number gives no value rather than zero. 1e999 is beyond the range of a
    // double, so it is refused like the infinity below, and so is NULL.
    EXPECT_FALSE(Maintenance::numberOf(SqlValue(QStringLiteral("NaN"))));
    EXPECT_FALSE(Maintenance::numberOf(SqlValue(QStringLiteral("1e999"))));
    EXPECT_FALSE(Maintenance::numberOf(SqlValue(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(Maintenance::numberOf(SqlValue()));
}

TEST(MaintenanceKinds, NamesOrderAndFixable)
{
    int fixable = 0;
    // The cast relies on the kinds being numbered from 0 to kMntKindCount - 1 without gaps. Each
    // has to survive the way to its name and back, so two kinds cannot share a name.
    for (int i = 0; i < kMntKindCount; ++i) {
        const MntKind kind = MntKind(i);
        EXPECT_EQ(mntKindFromName(mntKindName(kind)), kind);
        fixable += mntFixable(kind) ? 1 : 0;
    }
    // A changed count is a reminder to look at the repair tests: EachRepairChangesItsRowsOnce goes
    // through eleven kinds, while fifoCost and pictureBig have tests of their own.
    EXPECT_EQ(fixable, 13);
    EXPECT_EQ(mntKindName(MntKind::nameSpaces), QStringLiteral("nameSpaces"));
    EXPECT_EQ(mntKindName(MntKind::fifoCost), QStringLiteral("fifoCost"));
    EXPECT_FALSE(mntFixable(MntKind::codeDuplicate));
    // The lookup respects case, so a capital first letter finds no kind.
    EXPECT_FALSE(mntKindFromName(QStringLiteral("NameSpaces")));

    // Three issues of two kinds, with the two of one kind apart. Grouping has to bring them
    // together: priceBad comes first with "a" and "b" in their old order, then nameSpaces.
    MntReport report;
    report.issues = { { MntKind::priceBad, {}, QStringLiteral("a"), {} }, { MntKind::nameSpaces, {}, {}, {} },
        { MntKind::priceBad, {}, QStringLiteral("b"), {} } };
    const auto groups = report.byKind();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, MntKind::priceBad);
    ASSERT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(groups[0].second[1].detail, QStringLiteral("b"));
    EXPECT_EQ(groups[1].first, MntKind::nameSpaces);
}

// The counterpart of the damaged shop: a small set of rows whose figures agree, on which a finding
// would be a false alarm.
TEST_F(MaintenanceTest, HealthyDatabaseHasNoFindings)
{
    // Both are members of the fixture, filled before the first item, invoice or line is inserted.
    mainStore = await(database->stock().mainStoreId());
    mainCid = value(QStringLiteral("SELECT CID FROM tblCList WHERE IsMain = 1")).toInt();
    const qint64 a = item(QStringLiteral("سكر"), QStringLiteral("1001"), QStringLiteral("Sugar"));
    item(QStringLiteral("شاي"), QStringLiteral("1002"));
    const qint64 party
        = ins(QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES (?, 1, 'زبون')"),
            { db::newGuid() });
    // The invoice total has to match its line: 10 at a price of 5 make 50. The sale below does the
    // same with 2 at 10 for 20, and the voucher carries 20 at rate 1 as 20.
    invoice(QStringLiteral("tblBayInvoice"), QStringLiteral("p1"), 20, 1, 50, 50);
    line(QStringLiteral("p1"), 20, a, 10, 5, 0, 1, 5);
    invoice(QStringLiteral("tblSaleInvoice"), QStringLiteral("s1"), 22, 1, 20, 20,
        QStringLiteral("CSid, HowBill"), { party, 2 });
    line(QStringLiteral("s1"), 22, a, 2, 10);
    voucher(QStringLiteral("v1"), 1, party, {}, 20, 1, 20, now);
    // A picture of 64 pixels a side stays under the size limit, so it is stored without being
    // counted in bigPictures.
    exec(QStringLiteral("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?)"), { a, pictureText(64) });
    settings->setScalePatterns(
        ScalePattern::encodeList({ ScalePattern::weightPreset(QStringLiteral("ميزان")) }));
    // Comes after all lines are in, so that the costs stored are those the check works out. Run
    // earlier, it would miss the later lines and fifoLines could not be relied on to be 0.
    await(database->posting().fifoRecost());

    std::vector<double> progress;
    const MntReport report = scan(&progress);
    // Compared with an empty list instead of asking for empty(), so that a failure prints the
    // findings.
    EXPECT_EQ(texts(report.issues), std::vector<std::string>());
    EXPECT_EQ(report.fifoLines, 0);
    EXPECT_EQ(report.bigPictures, 0);
    // Six steps report ninths and the seventh notice goes straight from 6/9 to 1. The doubles are
    // compared exactly, so a step added, dropped or weighted differently shows here.
    EXPECT_EQ(progress, (std::vector<double> { 1.0 / 9, 2.0 / 9, 3.0 / 9, 4.0 / 9, 5.0 / 9, 6.0 / 9, 1.0 }));
}

// makeEverythingWrong lists the findings it expects while it does the damage, in the order the
// check has to report them.
TEST_F(MaintenanceTest, EverythingWrongGivesExactlyItsFindings)
{
    std::vector<MntIssue> expected;
    makeEverythingWrong(&expected);
    // Makes sure there are wrong costs at all; otherwise the comparison of fifoLines below could
    // pass as 0 against 0.
    ASSERT_GT(fifoLines, 0);
    const MntReport report = scan();
    // The texts come first because their difference is easy to read. The comparison of the issues
    // themselves catches what the text hides: an item code, a quantity and a voucher total all
    // print as a pair in brackets.
    EXPECT_EQ(texts(report.issues), texts(expected));
    EXPECT_EQ(report.issues, expected);
    EXPECT_EQ(report.fifoLines, fifoLines);
    EXPECT_EQ(report.bigPictures, 1);
    // Only the repairable kinds carry a payload.
    for (const MntIssue& issue : report.issues) {
        // Holds in one direction only. A finding of a repairable kind may still lack a payload, as
        // the zero rate on an invoice in another currency does.
        if (issue.hasPayload()) {
            EXPECT_TRUE(mntFixable(issue.kind)) << text(issue);
        }
    }
}

// Looks for writes in two ways: by SQLite's own count of changed rows and by the tables the worker
// reports.
TEST_F(MaintenanceTest, TheCheckOnlyReads)
{
    makeEverythingWrong();
    // total_changes counts the rows inserted, updated or deleted on one connection since it was
    // opened, so even a write that is later put back would raise it.
    const auto changes = [&] { return value(QStringLiteral("SELECT total_changes()")).toInt(); };
    const qint64 before = changes();
    QSet<QString> notified;
    // The database is the context object: the lambda runs in its thread, and the connection ends
    // with it, before the captured set could be used too late.
    QObject::connect(database->worker(), &db::DbWorker::tablesUpdated, database.get(),
        [&](const QSet<QString>& tables) { notified += tables; });
    scan();
    EXPECT_EQ(changes(), before);
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(MaintenanceTest, DamagedFileIsAFindingAndAnUnreadableOneAnError)
{
    await(database->stock().mainStoreId());
    // The file is closed here because the next steps change it through a separate SQLite handle,
    // and a connection left open could go on with the schema it had read before.
    await(database->close());
    database.reset();
    // A NULL where the table's declaration now refuses one: quick_check reports it, every table
    // of the shop still reads.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db::AppDirs::databaseFile().toUtf8().constData(), &h), SQLITE_OK);
    // The order matters. The NULL goes in while the column still allows it, and then only the
    // stored declaration is rewritten, which does not test existing rows. Without writable_schema,
    // SQLite refuses an update of its schema table.
    const char* script
        = "CREATE TABLE tblJunk (a TEXT); INSERT INTO tblJunk VALUES (NULL);"
          "PRAGMA writable_schema = ON;"
          "UPDATE sqlite_schema SET sql = 'CREATE TABLE tblJunk (a TEXT NOT NULL)' WHERE name = 'tblJunk';";
    ASSERT_EQ(sqlite3_exec(h, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    // Opening anew reads the rewritten declaration, against which the stored NULL is now an error.
    database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
    const MntReport report = scan();
    ASSERT_FALSE(report.issues.empty());
    // Damage to the file comes ahead of all other findings. It belongs to the whole database
    // rather than to one row, and has no payload because no repair exists for it.
    EXPECT_EQ(report.issues[0].kind, MntKind::dbDamaged);
    EXPECT_EQ(report.issues[0].place, MntPlace::whole());
    EXPECT_TRUE(report.issues[0].detail.contains(QStringLiteral("tblJunk")))
        << report.issues[0].detail.toStdString();
    EXPECT_FALSE(report.issues[0].hasPayload());

    // A statement that cannot run ends the check with its error, after the steps before it.
    exec(QStringLiteral("DROP TABLE tblMatImage"));
    std::vector<double> progress;
    EXPECT_THROW(scan(&progress), SqliteError);
    // Five notices came before the step that reads the dropped table; a full run gives seven. The
    // failed step itself reports no progress.
    EXPECT_EQ(progress.size(), 5u);
}

TEST_F(MaintenanceTest, DatabaseGoneDuringTheCheckEndsIt)
{
    makeEverythingWrong();
    std::vector<double> progress;
    // The Maintenance object is a temporary that is gone after this statement, so the running
    // check cannot depend on it. The progress list is captured by reference and has to live until
    // the future is finished.
    QFuture<MntReport> running
        = Maintenance(*database).scan(*settings, [&](double v) { progress.push_back(v); });
    // Dropped without a close first, while the check may still be under way.
    database.reset();
    // Only the end of the future is awaited. Its result is not read, since a check cut short need
    // not have one.
    EXPECT_TRUE(spinUntil([&] { return running.isFinished(); }));
    // The seventh notice marks a completed check, so fewer than seven show that it stopped on the
    // way.
    EXPECT_LT(progress.size(), 7u);
    // Gives the fixture a database again for whatever runs after the test body.
    database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
}

// Each repairable kind on its own copy of the damage: the rows it changes, its count, the finding
// gone afterwards and a second run that finds nothing left to do.
TEST_F(MaintenanceTest, EachRepairChangesItsRowsOnce)
{
    const auto textOf = [&](const QString& sql, qint64 key) { return value(sql, { key }).toText(); };
    const struct {
        MntKind kind;
        // What fix has to return. This need not be the number of values put right: for priceBad a
        // new row with five zeros counts once, so with PriceU2 of the other item the result is 2.
        int count;
        int leftWithPayload; // findings the repair had to skip
        std::function<void(MaintenanceTest&)> check;
    } cases[] = {
        { MntKind::nameSpaces, 2, 0,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(textOf(QStringLiteral("SELECT ANa FROM tblMats WHERE MID = ?"), t.id["spaces"]),
                    QStringLiteral("شاي أخضر"));
                EXPECT_EQ(textOf(QStringLiteral("SELECT ENa FROM tblMats WHERE MID = ?"), t.id["english"]),
                    QStringLiteral("Coffee Beans"));
            } },
        // The first item would take the code the second already has: skipped.
        { MntKind::codeSpaces, 1, 1,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(textOf(QStringLiteral("SELECT Code FROM tblMats WHERE MID = ?"), t.id["codeOwn"]),
                    QStringLiteral("5566"));
                // Cleaned, this code would be "1234", which is taken. It therefore stays as it
                // was, spaces included, and its finding is the one left with a payload.
                EXPECT_EQ(
                    textOf(QStringLiteral("SELECT Code FROM tblMats WHERE MID = ?"), t.id["codeSpaces"]),
                    QStringLiteral(" 12 34"));
            } },
        { MntKind::priceText, 3, 0,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(t.value(QStringLiteral("SELECT Price1 FROM tblMatPrices WHERE MID = ?"),
                              { t.id["prices"] }),
                    SqlValue(1250.0));
                EXPECT_EQ(t.value(QStringLiteral("SELECT Price3 FROM tblMatPrices WHERE MID = ?"),
                              { t.id["prices"] }),
                    SqlValue(0.0));
            } },
        // The item without a price row gets one: one row for its five findings.
        { MntKind::priceBad, 2, 0,
            [&](MaintenanceTest& t) {
                // Asks for exactly one row with all five prices at zero, so a repair that inserted
                // one row for each finding would fail.
                EXPECT_EQ(t.value(QStringLiteral(
                                      "SELECT COUNT(*) FROM tblMatPrices WHERE MID = ? AND Price1 = 0 AND "
                                      "Price3 = 0 AND Price4 = 0 AND PriceU1 = 0 AND PriceU2 = 0"),
                               { t.id["noPrices"] })
                              .toInt(),
                    1);
                EXPECT_EQ(t.value(QStringLiteral("SELECT PriceU2 FROM tblMatPrices WHERE MID = ?"),
                              { t.id["prices"] }),
                    SqlValue(0.0));
            } },
        { MntKind::qtyText, 2, 0,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(t.value(QStringLiteral("SELECT FBalance FROM tblMats WHERE MID = ?"),
                              { t.id["qty2000"] }),
                    SqlValue(2000.0));
                EXPECT_EQ(t.value(QStringLiteral("SELECT FBalance FROM tblMats WHERE MID = ?"),
                              { t.id["qtyWord"] }),
                    SqlValue(0.0));
                // The store openings follow the opening quantity.
                EXPECT_EQ(t.openingIn(t.id["qty2000"]), 2000.0);
            } },
        { MntKind::unitBad, 2, 0,
            [&](MaintenanceTest& t) {
                // Unit and factor are cleared as pairs, for the second and the third unit alike: a
                // NULL unit goes with a factor of 0.
                EXPECT_EQ(
                    t.value(QStringLiteral(
                                "SELECT COUNT(*) FROM tblMats WHERE MID = ? AND UID2 IS NULL AND CU2 = 0 "
                                "AND UID3 IS NULL AND CU3 = 0"),
                         { t.id["units"] })
                        .toInt(),
                    1);
                // An item with a usable second unit keeps it, so the repair has to work by item
                // and unit slot rather than clear the column.
                EXPECT_FALSE(
                    t.value(QStringLiteral("SELECT UID2 FROM tblMats WHERE MID = ?"), { t.id["goodUnit"] })
                        .isNull());
            } },
        { MntKind::scaleDigits, 1, 0,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(t.value(QStringLiteral("SELECT ScaleDigits FROM tblMats WHERE MID = ?"),
                              { t.id["scale"] }),
                    SqlValue(qint64(3)));
            } },
        { MntKind::lineOrphan, 2, 0,
            [&](MaintenanceTest& t) {
                // Counts only lines that are still live, that is with IsDelete at 0, so lines
                // marked as deleted do not disturb the result.
                EXPECT_EQ(
                    t.value(QStringLiteral(
                                "SELECT COUNT(*) FROM tblMatMoves WHERE GUID_Mat IN ('gone-head', 'd50') "
                                "AND IsDelete = 0"))
                        .toInt(),
                    0);
            } },
        { MntKind::invoiceLTotal, 1, 0,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(t.value(QStringLiteral("SELECT LTotal FROM tblSaleInvoice WHERE Guid = 's6'")),
                    SqlValue(20.0));
            } },
        // The invoice of another currency carries no payload and stays.
        { MntKind::invoiceRate, 2, 0,
            [&](MaintenanceTest& t) {
                // The repair sets the rate and has to bring LTotal in line with it at once. With
                // the rate alone changed, the next check could report the total instead.
                for (const char* guid : { "s3", "s4" }) {
                    EXPECT_EQ(
                        t.value(QStringLiteral("SELECT Rate FROM tblSaleInvoice WHERE Guid = ?"), { guid }),
                        SqlValue(1.0));
                    EXPECT_EQ(
                        t.value(QStringLiteral("SELECT LTotal FROM tblSaleInvoice WHERE Guid = ?"), { guid }),
                        SqlValue(50.0));
                }
                EXPECT_EQ(t.value(QStringLiteral("SELECT Rate FROM tblSaleInvoice WHERE Guid = 's5'")),
                    SqlValue(0.0));
            } },
        { MntKind::voucherLTotal, 1, 0,
            [&](MaintenanceTest& t) {
                EXPECT_EQ(t.value(QStringLiteral("SELECT LTotal FROM tblTakePayment WHERE Guid = 'v6'")),
                    SqlValue(20.0));
            } },
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(mntKindName(c.kind).toStdString());
        // The first case uses the database made by SetUp; each later one starts from an empty
        // file, so no repair is judged on the leftovers of another.
        if (!first)
            reopenEmpty();
        first = false;
        makeEverythingWrong();
        const MntReport before = scan();
        QSet<QString> notified;
        // The connection is kept so that it can be cut once the repair has run: the set belongs to
        // this pass of the loop, and later calls are not to add to it.
        const auto connection = QObject::connect(database->worker(), &db::DbWorker::tablesUpdated,
            database.get(), [&](const QSet<QString>& tables) { notified += tables; });
        EXPECT_EQ(fix(c.kind, before.issues), c.count);
        // Both tables are expected for each kind, even where the repair has nothing to change in
        // one of them. The scale digits, for one, are in tblMats, and yet tblTakePayment is
        // announced too.
        EXPECT_TRUE(notified.contains(QStringLiteral("tblMats")));
        EXPECT_TRUE(notified.contains(QStringLiteral("tblTakePayment")));
        QObject::disconnect(connection);
        c.check(*this);
        const MntReport after = scan();
        int left = 0;
        // Only findings that carry a payload count as left over. The invoice in another currency
        // is still reported after the rate repair, but there was nothing in it to apply.
        for (const MntIssue& issue : after.issues)
            left += issue.kind == c.kind && issue.hasPayload() ? 1 : 0;
        EXPECT_EQ(left, c.leftWithPayload);
        // Nothing else is touched: every other kind reports as before.
        std::vector<std::string> othersBefore;
        std::vector<std::string> othersAfter;
        for (const MntIssue& issue : before.issues) {
            // Wrong costs are left out because a repair of opening quantities or lines changes
            // what the costs are worked out from, so those findings may rightly differ.
            if (issue.kind != c.kind && issue.kind != MntKind::fifoCost)
                othersBefore.push_back(text(issue));
        }
        for (const MntIssue& issue : after.issues) {
            if (issue.kind != c.kind && issue.kind != MntKind::fifoCost)
                othersAfter.push_back(text(issue));
        }
        EXPECT_EQ(othersAfter, othersBefore);
        // A second run finds its work done.
        EXPECT_EQ(fix(c.kind, before.issues), 0);
    }
}

TEST_F(MaintenanceTest, RepairWithoutPayloadsWritesNothing)
{
    makeEverythingWrong();
    const MntReport report = scan();
    std::vector<MntIssue> foreignRate;
    for (const MntIssue& issue : report.issues) {
        // Picks the finding of invoice s5, whose kind can be repaired but which brings no value to
        // write.
        if (issue.kind == MntKind::invoiceRate && !issue.hasPayload())
            foreignRate.push_back(issue);
    }
    ASSERT_EQ(foreignRate.size(), 1u);
    QSet<QString> notified;
    QObject::connect(database->worker(), &db::DbWorker::tablesUpdated, database.get(),
        [&](const QSet<QString>& tables) { notified += tables; });
    EXPECT_EQ(fix(MntKind::invoiceRate, foreignRate), 0);
    // Findings of other kinds in the list are not this repair's.
    EXPECT_EQ(fix(MntKind::scaleDigits, foreignRate), 0);
    // Gets the complete report, so duplicates are in the list; the kind has no repair, and nothing
    // is written for it.
    EXPECT_EQ(fix(MntKind::codeDuplicate, report.issues), 0);
    // Notices can arrive through the event loop after fix has returned. Without this wait the set
    // could be empty merely because they were not delivered yet.
    spinFor(50);
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT Rate FROM tblSaleInvoice WHERE Guid = 's5'")), SqlValue(0.0));
}

TEST_F(MaintenanceTest, FailingRepairRollsBackEverything)
{
    makeEverythingWrong();
    const MntReport report = scan();
    // The trigger fires when ANa is named in the UPDATE, whether or not its value changes, and so
    // stops the item whose English name is to be cleaned. The id is put into the text because a
    // trigger cannot take bound parameters. ABORT undoes only the failing statement; taking back
    // the earlier items is left to the repair's own transaction.
    exec(QStringLiteral("CREATE TRIGGER refuseEnglish BEFORE UPDATE OF ANa ON tblMats WHEN NEW.MID = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(id["english"]));
    QSet<QString> notified;
    QObject::connect(database->worker(), &db::DbWorker::tablesUpdated, database.get(),
        [&](const QSet<QString>& tables) { notified += tables; });
    EXPECT_THROW(fix(MntKind::nameSpaces, report.issues), SqliteError);
    // The first item's name was written before the failure, and is back as it was.
    EXPECT_EQ(value(QStringLiteral("SELECT ANa FROM tblMats WHERE MID = ?"), { id["spaces"] }).toText(),
        QStringLiteral("  شاي  أخضر"));
    spinFor(50);
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(MaintenanceTest, FifoRepairRecostsAndIsRemembered)
{
    makeEverythingWrong();
    const MntReport report = scan();
    std::vector<double> progress;
    // The result is the number of lines that were wrong, the same figure the check gave as
    // fifoLines.
    EXPECT_EQ(fix(MntKind::fifoCost, report.issues, &progress), fifoLines);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    // Recosting also leaves a mark in the database that FIFO costs have been applied, which is
    // what this reads.
    EXPECT_TRUE(await(database->posting().fifoApplied()));
    const MntReport after = scan();
    EXPECT_EQ(after.fifoLines, 0);
    for (const MntIssue& issue : after.issues)
        EXPECT_NE(issue.kind, MntKind::fifoCost);
}

// Four rows cover the cases: a large picture, a small one, a large text that is no picture, and a
// row with a small, a large and a NULL column.
TEST_F(MaintenanceTest, ShrinkPicturesRewritesOnlyWhatDecodes)
{
    const qint64 mid = item(QStringLiteral("صورة"));
    const QString big = pictureText(900, "BMP");
    ASSERT_GT(big.size(), ImageService::bigLimit);
    const QString small = pictureText(32);
    // Long enough to count as too large and made of legal base64 characters, yet it holds no
    // picture, so it can only be left as it is.
    const QString garbage = QStringLiteral("data:image/png;base64,") + QString(170000, u'A');
    const qint64 bigRow
        = ins(QStringLiteral("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?)"), { mid, big });
    const qint64 smallRow
        = ins(QStringLiteral("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?)"), { mid, small });
    const qint64 garbageRow
        = ins(QStringLiteral("INSERT INTO tblMatImage (Mid, Image) VALUES (?, ?)"), { mid, garbage });
    const qint64 secondRow
        = ins(QStringLiteral("INSERT INTO tblMatImage (Mid, Image, Image2, Image3) VALUES (?, ?, ?, NULL)"),
            { mid, small, big });

    std::vector<double> progress;
    Maintenance m(*database);
    EXPECT_EQ(await(m.shrinkPictures([&](double v) { progress.push_back(v); })), 2);
    // Thirds, because three rows hold something too large; the row with only a small picture is
    // not counted. The undecodable row moves the progress on although it is skipped.
    EXPECT_EQ(progress, (std::vector<double> { 1.0 / 3, 2.0 / 3, 1.0 }));

    const auto image = [&](const char* column, qint64 row) {
        return value(
            QStringLiteral("SELECT %1 FROM tblMatImage WHERE ID = ?").arg(QLatin1String(column)), { row });
    };
    // Checks the large picture in either column it was stored in, so that a repair limited to the
    // first column would fail.
    for (const auto& [column, row] : { std::pair { "Image", bigRow }, std::pair { "Image2", secondRow } }) {
        const QString shrunk = image(column, row).toText();
        EXPECT_LE(shrunk.size(), ImageService::bigLimit) << column;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(*ImageService::decode(shrunk))) << column;
        // Equality, not just an upper bound: the 900 pixels are to be scaled to the limit and no
        // further.
        EXPECT_EQ(std::max(decoded.width(), decoded.height()), ImageService::maxSide) << column;
    }
    // The rest has to be the same text as before. Encoding a small picture again would change it
    // even if it looked alike, and the NULL must not turn into an empty text.
    EXPECT_EQ(image("Image", smallRow).toText(), small);
    EXPECT_EQ(image("Image", secondRow).toText(), small);
    EXPECT_TRUE(image("Image3", secondRow).isNull());
    EXPECT_EQ(image("Image", garbageRow).toText(), garbage);

    // The picture that does not decode is still reported; a second run rewrites nothing.
    const MntReport report = scan();
    // This is the undecodable row. Its finding makes fix run over it again, and the result of 0
    // shows that the pictures already shrunk are not encoded a second time.
    EXPECT_EQ(report.bigPictures, 1);
    EXPECT_EQ(fix(MntKind::pictureBig, report.issues), 0);
}

} // namespace
} // namespace tavlo::test::mnt
