#pragma once

#include "tavlo/devices/scale_device.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavlo {

// Cuts the readings out of the byte stream of one open scale port: lines of text, or Aclas frames
// with protocol 4. A new stream for each opened port, so that nothing carries over a reconnection.
// Between calls at most 256 bytes wait in the buffer, whatever the scale sends.
class ScaleStream {
public:
    static constexpr qsizetype bufferLimit = 256;
    // What protocol 4 keeps of an overfull buffer: a frame's start may be among them.
    static constexpr qsizetype frameTail = 64;

    explicit ScaleStream(ScaleDeviceConfig config);

    // The readings of the lines or frames completed by `bytes`, in the order they came, failed
    // ones included; never throws for any bytes.
    QList<ScaleRead> feed(const QByteArray& bytes);

    // A reading with the code "bad frame" and `detail`.
    static ScaleRead bad(const QString& detail);

    const ScaleDeviceConfig& config() const { return _config; }
    const QByteArray& buffer() const { return _buffer; }

private:
    QList<ScaleRead> feedFrames();
    QList<ScaleRead> feedLines();

    ScaleDeviceConfig _config;
    QByteArray _buffer;
};

} // namespace tavlo
