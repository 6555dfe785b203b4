#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

class Settings;

// Stand-ins of the scale services the sale screens read: one reading, the serial settings, the
// one-shot reading and the live weighing service with its state and last reading.

// One reading of the scale. `code` names the problem of a reading that is not ok ("no reply",
// "unstable", "not zeroed", ...).
struct ScaleRead {
    bool ok = false;
    double weight = 0; // in the scale's unit
    bool stable = false;
    QString code;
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
};

struct ScaleDevice {
    // One reading; a failure comes back as a reading that is not ok, with its code.
    static QFuture<ScaleRead> read(const ScaleDeviceConfig& config);
};

// The live weighing service: its state ("off", "opening", "live", "error"), the kind of its error
// ("noPort", "port", "io", "other") and its last reading, stamped with the time it arrived. The
// worker's messages come in through the `on...` calls; each of them notifies `changed`.
class ScaleLive : public QObject {
    Q_OBJECT
public:
    // A reading older than this no longer counts as the current weight.
    static constexpr qint64 freshMs = 1500;

    // `nowMs`: a monotonic clock in milliseconds; empty: the system's.
    explicit ScaleLive(std::function<qint64()> nowMs = {}, QObject* parent = nullptr);

    static ScaleLive& instance();

    QString state() const { return _state; }
    QString errorKind() const { return _errorKind; }
    const std::optional<ScaleRead>& last() const { return _last; }
    // "live" or "opening": the worker runs.
    bool running() const;
    // The last reading's weight when it is ok, stable, above 0 and at most `freshMs` old.
    std::optional<double> stableWeight() const;

    // One more screen holding the live reader; it follows the given settings.
    QFuture<void> acquire(const ScaleDeviceConfig& config);
    // One screen less (never below 0); at 0 the reader stops.
    void release();
    int users() const { return _users; }
    const ScaleDeviceConfig& config() const { return _config; }

    void onOpening();
    void onReady();
    void onReading(const ScaleRead& reading);
    // An error clears the last reading.
    void onError(const QString& kind);
    void onStopped();

signals:
    void changed();

private:
    std::function<qint64()> _nowMs;
    QString _state = QStringLiteral("off");
    QString _errorKind;
    std::optional<ScaleRead> _last;
    qint64 _lastAt = 0;
    int _users = 0;
    ScaleDeviceConfig _config;
};

} // namespace tavlo
