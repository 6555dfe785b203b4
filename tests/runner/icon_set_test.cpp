/*
 * Checks the program icon twice: as quv::ProgramIcon draws it in memory, and as the PNG files and
 * tavlo.ico found under TAVLO_ICON_DIR. Both tests walk quv::ProgramIcon::sizes, so a size added
 * there is expected in the files too, and in the .ico in the same order.
 */
#include "quv_ui/src/program_icon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#ifndef TAVLO_ICON_DIR
#error "TAVLO_ICON_DIR names the icon set the build drew"
#endif

namespace {

QByteArray bytesOfFile(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives an empty array, which the caller's check for a 6-byte
    // header then reports.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(IconSet, EachSizeIsASquareWithCurvedCornersAndTheMarkInside)
{
    for (const int size : quv::ProgramIcon::sizes) {
        SCOPED_TRACE(size);
        const QImage image = quv::ProgramIcon::image(size);
        // Checked first and fatal, because the pixel reads below need an image of this size.
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 8)), 255);
    }
}

// What the desktop entry and the Windows resources take: one PNG per size and an .ico whose
// directory names the same sizes, each image a whole PNG.
TEST(IconSet, TheBuiltFilesHoldEverySize)
{
    const QDir dir(QStringLiteral(TAVLO_ICON_DIR));
    for (const int size : quv::ProgramIcon::sizes) {
        SCOPED_TRACE(size);
        const QImage png(dir.filePath(QStringLiteral("hicolor/%1x%1/apps/tavlo.png").arg(size)));
        EXPECT_EQ(png.size(), QSize(size, size));
    }
    const QByteArray ico = bytesOfFile(dir.filePath(QStringLiteral("tavlo.ico")));
    ASSERT_GE(ico.size(), 6);
    const auto u16 = [&ico](qsizetype at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    const auto u32 = [&ico](qsizetype at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1);
    ASSERT_EQ(u16(4), quv::ProgramIcon::sizes.size());
    // The whole directory must be present before the loop reads it, since u16 and u32 check no
    // bounds. Entry 2, for example, starts at 6 + 16 * 2 = 38.
    ASSERT_GE(ico.size(), qsizetype(6 + 16 * quv::ProgramIcon::sizes.size()));
    for (size_t i = 0; i < quv::ProgramIcon::sizes.size(); ++i) {
        const int size = quv::ProgramIcon::sizes[i];
        SCOPED_TRACE(size);
        const qsizetype entry = qsizetype(6 + 16 * i);
        // The width is a single byte, which can't hold 256, so that size is stored as 0.
        EXPECT_EQ(quint8(ico[entry]), size >= 256 ? 0 : size);
        EXPECT_EQ(u16(entry + 6), 32);
        const quint32 length = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        ASSERT_LE(qsizetype(offset) + qsizetype(length), ico.size());
        const QImage image = QImage::fromData(ico.mid(offset, length), "PNG");
        // Bytes that don't decode give a null image, whose 0 x 0 size fails here.
        EXPECT_EQ(image.size(), QSize(size, size));
    }
}
