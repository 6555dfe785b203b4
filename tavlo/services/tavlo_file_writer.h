#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <memory>

class QIODevice;

namespace tavlo {

// Writes the exchange file (TavloFile) of a JSON text that arrives in pieces, as it arrives: the
// bytes written are those TavloFile::packUtf8 gives for the whole text, while only a few of the
// deflate's pieces are held at a time. The pieces are deflated, digested and written on threads
// of their own; append and finish are called by one thread at a time.
//
// `out` must be open for writing, seekable (the sizes go into the local headers at the end) and
// outlive the writer. Failures are AppError; the archive is unusable then.
class TavloFileWriter {
public:
    TavloFileWriter(QIODevice* out, const QDateTime& time);
    ~TavloFileWriter();
    TavloFileWriter(const TavloFileWriter&) = delete;
    TavloFileWriter& operator=(const TavloFileWriter&) = delete;

    // More of the UTF-8 text.
    void append(QByteArrayView json);
    // Writes what is left, the digest entry and the archive's directory.
    void finish();

    // The text's bytes taken so far.
    qint64 size() const;

private:
    struct State;
    std::unique_ptr<State> _s;
};

} // namespace tavlo
