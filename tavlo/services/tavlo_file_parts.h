#pragma once

// The exchange file's archive parts that the whole-text packing and the streamed writer share, so
// that both give the same bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class QuaZip;

namespace tavlo::tavlo_file_parts {

// Texts from here on are deflated in pieces on several threads: a year's export is 300 MB.
constexpr qsizetype kPiece = qsizetype(4) << 20;
constexpr qsizetype kParallelFrom = 2 * kPiece;
// What a piece after the first takes of the text before it as its dictionary.
constexpr qsizetype kWindow = 32 * 1024;

// How many pieces are deflated side by side.
int deflateThreads();

// One piece of a raw deflate stream made in pieces, as pigz does: each piece but the last ends on
// a byte boundary (a sync flush) and starts from `dictionary` (the 32 KB before it; none for the
// first), so the pieces joined are one stream. Throws AppError when zlib fails.
QByteArray deflatePiece(QByteArrayView dictionary, QByteArrayView piece, bool last);

// UTF-8 names, the Unix host, the sizes in the local headers (`zip` is on a seekable device).
void startArchive(QuaZip& zip);
void finishArchive(QuaZip& zip);

// One entry deflated at level 1, or, for a text of kParallelFrom bytes or more, in pieces.
void writeEntry(QuaZip& zip, const QString& name, const QByteArray& data, const QDateTime& time);

// An entry whose deflated bytes come in pieces and whose CRC and size are known only at its end;
// its headers are those writeEntry gives.
class RawEntry {
public:
    RawEntry(QuaZip& zip, const QString& name, const QDateTime& time);
    void write(QByteArrayView deflated);
    void close(qint64 size, quint32 crc);

private:
    QuaZip& _zip;
    QString _name;
};

} // namespace tavlo::tavlo_file_parts
