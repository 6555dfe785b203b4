// Writes the program's icon set for the desktop entry and the Windows resources, from the same
// drawing the program uses for its windows:
//
//   icon_writer FOLDER   ->  FOLDER/hicolor/<n>x<n>/apps/tavlo.png for each size, FOLDER/tavlo.ico
//
// The .ico holds the same sizes as PNG images.
#include "tavlo/app_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <cstdio>
#include <vector>

namespace {

constexpr int iconSizes[] = { 16, 24, 32, 48, 256 };

void putLe16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void putLe32(QByteArray& out, quint32 value)
{
    putLe16(out, quint16(value & 0xFFFF));
    putLe16(out, quint16(value >> 16));
}

// An icon file: its directory, then each image as a whole PNG file.
QByteArray icoOf(const std::vector<std::pair<int, QByteArray>>& pngs)
{
    QByteArray out;
    putLe16(out, 0);
    putLe16(out, 1);
    putLe16(out, quint16(pngs.size()));
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (const auto& [size, png] : pngs) {
        // A side of 256 is written as 0.
        out.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        out.append(char(0)).append(char(0));
        putLe16(out, 1);
        putLe16(out, 32);
        putLe32(out, quint32(png.size()));
        putLe32(out, offset);
        offset += quint32(png.size());
    }
    for (const auto& entry : pngs)
        out.append(entry.second);
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_writer FOLDER\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QDir out(QFile::decodeName(argv[1]));
    const QIcon icon = tavlo::programIcon();
    std::vector<std::pair<int, QByteArray>> pngs;
    for (const int size : iconSizes) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        if (image.size() != QSize(size, size)) {
            std::fprintf(stderr, "icon_writer: no %d pixel picture\n", size);
            return 1;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return 1;
        const QString path = out.filePath(QStringLiteral("hicolor/%1x%1/apps/tavlo.png").arg(size));
        if (!writeFile(path, png)) {
            std::fprintf(stderr, "icon_writer: cannot write %s\n", qPrintable(path));
            return 1;
        }
        pngs.emplace_back(size, png);
    }
    if (!writeFile(out.filePath(QStringLiteral("tavlo.ico")), icoOf(pngs))) {
        std::fprintf(stderr, "icon_writer: cannot write the .ico\n");
        return 1;
    }
    return 0;
}
