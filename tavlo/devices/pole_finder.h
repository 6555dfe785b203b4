#pragma once

#include "tavlo/devices/hw_check.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tavlo {

class Settings;

// One port the finder tries: the number written on it names it to the person at the display.
struct PoleCandidate {
    QString port;
    QString label;
    int number = 0;

    // "3=COM3", as the log shows it.
    QString text() const;

    bool operator==(const PoleCandidate&) const = default;
};

// A port that could not be written in one step, with why: "busy", "missing" or the error's text.
struct PoleFailure {
    QString port;
    QString reason;

    bool operator==(const PoleFailure&) const = default;
};
using PoleFailures = QList<PoleFailure>;

// Finds the pole display's port and speed: every free port shows its own number at once, one
// speed after another, and the person says which number the display shows. Stateless; called on
// the UI thread, the ports are listed and written on background workers. Log lines go under
// "pole".
struct PoleFinder {
    // The free serial ports of this PC: the port list and the local printers' ports (at most 6 s,
    // none on failure) are asked at once, off the UI thread.
    static QFuture<QList<PoleCandidate>> candidates(const Settings& settings);
    // The same with the printers' ports given (tests, timing programs).
    static QFuture<QList<PoleCandidate>> candidates(
        const Settings& settings, QFuture<QSet<QString>> printerPorts);
    // The ports no scale, drawer or local printer uses, in their order; the number is the one
    // after "COM" in the name, else the place in the free list (1-based).
    static QList<PoleCandidate> windowsCandidates(
        const Settings& settings, const QStringList& ports, const QSet<QString>& printerPorts);
    static QList<PoleCandidate> windowsCandidates(
        const HwCheck::Conf& conf, const QStringList& ports, const QSet<QString>& printerPorts);
    // The configured speed first, then 9600, 2400, 4800, 19200, 38400, 115200, each once.
    static QList<int> bauds(int current);
    // The test frame of one candidate, always with the reset.
    static QByteArray bytesFor(int number, int baud, int protocol, int cols);
    // Writes every candidate's frame at the same time, each on a worker of its own, and gives the
    // ports that failed, in the candidates' order. Never fails.
    static QFuture<PoleFailures> show(
        const QList<PoleCandidate>& candidates, int baud, int protocol, int cols);
    // Empties the candidates' displays one after the other; failures are ignored.
    static QFuture<void> clear(const QList<PoleCandidate>& candidates, int baud, int protocol, int cols);
    // Stores the display as found and switched on, and binds the driver afresh.
    static QFuture<void> save(Settings& settings, const PoleCandidate& candidate, int baud, int protocol);

    // "{COM3: busy, COM5: missing}".
    static QString failuresText(const PoleFailures& failures);
    // Why a write failed, in the log's and the dialog's words.
    static QString reasonOf(const std::exception_ptr& error);
};

} // namespace tavlo
