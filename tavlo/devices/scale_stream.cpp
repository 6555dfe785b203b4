/*
 * Turns arbitrary chunks of port bytes into whole readings. `feed` adds the chunk to the buffer,
 * then cuts it by Aclas frames or by line ends, depending on the protocol, and hands each piece to
 * the matching `ScaleDevice` parser. What is not yet complete stays buffered for the next call, so
 * chunks must be fed in the order they arrived.
 */
#include "tavlo/devices/scale_stream.h"

#include "tavlo/core/app_error.h"

#include <utility>

namespace tavlo {

namespace {

QString scaleStreamText(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(uchar(bytes[i]));
    return text;
}

// The first CR or LF at or after `from`, or -1.
qsizetype scaleStreamLineEnd(const QByteArray& bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n')
            return i;
    }
    return -1;
}

} // namespace

ScaleStream::ScaleStream(ScaleDeviceConfig config)
    : _config(std::move(config))
{
}

ScaleRead ScaleStream::bad(const QString& detail)
{
    ScaleRead reading;
    reading.code = QStringLiteral("bad frame");
    reading.detail = detail;
    return reading;
}

QList<ScaleRead> ScaleStream::feed(const QByteArray& bytes)
{
    _buffer.append(bytes);
    return _config.protocol == 4 ? feedFrames() : feedLines();
}

QList<ScaleRead> ScaleStream::feedFrames()
{
    QList<QByteArray> frames;
    try {
        frames = ScaleDevice::extractAclasFrames(_buffer, true);
    } catch (...) {
        // Without this the same bytes would be scanned again on the next call and could fail
        // again.
        _buffer.clear();
        return { bad(QStringLiteral("frames: ") + errorMessage(std::current_exception())) };
    }
    QList<ScaleRead> readings;
    readings.reserve(frames.size());
    for (const QByteArray& frame : std::as_const(frames)) {
        // Caught per frame, so one failure takes its place in the list and the frames after it are
        // still parsed.
        try {
            ScaleRead reading;
            ScaleDevice::parseAclas(reading, frame, _config);
            readings.append(std::move(reading));
        } catch (...) {
            readings.append(bad(QStringLiteral("frame ") + ScaleDevice::hex(frame) + QStringLiteral(": ")
                + errorMessage(std::current_exception())));
        }
    }
    // An unfinished frame is at most 14 bytes long, so the kept tail holds it whole.
    if (_buffer.size() > bufferLimit)
        _buffer = _buffer.right(frameTail);
    return readings;
}

QList<ScaleRead> ScaleStream::feedLines()
{
    QList<ScaleRead> readings;
    qsizetype pos = 0;
    for (qsizetype end = scaleStreamLineEnd(_buffer, pos); end >= 0; end = scaleStreamLineEnd(_buffer, pos)) {
        // In "12\r\n" the first pass takes "12" and moves `pos` past the CR; the second finds the
        // LF at `pos` itself, an empty line, and skips it.
        const qsizetype start = std::exchange(pos, end + 1);
        if (end == start)
            continue;
        ScaleRead reading;
        reading.raw = scaleStreamText(_buffer.sliced(start, end - start));
        try {
            ScaleDevice::parse(reading, _config);
            if (reading.code != u"empty")
                readings.append(std::move(reading));
        } catch (...) {
            readings.append(bad(QStringLiteral("line \"") + reading.raw + QStringLiteral("\": ")
                + errorMessage(std::current_exception())));
        }
    }
    // Removed once after the loop, since `pos` indexes the unshifted buffer until then.
    _buffer.remove(0, pos);
    if (_buffer.size() > bufferLimit)
        _buffer.clear();
    return readings;
}

} // namespace tavlo
