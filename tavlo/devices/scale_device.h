#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <stop_token>

namespace tavlo {

class DeviceWorker;
class Settings;

// One reading of the scale. A reading that is not `ok` names its problem in `code` ("no port",
// "port", "no reply", "bad frame", "unreadable", "empty", "scale error", "unstable",
// "not zeroed", "zero"); readings never fail as exceptions.
struct ScaleRead {
    bool ok = false;
    double weight = 0; // kilograms, or pounds with `unitLb`, rounded to the decimals
    bool stable = true;
    QString code;
    QString unit; // as the reply said: "kg", "g", "lb", "oz"; "" when none
    QString raw; // the reply, one character per byte (frames: hex pairs)
    QString detail; // for the log
    QDateTime time = QDateTime::currentDateTime();

    // The code when not ok, else "1.5 (kg)".
    QString toString() const;
};

// A snapshot of the serial scale settings.
struct ScaleDeviceConfig {
    QString port;
    int baud = 9600;
    int protocol = 0;
    bool unitLb = false;
    int decimals = 3;
    int timeoutMs = 1500;
    int stableReads = 2;
    bool rejectZero = true;

    static ScaleDeviceConfig fromSettings(const Settings& settings);
    // The bytes that ask the scale for one reading; empty for a scale that sends on its own.
    QByteArray request() const;
};

// The one-shot reading. `read` is what screens call; the blocking steps run on a device worker.
struct ScaleDevice {
    // The stable-read rule over `readOnce`, on the scope's shared device worker; the future
    // always ends with a reading.
    static QFuture<ScaleRead> read(const ScaleDeviceConfig& config);
    // Blocking; a stop request ends the collection and the pauses early ("no reply").
    static ScaleRead readSync(const ScaleDeviceConfig& config, std::stop_token stop = {});
    static ScaleRead readOnce(const ScaleDeviceConfig& config, std::stop_token stop = {});
    // Fills the reading from its `raw` text: the last non-empty line, its markers, unit and
    // number.
    static void parse(ScaleRead& reading, const ScaleDeviceConfig& config);
    // The Aclas frames (01 02 .. 03 04, 15 or 16 bytes) in `bytes`, in order; with `consume`
    // everything up to the end of the last frame is removed from `bytes`.
    static QList<QByteArray> extractAclasFrames(QByteArray& bytes, bool consume = true);
    // Fills the reading from one Aclas frame; `detail` says how the frame was read.
    static void parseAclas(ScaleRead& reading, const QByteArray& frame, const ScaleDeviceConfig& config);
    // "01 02 AB": two upper-case digits a byte, single spaces between.
    static QString hex(const QByteArray& bytes);
    // A weight as read in `unit`, in the configured unit and rounded to its decimals.
    static double converted(double value, const QString& unit, const ScaleDeviceConfig& config);
};

// What screens reach through `ScaleDevice::read`; tests put in a reader of their own.
class ScaleReader {
public:
    virtual ~ScaleReader() = default;
    virtual QFuture<ScaleRead> read(const ScaleDeviceConfig& config) = 0;
    // Called at exit; later reads end as "no reply".
    virtual void stop() { }
};

// The program's reader: serial readings on the given worker.
class SerialScaleReader : public ScaleReader {
public:
    explicit SerialScaleReader(DeviceWorker& worker);
    QFuture<ScaleRead> read(const ScaleDeviceConfig& config) override;

private:
    DeviceWorker& _worker;
};

} // namespace tavlo
