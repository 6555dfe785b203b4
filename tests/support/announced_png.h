#pragma once

#include <QByteArray>
#include <QtEndian>

namespace tavlo::test {

// The CRC-32 of a PNG chunk's type and data.
inline quint32 pngChunkCrc(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    const QByteArray typed = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngChunkCrc(typed), crc.data());
    return length + typed + crc;
}

// A well-formed PNG that announces `width` x `height` pixels over a scrap of pixel data: decoding
// it whole would take width x height x 4 bytes. Colour type 6 is RGBA, 2 truecolour.
inline QByteArray announcedPng(quint32 width, quint32 height, char colourType = 6)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = colourType;
    const QByteArray rows = qCompress(QByteArray(1024, '\0')).mid(4); // the zlib stream only
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
        + pngChunk("IEND", {});
}

} // namespace tavlo::test
