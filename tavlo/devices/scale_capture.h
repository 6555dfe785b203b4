#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tavlo {

struct ScaleDeviceConfig;
struct ScaleRead;

// The text file of a raw scale recording, for diagnosis: a header with the settings, a hex dump
// of every byte and an attempt to read scale frames out of them. Pure; safe on any thread.
struct ScaleCapture {
    // At most this many frames are read out of a recording.
    static constexpr int maxFrames = 20;

    // Lines end with a line feed only; no byte-order mark.
    static QString text(const QByteArray& bytes, const ScaleDeviceConfig& config, const QDateTime& at);
    // The weight as a plain decimal number in its shortest exact form, a whole number with ".0":
    // 1.25, 0.0.
    static QString weightText(double weight);
    // The reading as the scale test's log line and the recording's frames write it: the weight when
    // it is good, else its code.
    static QString readingText(const ScaleRead& reading);
    // "scale-capture-" + milliseconds since 1970 + ".txt".
    static QString fileName(qint64 msSinceEpoch);
};

} // namespace tavlo
