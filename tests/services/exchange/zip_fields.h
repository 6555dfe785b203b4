#pragma once

#include <QByteArray>
#include <QList>

// The central directory of a ZIP archive as stored, read byte by byte, so that tests see what the
// archive says rather than what a ZIP library makes of it.
namespace tavlo::test {

struct ZipDirEntry {
    int madeBy = 0; // "version made by": host in the high byte
    int flags = 0;
    int method = 0;
    int dosTime = 0;
    int dosDate = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint32 externalAttributes = 0;
    int commentLength = 0;
    int extraLength = 0;
    int localFlags = 0;
    int localMethod = 0;
    QByteArray name;
    qsizetype offset = 0; // of the entry's central header in the archive
};

struct ZipDir {
    bool ok = false;
    int archiveCommentLength = 0;
    QList<ZipDirEntry> entries;
};

ZipDir readZipDir(const QByteArray& zip);

// The archive with the uncompressed size of entry `index` set to `size` in its central header,
// as a zip64 extra field when `size` needs one (the entry's header must carry that field).
QByteArray withClaimedSize(QByteArray zip, int index, quint64 size);

} // namespace tavlo::test
