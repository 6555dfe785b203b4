// Times the ERP exchange file: packing and unpacking a 50 MB JSON text (deflate and SHA-256 over
// it), parsing it as the import does, and the import plan of a 20,000-item file against a shop of
// 20,000 items and 20,000 parties, from the call to the answer on the calling thread (its work
// runs on the database worker). Beside each, the floor measured in the same run, doing the same
// work bare: for the packing, SHA-256 and the CRC of the text and the same raw deflate in the
// same 4 MB pieces on as many threads side by side, with no archive around it; for the unpacking,
// inflate (qUncompress) and SHA-256; for the parse, that unpacking floor and a plain JSON decode
// of the same text (nlohmann's own parse, no checks); for the plan the three reads it makes
// alone. Sha256 runs on the processor's SHA extensions when it has them (the run says so);
// QCryptographicHash's time is shown beside it, and single-threaded zlib (qCompress) too. The
// parse's peak memory is the process's high-water mark (VmHWM, reset just before the call, once
// the heap has given back what it held freed) above its resident size then; the process's own
// peak is given after the file steps and after the plan.
//
//   exchange_bench [megabytes] [items] [runs]   (defaults: 50, 20000, 7)
//
// Runs on a database made in a temporary folder.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/sha256.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/services/tavlo_file_parts.h"
#include "tools/support/peak_memory.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using Json = OlvaneImport::Json;
using tavlo::tools::printRow;
using tavlo::tools::printRowMb;
using tavlo::tools::resetPeakMemory;
using tavlo::tools::statusMb;
using tavlo::tools::wait;

double exchangeMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QString itemGuid(int i)
{
    return QStringLiteral("6f2a%1-0000-4000-8000-00000000abcd").arg(i, 8, 10, QChar(u'0'));
}

QString partyGuid(int i)
{
    return QStringLiteral("9b1e%1-0000-4000-8000-00000000dcba").arg(i, 8, 10, QChar(u'0'));
}

Json item(int i, bool upper)
{
    Json row = Json::object();
    const QString guid = upper ? itemGuid(i).toUpper() : itemGuid(i);
    row["GUID"] = guid.toStdString();
    row["Code"] = std::to_string(6280000000000LL + i);
    row["ANa"] = QStringLiteral("مادة رقم %1").arg(i).toStdString();
    row["ENa"] = QStringLiteral("Item number %1").arg(i).toStdString();
    row["Unit"] = "قطعة";
    row["Price1"] = 1000.0 + i % 97;
    row["Price3"] = 1250.5 + i % 89;
    row["TaxRate"] = 0.0;
    row["FBalance"] = i % 40;
    row["CATGUID"] = QStringLiteral("c%1").arg(i % 20).toStdString();
    row["XCenterList"] = Json::array();
    return row;
}

Json party(int i)
{
    Json row = Json::object();
    row["GUID"] = partyGuid(i).toStdString();
    row["MType"] = 1 + i % 2;
    row["ANa"] = QStringLiteral("زبون رقم %1").arg(i).toStdString();
    row["Tel"] = QStringLiteral("09%1").arg(30000000 + i).toStdString();
    row["FBalance"] = (i % 13) * 1500.0;
    return row;
}

Json erpFile(int items, int parties)
{
    Json file = Json::object();
    file["app"] = "olvane";
    file["schemaVersion"] = 4;
    file["asOf"] = "2026-03-01T08:00:00.000";
    file["link"] = { { "key", "bench" }, { "company", "Olvane" }, { "storeName", "Main" },
        { "branchName", "" }, { "asOf", "2026-03-01" }, { "importedAt", "" }, { "boxGuid", nullptr } };
    Json groups = Json::array();
    for (int g = 0; g < 20; ++g)
        groups.push_back({ { "Id", g + 1 }, { "GUID", QStringLiteral("c%1").arg(g).toStdString() },
            { "ANa", "مجموعة" }, { "CATPID", 0 } });
    file["tblMatCategory"] = std::move(groups);
    Json mats = Json::array();
    for (int i = 0; i < items; ++i)
        mats.push_back(item(i, i % 2 == 0));
    file["tblMats"] = std::move(mats);
    Json cust = Json::array();
    for (int i = 0; i < parties; ++i)
        cust.push_back(party(i));
    file["tblCustSupp"] = std::move(cust);
    return file;
}

// A file of about `megabytes` of JSON text: items and parties in the export's proportions.
QByteArray bigText(int megabytes)
{
    const qint64 target = qint64(megabytes) << 20;
    const qint64 sample = qint64(erpFile(1000, 1000).dump().size());
    const int rows = int(target * 1000 / sample);
    return QByteArray::fromStdString(erpFile(rows, rows).dump());
}

void fillShop(AppDatabase& database, int items)
{
    wait(database.transaction([=](DbContext& c) {
        for (int i = 0; i < items; ++i) {
            // Half the file's items are known by GUID, a quarter by code alone, a quarter are new.
            const bool byGuid = i % 2 == 0;
            const bool byCode = i % 4 == 1;
            c.execute(QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa) VALUES (?, ?, ?)"),
                { byGuid ? itemGuid(i) : QStringLiteral("local-%1").arg(i),
                    byGuid || byCode ? QString::number(6280000000000LL + i) : QStringLiteral("L%1").arg(i),
                    QStringLiteral("مادة %1").arg(i) },
                { QStringLiteral("tblMats") });
            c.execute(QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES (?, 1, ?)"),
                { i % 2 ? partyGuid(i) : QStringLiteral("local-p%1").arg(i),
                    QStringLiteral("زبون %1").arg(i) },
                { QStringLiteral("tblCustSupp") });
        }
        return 0;
    }));
}

double planFloor(AppDatabase& database)
{
    return wait(database.run([](DbContext& c) {
        QElapsedTimer t;
        t.start();
        std::size_t n = c.select(QStringLiteral("SELECT GUID FROM tblMats")).size();
        n += c.select(QStringLiteral("SELECT Code FROM tblMats WHERE IsDelete = 0 AND Code <> ''")).size();
        n += c.select(QStringLiteral("SELECT GUID FROM tblCustSupp")).size();
        const double ms = exchangeMs(t);
        return n > 0 ? ms : -ms;
    }));
}

// The packing's own work bare: the digest and the CRC of the text, and its raw deflate in the
// same pieces, each from the 32 KB before it, on the same number of threads.
qint64 packFloor(const QByteArray& text)
{
    using namespace tavlo_file_parts;
    const QByteArray sum = Sha256::hex(text);
    const qsizetype count = (text.size() + kPiece - 1) / kPiece;
    std::vector<qint64> sizes(static_cast<size_t>(count));
    std::vector<uLong> crcs(static_cast<size_t>(count));
    std::atomic<qsizetype> next { 0 };
    const auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++) {
            const qsizetype begin = i * kPiece;
            const qsizetype size = std::min(kPiece, text.size() - begin);
            const qsizetype window = i > 0 ? kWindow : 0;
            crcs[size_t(i)] = crc32(0, reinterpret_cast<const Bytef*>(text.constData() + begin), uInt(size));
            sizes[size_t(i)] = deflatePiece(QByteArrayView(text.constData() + begin - window, window),
                QByteArrayView(text.constData() + begin, size), i == count - 1)
                                   .size();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min<qsizetype>(deflateThreads(), count); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    qint64 total = sum.size();
    for (const qint64 size : sizes)
        total += size;
    return total;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const int megabytes = args.size() > 1 ? std::max(1, args[1].toInt()) : 50;
    const int items = args.size() > 2 ? std::max(100, args[2].toInt()) : 20000;
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 7;
    std::printf("exchange_bench: %d MB text, %d items, %d runs; load average at start %s\n", megabytes, items,
        runs, qPrintable(loadAverage()));

    const QByteArray text = bigText(megabytes);
    const QString unicode = QString::fromUtf8(text);
    std::printf("  JSON text %.1f MB; SHA extensions %s\n", double(text.size()) / (1 << 20),
        Sha256::accelerated() ? "used" : "not available");
    std::vector<double> parsePeaks;
    std::vector<double> pack, packText, packFloors, unpack, unpackText, unpackFloor, parse, parseFloor, sha,
        qtSha, deflate;
    qint64 packed = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QByteArray zip = TavloFile::packUtf8(text);
        pack.push_back(exchangeMs(t));
        packed = zip.size();

        t.restart();
        const QByteArray zipOfText = TavloFile::pack(unicode);
        packText.push_back(exchangeMs(t));

        t.restart();
        if (packFloor(text) <= 0)
            return 1;
        packFloors.push_back(exchangeMs(t));
        const QByteArray sum = Sha256::hex(text);
        const QByteArray deflated = qCompress(text, 1);

        t.restart();
        (void)Sha256::digest(text);
        sha.push_back(exchangeMs(t));
        t.restart();
        (void)QCryptographicHash::hash(text, QCryptographicHash::Sha256);
        qtSha.push_back(exchangeMs(t));
        t.restart();
        (void)qCompress(text, 1);
        deflate.push_back(exchangeMs(t));

        t.restart();
        const QByteArray back = TavloFile::unpackUtf8(zip);
        unpack.push_back(exchangeMs(t));
        if (back != text) {
            std::fprintf(stderr, "exchange_bench: unpack gave other bytes\n");
            return 1;
        }
        t.restart();
        const QString backText = TavloFile::unpack(zipOfText);
        unpackText.push_back(exchangeMs(t));

        t.restart();
        const QByteArray inflated = qUncompress(deflated);
        const QByteArray sumBack = Sha256::hex(inflated);
        unpackFloor.push_back(exchangeMs(t));
        if (sumBack != sum || backText.size() != unicode.size()) {
            std::fprintf(stderr, "exchange_bench: the floor or the text differs\n");
            return 1;
        }

        const double before = resetPeakMemory();
        t.restart();
        const Json data = OlvaneImport::parse(zip);
        parse.push_back(exchangeMs(t));
        parsePeaks.push_back(statusMb("VmHWM:") - before);

        t.restart();
        const QByteArray plain = qUncompress(deflated);
        const bool sound = Sha256::hex(plain) == sum;
        const Json decoded = Json::parse(std::string_view(plain.constData(), size_t(plain.size())));
        parseFloor.push_back(exchangeMs(t));
        if (!sound || decoded.size() != data.size()) {
            std::fprintf(stderr, "exchange_bench: the parse floor differs\n");
            return 1;
        }
    }
    const double peakFiles = statusMb("VmHWM:");
    std::printf("  archive %.1f MB\n", double(packed) / (1 << 20));
    printRow("pack (UTF-8 bytes)", pack);
    printRow("pack (text)", packText);
    printRow("floor: SHA-256, CRC + the same pieces' deflate", packFloors);
    printRow("  SHA-256 alone", sha);
    printRow("  (SHA-256 of QCryptographicHash, for comparison)", qtSha);
    printRow("  (deflate level 1 on one thread, for comparison)", deflate);
    printRow("unpack (UTF-8 bytes)", unpack);
    printRow("unpack (text)", unpackText);
    printRow("floor: inflate + SHA-256", unpackFloor);
    printRow("parse (unpack, checks and JSON decoding)", parse);
    printRow("floor: inflate + SHA-256 + plain JSON decode", parseFloor);
    printRowMb("parse's peak memory above its start", parsePeaks);
    std::printf("  peak memory (VmHWM) after the file steps: %.0f MB (the text %.0f MB, held as UTF-8 and "
                "UTF-16)\n",
        peakFiles, double(text.size()) / (1 << 20));

    QTemporaryDir support;
    AppDirs::setSupportDir(support.path());
    AppDatabase database(QDir(support.path()).filePath(QStringLiteral("bench.sqlite")));
    wait(probeOpen(database));
    fillShop(database, items);
    const auto data = std::make_shared<const Json>(erpFile(items, items));
    const auto fileLink = OlvaneLink::fromJson((*data)["link"]);
    wait(fileLink->write(database));
    std::vector<double> plan, floor;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const OlvaneImportPlan p = wait(OlvaneImport::plan(database, data));
        plan.push_back(exchangeMs(t));
        if (p.mode != OlvaneImportMode::refresh || p.itemsUpdated != items * 3 / 4) {
            std::fprintf(stderr, "exchange_bench: plan gave %d updated items, %d expected\n", p.itemsUpdated,
                items * 3 / 4);
            return 1;
        }
        floor.push_back(planFloor(database));
    }
    printRow("plan of the file against the shop", plan);
    printRow("floor: its three reads alone", floor);
    std::printf("  peak memory (VmHWM) after the plan: %.0f MB\n", statusMb("VmHWM:"));
    wait(database.close());
    std::printf("  load average at end %s\n", qPrintable(loadAverage()));
    return 0;
}
