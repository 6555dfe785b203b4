/*
 * Reads ZIP headers straight from the archive's bytes and can overwrite one entry's stated size.
 * Reading starts from the end record, which gives the entry count and the start of the central
 * directory; the headers there are walked in turn, and each leads to its local header. Changing a
 * size uses the same walk to find the header to patch.
 */
#include "zip_fields.h"

#include <QtEndian>

namespace tavlo::test {

namespace {

quint32 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

qsizetype endRecord(const QByteArray& zip)
{
    // The end record takes at least 22 bytes and the archive comment may follow it, so the search
    // runs backwards from the last place it fits. Input under 22 bytes gives -1.
    for (qsizetype at = zip.size() - 22; at >= 0; --at) {
        if (u32(zip, at) == 0x06054b50)
            return at;
    }
    return -1;
}

} // namespace

ZipDir readZipDir(const QByteArray& zip)
{
    ZipDir dir;
    const qsizetype end = endRecord(zip);
    if (end < 0)
        return dir;
    const int count = int(u16(zip, end + 10));
    qsizetype at = qsizetype(u32(zip, end + 16));
    dir.archiveCommentLength = int(u16(zip, end + 20));
    for (int i = 0; i < count; ++i) {
        // A header that is cut short or lacks its signature ends the walk with `ok` still false;
        // the entries read before it stay in the list.
        if (at + 46 > zip.size() || u32(zip, at) != 0x02014b50)
            return dir;
        ZipDirEntry e;
        e.offset = at;
        e.madeBy = int(u16(zip, at + 4));
        e.flags = int(u16(zip, at + 8));
        e.method = int(u16(zip, at + 10));
        e.dosTime = int(u16(zip, at + 12));
        e.dosDate = int(u16(zip, at + 14));
        e.compressedSize = u32(zip, at + 20);
        e.uncompressedSize = u32(zip, at + 24);
        const int nameLength = int(u16(zip, at + 28));
        e.extraLength = int(u16(zip, at + 30));
        e.commentLength = int(u16(zip, at + 32));
        e.externalAttributes = u32(zip, at + 38);
        const qsizetype local = qsizetype(u32(zip, at + 42));
        e.name = zip.mid(at + 46, nameLength);
        // Without a local header at that place the two local fields stay 0, and `ok` is not
        // affected.
        if (local + 30 <= zip.size() && u32(zip, local) == 0x04034b50) {
            e.localFlags = int(u16(zip, local + 6));
            e.localMethod = int(u16(zip, local + 8));
        }
        dir.entries.append(e);
        // A name of 5 bytes with no extra field or comment moves on by 51.
        at += 46 + nameLength + e.extraLength + e.commentLength;
    }
    dir.ok = true;
    return dir;
}

QByteArray withClaimedSize(QByteArray zip, int index, quint64 size)
{
    const ZipDir dir = readZipDir(zip);
    if (!dir.ok || index >= dir.entries.size())
        return zip;
    const ZipDirEntry& e = dir.entries[index];
    // 0xFFFFFFFF itself marks a size held in the zip64 field, so that value already takes the
    // longer way.
    if (size < 0xFFFFFFFFull) {
        qToLittleEndian<quint32>(quint32(size), zip.data() + e.offset + 24);
        return zip;
    }
    // A zip64 extra field with the uncompressed size goes in front of the header's others; the
    // directory grows by its 12 bytes, which the end record is told.
    QByteArray extra(12, '\0');
    qToLittleEndian<quint16>(0x0001, extra.data());
    qToLittleEndian<quint16>(8, extra.data() + 2);
    qToLittleEndian<quint64>(size, extra.data() + 4);
    qToLittleEndian<quint32>(0xFFFFFFFFu, zip.data() + e.offset + 24);
    qToLittleEndian<quint16>(quint16(e.extraLength + 12), zip.data() + e.offset + 30);
    zip.insert(e.offset + 46 + e.name.size(), extra);
    // The insertion moved the end record, so it has to be found again. The directory's start lies
    // before the insertion and stays true.
    const qsizetype end = endRecord(zip);
    qToLittleEndian<quint32>(u32(zip, end + 12) + 12, zip.data() + end + 12);
    return zip;
}

} // namespace tavlo::test
