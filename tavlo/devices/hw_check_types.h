#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <set>
#include <utility>
#include <vector>

namespace tavlo {

// The devices at the counter, in the order their names are listed. `phonePrinter` and `camera`
// are never checked.
enum class HwDevice {
    receiptPrinter,
    a4Printer,
    phonePrinter,
    custDisplay,
    pole,
    scale,
    drawer,
    scanner,
    camera,
    backupFolder,
};

// `checking` is the page's own while it waits; no check answers it.
enum class HwState { checking, ok, reachable, warn, fail, off, untested };

// What the user may do for a device; the page shows them in this order.
enum class HwAction { test, findPole, openQueue, permission };

// The identifiers used in signatures, logs and issue parameters ("receiptPrinter", "ok", ...).
QString hwDeviceName(HwDevice device);
QString hwStateName(HwState state);
QString hwActionName(HwAction action);

// One finding of a check: a code and its text parameters, which keep their insertion order. Two
// issues are the same issue when their signatures are equal.
class HwIssue {
public:
    using Args = std::vector<std::pair<QString, QString>>;

    explicit HwIssue(QString code, Args args = {});

    const QString& code() const { return _code; }
    const Args& args() const { return _args; }
    // The value under `key`, "" when the issue has none.
    QString arg(const QString& key) const;
    // The code alone, or "code(key=value,...)".
    const QString& sig() const { return _sig; }
    const QString& toString() const { return _sig; }

    bool operator==(const HwIssue& other) const { return _sig == other._sig; }
    // Found by argument lookup only, so that it hides no other qHash of the namespace.
    friend size_t qHash(const HwIssue& issue, size_t seed = 0) { return qHash(issue._sig, seed); }

private:
    QString _code;
    Args _args;
    QString _sig;
};

// The outcome of one check. Its owner (the page, the watcher) may change it afterwards.
struct HwResult {
    HwResult(HwDevice device, HwState state, QString setting = {}, QList<HwIssue> issues = {},
        std::set<HwAction> actions = {}, QString detail = {});

    HwDevice device;
    HwState state;
    // The configured device as shown beside its name; "" when none.
    QString setting;
    // In the order found; the first is the main one.
    QList<HwIssue> issues;
    std::set<HwAction> actions;
    // Technical detail for the report; "" when none.
    QString detail;

    // "device: state [setting] sig sig (detail)", for the log; the blank after the state (or the
    // setting) stays when there are no issues.
    QString text() const;
};

} // namespace tavlo
