// A post cut off by a kill: the file opens, is sound, and holds every sale acknowledged, whole.
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/posting/posting_db.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace tavlo::db::test {
namespace {

// Set for the child: the database file it posts into.
constexpr char kChildPostFile[] = "TAVLO_POST_KILL_FILE";
constexpr int kItems = 40;
constexpr int kLinesPerSale = 20;

std::vector<MatMovesCompanion> saleLines(int n)
{
    std::vector<MatMovesCompanion> lines;
    for (int l = 0; l < kLinesPerSale; ++l) {
        MatMovesCompanion m;
        m.mid = qint64(1 + (n * 7 + l) % kItems);
        m.quant = 1.0 + l % 3;
        m.price = 10.0 + l;
        lines.push_back(m);
    }
    return lines;
}

// The child: posts sales one after another and says "saved <guid>" once each save is acknowledged,
// until it is killed. Outside the kill test it has nothing to do.
TEST(PostKillChild, PostsUntilKilled)
{
    const QString file = qEnvironmentVariable(kChildPostFile);
    if (file.isEmpty())
        GTEST_SKIP() << "runs as the child of the kill test only";
    AppDatabase db(file);
    for (int n = 1;; ++n) {
        InvoiceHead head(newGuid(), QDateTime::currentDateTime(), n, DocCode::Sale);
        head.matTotal = head.total = 100;
        const QString guid = head.guid;
        await(db.posting().saveInvoice(std::move(head), saleLines(n)));
        std::printf("saved %s\n", qPrintable(guid));
        std::fflush(stdout);
    }
}

class PostKillTest : public PostingTest { };

TEST_F(PostKillTest, AKilledPostLeavesTheFileSoundWithEverySaleAcknowledgedWhole)
{
    for (int i = 0; i < kItems; ++i)
        item(5, 5, 1000);
    closeDb();

    QStringList acknowledged;
    // Killed after so many acknowledgements: early, while the -wal file is young, and later.
    for (const int killAfter : { 1, 7, 30 }) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildPostFile), file());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=PostKillChild.PostsUntilKilled") });
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        int saved = 0;
        while (saved < killAfter) {
            ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
            out += child.readAllStandardOutput();
            saved = int(out.count("\nsaved ") + (out.startsWith("saved ") ? 1 : 0));
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        out += child.readAllStandardOutput();
        // Only whole lines were acknowledged; the child may have been cut off mid-line.
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("saved ") && line.size() == 6 + 36)
                acknowledged << QString::fromLatin1(line.mid(6));
        }
        EXPECT_TRUE(QFile::exists(file() + QStringLiteral("-wal"))) << "the kill came before any commit";

        openDb();
        EXPECT_EQ(scalar("PRAGMA integrity_check").toText(), "ok");
        EXPECT_EQ(scalar("PRAGMA foreign_key_check").toText(), "");
        for (const QString& guid : acknowledged) {
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSaleInvoice WHERE Guid = ?", { guid }).toInt(), 1)
                << guid.toStdString();
        }
        // No sale is there in part: each head has all its lines, and no line is without its head.
        EXPECT_EQ(count("tblSaleInvoice h",
                      QStringLiteral("(SELECT COUNT(*) FROM tblMatMoves m WHERE m.GUID_Mat = h.Guid) <> %1")
                          .arg(kLinesPerSale)),
            0);
        EXPECT_EQ(
            count("tblMatMoves m", "NOT EXISTS (SELECT 1 FROM tblSaleInvoice h WHERE h.Guid = m.GUID_Mat)"),
            0);
        closeDb();
    }
    EXPECT_GE(acknowledged.size(), 38);
}

} // namespace
} // namespace tavlo::db::test
