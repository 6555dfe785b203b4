/*
 * Checks the Tavlo data file, a ZIP with the JSON text and its SHA-256 digest, from its name to
 * its raw ZIP fields and back to text. Packed archives are read both by the program's own
 * unpacking and by QuaZip, so the two sides cannot merely agree with each other. The refusals run
 * through outcome(), which turns a result or a format error into one string that a table of cases
 * can compare. Archives that a packer would not write come from the test helpers zipOf,
 * zipOfPadded and withClaimedSize.
 */
#include "tavlo/services/tavlo_file.h"

#include "tavlo/services/error_text_kind.h"
#include "tests/services/xlsx_test_files.h"
#include "zip_fields.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace tavlo {
namespace {

using test::ZipEntry;
using test::zipOf;

// The format error's message, or "ok: " and the text when unpack gave one.
QString outcome(const QByteArray& bytes, const ExchangeLimits& limits = {})
{
    // The "ok: " in front keeps a returned text apart from an error message. Another type of
    // exception is not caught and fails the test.
    try {
        return QStringLiteral("ok: ") + TavloFile::unpack(bytes, limits);
    } catch (const KindedError& e) {
        // An EXPECT and not an ASSERT, so the message is still returned and compared when the kind
        // is wrong.
        EXPECT_EQ(e.kind(), ErrorKind::format) << e.message().toStdString();
        return e.message();
    }
}

// Gives the digest as the archive stores it, 64 lower-case hex digits, but computed with Qt
// directly.
QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A run of characters that are neither Latin or Arabic letters, digits nor "_" becomes one "_",
// and underscores at the ends are dropped. In "Café Ελλάς" everything after "Caf" is one such run
// at the end, so nothing of it remains.
TEST(TavloFile, NamesTheFileAfterTheCleanedShopNameDateAndTime)
{
    // The 59 seconds show that the time is cut to the minute and not rounded: the name says 0905.
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 59));
    struct Case {
        const char* what;
        QString shop;
        QString name;
    };
    const std::vector<Case> cases = {
        { "no shop name", QString(), "tavlo-data-20260307-0905.zip" },
        { "spaces and punctuation only", "  - !? . ", "tavlo-data-20260307-0905.zip" },
        { "inner punctuation: one _ per run", "Corner - Shop", "tavlo-data-Corner_Shop-20260307-0905.zip" },
        { "trimmed first", "  Shop  ", "tavlo-data-Shop-20260307-0905.zip" },
        { "Arabic letters and digits stay", QStringLiteral("بقالة ٣ نجوم"),
            QStringLiteral("tavlo-data-بقالة_٣_نجوم-20260307-0905.zip") },
        { "accents and other scripts become _", QStringLiteral("Café Ελλάς"),
            "tavlo-data-Caf-20260307-0905.zip" },
        { "underscores at the ends go, inner ones stay", "__a__b__", "tavlo-data-a__b-20260307-0905.zip" },
        { "a run of an emoji is one _", QStringLiteral("A\U0001F600B"), "tavlo-data-A_B-20260307-0905.zip" },
        { "digits and _ stay", "Shop_2", "tavlo-data-Shop_2-20260307-0905.zip" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TavloFile::fileName(c.shop, at), c.name) << c.what;
    EXPECT_EQ(
        TavloFile::fileName({}, QDateTime(QDate(987, 12, 31), QTime(23, 0))), "tavlo-data-9871231-2300.zip")
        << "the year gets no leading zeros";
}

// The limit is in bytes, while a name is cut in characters. The fixed parts take 11 and 18 bytes,
// which leaves 226 of 255 for the shop name, or 113 Arabic letters at two bytes each.
TEST(TavloFile, ALongShopNameIsCutSoTheNameFitsTheFileSystem)
{
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5));
    struct Case {
        const char* what;
        QString shop;
    };
    // In the last case the 60th character is the space, so a cut after 60 characters would leave
    // its "_" standing before the date.
    const std::vector<Case> cases = {
        { "200 Arabic letters", QString(200, QChar(0x0628)) },
        { "300 Latin letters", QString(300, u'a') },
        { "a cut that would end on a run's _",
            QString(59, QChar(0x0628)) + QStringLiteral(" ") + QString(10, QChar(0x0628)) },
    };
    for (const Case& c : cases) {
        const QString name = TavloFile::fileName(c.shop, at);
        EXPECT_LE(name.toUtf8().size(), 255) << c.what;
        // The first 40 characters must survive, so the name may not be shortened further than the
        // limit calls for by dropping it or nearly all of it.
        EXPECT_TRUE(name.startsWith(QStringLiteral("tavlo-data-") + c.shop.left(40))) << c.what;
        EXPECT_TRUE(name.endsWith(QStringLiteral("-20260307-0905.zip"))) << c.what;
        EXPECT_FALSE(name.contains(QStringLiteral("_-2026"))) << c.what;
    }
}

// Reads the archive's directory and local headers field by field, since a ZIP reader would accept
// many variants of them, then reads the two entries with QuaZip.
TEST(TavloFile, PacksTwoDeflatedRootEntriesWithUtf8NamesMode0644AndThePackingTime)
{
    const QString json = QStringLiteral("{\"app\":\"tavlo\",\"name\":\"سكر\"}");
    const QDateTime at(QDate(2026, 5, 17), QTime(14, 33, 21));
    const QByteArray zip = TavloFile::pack(json, at);
    const test::ZipDir dir = test::readZipDir(zip);
    ASSERT_TRUE(dir.ok);
    EXPECT_EQ(dir.archiveCommentLength, 0);
    ASSERT_EQ(dir.entries.size(), 2);
    EXPECT_EQ(dir.entries[0].name, "tavlo.json");
    EXPECT_EQ(dir.entries[1].name, "tavlo.sha256");
    // 14:33:21 is stored to two seconds: 14:33:20.
    const int dosTime = (14 << 11) | (33 << 5) | (20 / 2);
    // A ZIP date counts years from 1980: 46 << 9, 5 << 5 and 17 give 23729. The time above keeps
    // half the seconds, so 14:33:20 gives 29738.
    const int dosDate = ((2026 - 1980) << 9) | (5 << 5) | 17;
    for (const test::ZipDirEntry& e : dir.entries) {
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(e.method, 8) << "deflate";
        EXPECT_EQ(e.localMethod, 8);
        EXPECT_TRUE(e.flags & 0x0800) << "UTF-8 names";
        EXPECT_TRUE(e.localFlags & 0x0800);
        EXPECT_FALSE(e.flags & 0x0001) << "no encryption";
        EXPECT_EQ(e.madeBy >> 8, 3) << "made on Unix, so the mode is read as one";
        // The Unix mode stands in the upper 16 bits of the external attributes.
        EXPECT_EQ(e.externalAttributes >> 16, 0644u);
        EXPECT_EQ(e.commentLength, 0);
        EXPECT_EQ(e.dosTime, dosTime);
        EXPECT_EQ(e.dosDate, dosDate);
    }
    // The size is that of the UTF-8 bytes; the Arabic letters make it larger than the number of
    // characters in the string.
    EXPECT_EQ(dir.entries[0].uncompressedSize, quint64(json.toUtf8().size()));
    // The same instant given in UTC must produce the same stamp, because the ZIP field holds local
    // time without a zone.
    const test::ZipDir fromUtc = test::readZipDir(TavloFile::pack(json, at.toUTC()));
    ASSERT_EQ(fromUtc.entries.size(), 2);
    EXPECT_EQ(fromUtc.entries[0].dosTime, dosTime) << "a time given in UTC is stamped as local time";
    EXPECT_EQ(fromUtc.entries[0].dosDate, dosDate);
    EXPECT_EQ(dir.entries[1].uncompressedSize, 64u);

    // What an unzip tool reads back.
    QBuffer buffer;
    buffer.setData(zip);
    QuaZip reader(&buffer);
    ASSERT_TRUE(reader.open(QuaZip::mdUnzip));
    ASSERT_TRUE(reader.setCurrentFile("tavlo.json"));
    QuaZipFile jsonFile(&reader);
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    const QByteArray jsonBytes = jsonFile.readAll();
    // QuaZip reads one entry of an archive at a time, so this one is closed before the next is
    // selected.
    jsonFile.close();
    EXPECT_EQ(jsonBytes, json.toUtf8()) << "UTF-8 without a byte-order mark";
    ASSERT_TRUE(reader.setCurrentFile("tavlo.sha256"));
    QuaZipFile sumFile(&reader);
    ASSERT_TRUE(sumFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(sumFile.readAll(), sha(jsonBytes)) << "lower-case hex, no line end";
}

// The text comes back character for character: outer blanks, line ends and forms such as 2.0 and
// 100.0 would be lost if the JSON were parsed and written again on the way.
TEST(TavloFile, PackThenUnpackGivesTheSameText)
{
    const std::vector<QString> texts = {
        QStringLiteral("{}"),
        QStringLiteral("{\"a\": [1, 2.0, \"x\"],\n \"b\": {\"c\": null}}\n"),
        QStringLiteral("  \n{\"ar\":\"مرحبا\",\"emoji\":\"\U0001F600\",\"n\":100.0}  "),
        QStringLiteral("{\"big\":\"") + QString(300'000, u'x') + QStringLiteral("\"}"),
    };
    for (const QString& text : texts)
        EXPECT_EQ(TavloFile::unpack(TavloFile::pack(text)), text) << text.left(40).toStdString();
}

// From 8 MB the text is deflated in 4 MB pieces side by side: the pieces, each starting from the
// one before, make one stream that any ZIP reader inflates, with the CRC of the whole text.
TEST(TavloFile, BigTextsDeflatedInPiecesReadBack)
{
    // The first size is exactly the 8 MB where the pieces begin. The second makes three full
    // pieces of 4 MB and a shorter fourth.
    for (const qsizetype size : { qsizetype(8) << 20, (qsizetype(13) << 20) + 12345 }) {
        QByteArray text("{\"rows\":[");
        quint32 state = 97;
        while (text.size() < size - 2) {
            // A simple generator whose unsigned arithmetic wraps by definition. It gives the rows
            // changing ids, so the text does not shrink to one repeated row.
            state = state * 1103515245u + 12345u;
            text += "{\"LnGuid\":\"" + QByteArray::number(state, 16) + "\",\"Quant\":1.0},";
        }
        // Cut two bytes short, so that the closing "]}" brings the text to exactly the wanted
        // size. The cut may fall inside a row, which does not matter here because only bytes are
        // compared.
        text.truncate(size - 2);
        text += "]}";
        const QByteArray zip = TavloFile::packUtf8(text);
        EXPECT_LT(zip.size(), text.size() / 2);
        EXPECT_EQ(TavloFile::unpackUtf8(zip), text) << size;
        // QuaZip checks the stored CRC and sizes as it reads the entry to its end.
        QByteArray copy = zip;
        QBuffer buffer(&copy);
        QuaZip reader(&buffer);
        ASSERT_TRUE(reader.open(QuaZip::mdUnzip));
        ASSERT_TRUE(reader.setCurrentFile(QStringLiteral("tavlo.json")));
        QuaZipFile entry(&reader);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        EXPECT_EQ(entry.readAll().size(), text.size());
        // The CRC verdict comes when an entry that was read to its end is closed, so the error is
        // asked for only after this.
        entry.close();
        EXPECT_EQ(entry.getZipError(), UNZ_OK) << size;
    }
}

// The cases follow the decisions of unpack: no bytes at all, then "PK" at the start for an
// archive, otherwise bare text. In an archive the entry must be named exactly tavlo.json, and a
// digest entry, if there is one, must match. The text must then be valid UTF-8 whose first
// character that is not blank is "{".
TEST(TavloFile, UnpackFollowsItsStepsInOrder)
{
    const QByteArray json = "{\"app\":\"olvane\"}";
    const QByteArray ok = "ok: {\"app\":\"olvane\"}";
    // The digest is taken over the entry's raw bytes with this mark; only afterwards is one mark
    // removed from the text.
    const QByteArray bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString outcome;
    };
    // The text is not parsed here: a lone "{" is accepted. A digest may be missing, but one that
    // is present and empty is wrong. It is compared without regard to letter case or blanks around
    // it.
    const std::vector<Case> cases = {
        { "no bytes", QByteArray(), "empty file" },
        { "one byte is bare text, not empty", "x", "not a Tavlo data file" },
        { "one byte {", "{", "ok: {" },
        { "P alone is bare text", "P", "not a Tavlo data file" },
        { "PK alone", "PK", "damaged file" },
        { "PK and garbage", "PK\x03\x04garbage that is no archive at all", "damaged file" },
        { "a ZIP without the entry", zipOf({ { "other.json", json } }), "not a Tavlo data file" },
        { "the entry in a folder", zipOf({ { "data/tavlo.json", json } }), "not a Tavlo data file" },
        { "the entry in other letter case", zipOf({ { "Tavlo.JSON", json } }), "not a Tavlo data file" },
        { "no digest entry", zipOf({ { "tavlo.json", json } }), ok },
        { "stored, not deflated", zipOf({ { "tavlo.json", json } }, true), ok },
        { "the digest in upper case with a line end",
            zipOf({ { "tavlo.json", json }, { "tavlo.sha256", sha(json).toUpper() + "\r\n" } }), ok },
        { "the digest first in the archive", zipOf({ { "tavlo.sha256", sha(json) }, { "tavlo.json", json } }),
            ok },
        { "a wrong digest", zipOf({ { "tavlo.json", json }, { "tavlo.sha256", sha("{}") } }),
            "damaged file (checksum)" },
        { "an empty digest", zipOf({ { "tavlo.json", json }, { "tavlo.sha256", "" } }),
            "damaged file (checksum)" },
        { "a digest that is not UTF-8", zipOf({ { "tavlo.json", json }, { "tavlo.sha256", "\xff\xfe" } }),
            "invalid UTF-8" },
        { "the digest covers the byte-order mark",
            zipOf({ { "tavlo.json", bom + json }, { "tavlo.sha256", sha(bom + json) } }), ok },
        { "a digest of the text without its mark",
            zipOf({ { "tavlo.json", bom + json }, { "tavlo.sha256", sha(json) } }),
            "damaged file (checksum)" },
        { "an empty entry", zipOf({ { "tavlo.json", QByteArray() } }), "not a Tavlo data file" },
        { "other entries beside it", zipOf({ { "readme.txt", "hi" }, { "tavlo.json", json } }), ok },
        { "a bare JSON with a byte-order mark and blank lines", bom + "\r\n\n  \t" + json + "\n",
            "ok: \r\n\n  \t" + json + "\n" },
        { "a bare JSON array", "[1, 2]", "not a Tavlo data file" },
        { "blank only", " \n ", "not a Tavlo data file" },
        { "invalid UTF-8", "{\"a\":\"\xC3\x28\"}", "not a Tavlo data file" },
        { "an overlong form", "{\"a\":\"\xC0\xAF\"}", "not a Tavlo data file" },
        { "an encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}", "not a Tavlo data file" },
        { "a sequence cut at the end", "{\"a\":\"\xE2\x82", "not a Tavlo data file" },
        { "beyond U+10FFFF", "{\"a\":\"\xF4\x90\x80\x80\"}", "not a Tavlo data file" },
        { "invalid UTF-8 inside the archive", zipOf({ { "tavlo.json", "{\"a\":\"\xFF\"}" } }),
            "not a Tavlo data file" },
        { "UTF-16 text", QByteArray("\xFF\xFE{\0}\0", 6), "not a Tavlo data file" },
        { "a byte-order mark alone", bom, "not a Tavlo data file" },
        { "a second mark is white space for the test and kept", bom + bom + json, "ok: \uFEFF" + json },
        { "no-break spaces before the text", "\xC2\xA0\xE3\x80\x80" + json,
            QStringLiteral("ok: \u00A0\u3000") + json },
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.bytes), c.outcome) << c.what;
}

TEST(TavloFile, IsUtf8AgreesWithQtOnEveryTwoAndThreeByteSequence)
{
    // The decoder refuses what Qt's strict decoder refuses, so both read a text the same way.
    for (int a = 0x80; a <= 0xFF; ++a) {
        // Each lead byte from 0x80 meets each second byte and four third bytes: an ASCII letter,
        // the first and last continuation byte, and the value just after them. That makes 131,072
        // sequences, among them overlong forms, surrogates and sequences cut short.
        for (int b = 0; b <= 0xFF; ++b) {
            for (int c : { 0x41, 0x80, 0xBF, 0xC0 }) {
                const char bytes[] = { char(a), char(b), char(c) };
                // Stateless makes a sequence that is cut off at the end an error; otherwise the
                // decoder would hold it back for a next call.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                // Qt decodes only when the result is turned into a string, so this conversion must
                // come before hasError() is asked.
                const QString text = decoder.decode(QByteArrayView(bytes, 3));
                ASSERT_EQ(TavloFile::isUtf8(bytes, 3), !decoder.hasError()) << a << " " << b << " " << c;
            }
        }
    }
}

// Each limit is tried on its own, then archives that are cut or altered. A cut archive keeps its
// "PK" at the start, so it is treated as an archive, but it has lost the directory at its end.
TEST(TavloFile, HostileArchivesStopWithAClearError)
{
    const QByteArray json = "{\"app\":\"olvane\",\"pad\":\"" + QByteArray(4000, 'x') + "\"}";
    const QByteArray packed = TavloFile::packUtf8(json);
    // The text is 4025 bytes long, about twice what jsonBytes allows here, while its packed form
    // stays far below fileBytes. The refusals can thus be told apart by cause.
    ExchangeLimits small;
    small.fileBytes = 1 << 20;
    small.jsonBytes = 2000;
    small.zipEntries = 3;

    // Two megabytes of blanks would not pass as a data file either; the answer shows that the size
    // is checked first.
    EXPECT_EQ(outcome(QByteArray(2 << 20, ' '), small), "file too large") << "the file itself";
    EXPECT_EQ(outcome(packed, small), "file too large") << "inflates beyond the limit";
    // An entry that claims fewer bytes than it holds is read no further than it claims, and then
    // fails its CRC.
    EXPECT_EQ(outcome(test::withClaimedSize(packed, 0, 10), small), "damaged zip entry");
    // A 10 GB entry, as a zip64 size, is refused before anything is inflated.
    EXPECT_EQ(outcome(test::withClaimedSize(packed, 0, quint64(10) << 30)), "file too large");
    // Five entries against a limit of three. The wanted entry is there, small and valid, so the
    // count alone causes the refusal.
    QList<ZipEntry> many;
    for (int i = 0; i < 4; ++i)
        many.append(ZipEntry { QStringLiteral("e%1").arg(i), "x" });
    many.append(ZipEntry { "tavlo.json", "{}" });
    EXPECT_EQ(outcome(zipOf(many), small), "file too large") << "entries";
    EXPECT_EQ(outcome(zipOf({ { "tavlo.json", "{}" }, { "tavlo.sha256", QByteArray(70'000, ' ') } })),
        "damaged file (checksum)")
        << "a digest entry far larger than a digest is not read whole";

    // Truncated and damaged archives.
    for (const qsizetype keep : { qsizetype(2), qsizetype(30), packed.size() / 2, packed.size() - 10 })
        EXPECT_EQ(outcome(packed.left(keep)), "damaged file") << "cut to " << keep << " bytes";
    // The change starts at byte 60, beyond the 30 bytes of the local header and the 10 of the
    // name, and the directory at the end stays whole. The archive therefore opens and the failure
    // comes from the entry.
    QByteArray noisy = packed;
    for (qsizetype i = 60; i < 90; ++i)
        noisy[i] = char(noisy[i] ^ 0x5A);
    EXPECT_EQ(outcome(noisy), "damaged zip entry") << "deflate data that does not inflate";
}

// Uses the default limits, unlike the test above, so it fails if the default for the inflated text
// is ever raised beyond 200 MB.
TEST(TavloFile, AZipBombStopsAtTheDefaultLimit)
{
    // 200 MB of spaces deflate to about 200 KB.
    const QByteArray bomb = test::zipOfPadded({}, { { "tavlo.json", "{\"a\":1}", qint64(200) << 20 } });
    // The packed file is under 1 MB, so what is being tested is the size after inflating and not
    // that of the file.
    ASSERT_LT(bomb.size(), 1 << 20);
    EXPECT_EQ(outcome(bomb), "file too large");
}

} // namespace
} // namespace tavlo
