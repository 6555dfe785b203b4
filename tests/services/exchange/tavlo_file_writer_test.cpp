#include "tavlo/services/tavlo_file.h"
#include "tavlo/services/tavlo_file_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QTime>

#include <algorithm>

namespace tavlo {
namespace {

constexpr qsizetype kMb = qsizetype(1) << 20;

// JSON-like text that deflates as export text does, neither trivially nor not at all.
QByteArray exportLikeText(qsizetype size)
{
    QByteArray text("{\"rows\":[");
    quint32 state = 2024;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "{\"LnGuid\":\"" + QByteArray::number(state, 16)
            + "\",\"Quant\":" + QByteArray::number(state % 977) + ".5,\"ANa\":\"مادة\"},";
    }
    text.truncate(size);
    return text;
}

// The streamed archive is the very archive packUtf8 makes of the whole text: on either side of
// the size from which it deflates in pieces, on a piece's edge and past it, whatever the
// pieces the text arrives in.
TEST(TavloFileWriter, GivesTheBytesOfTheWholeTextsArchive)
{
    struct Case {
        qsizetype size;
        qsizetype chunk; // 0: the whole text in one append
    };
    const Case cases[] = {
        { 0, 0 },
        { 1000, 7 },
        { 8 * kMb - 1, kMb },
        { 8 * kMb, 0 },
        { 8 * kMb, kMb },
        { 8 * kMb + 1, 777'777 },
        { 12 * kMb, 4 * kMb },
        { 13 * kMb + 12345, 1 * kMb + 3 },
    };
    const QDateTime time(QDate(2026, 5, 17), QTime(10, 20, 30));
    const QByteArray longest = exportLikeText(13 * kMb + 12345);
    for (const Case& c : cases) {
        const QByteArray text = longest.left(c.size);
        QByteArray streamed;
        {
            QBuffer out(&streamed);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            TavloFileWriter writer(&out, time);
            const qsizetype chunk = c.chunk > 0 ? c.chunk : std::max<qsizetype>(c.size, 1);
            for (qsizetype at = 0; at < c.size; at += chunk)
                writer.append(QByteArrayView(text.constData() + at, std::min(chunk, c.size - at)));
            EXPECT_EQ(writer.size(), c.size);
            writer.finish();
        }
        const QByteArray whole = TavloFile::packUtf8(text, time);
        EXPECT_EQ(streamed.size(), whole.size()) << c.size << " in pieces of " << c.chunk;
        EXPECT_TRUE(streamed == whole) << c.size << " in pieces of " << c.chunk;
    }
}

// An archive given up half way (the read failed) stops its deflate threads, whose pieces are
// still in flight, without a hang or a crash.
TEST(TavloFileWriter, AbandonedHalfWayStopsItsThreads)
{
    QByteArray streamed;
    QBuffer out(&streamed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    {
        TavloFileWriter writer(&out, QDateTime::currentDateTime());
        writer.append(exportLikeText(30 * kMb));
        EXPECT_EQ(writer.size(), 30 * kMb);
    }
    EXPECT_TRUE(streamed.startsWith("PK"));
}

} // namespace
} // namespace tavlo
