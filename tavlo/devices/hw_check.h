#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tavlo {

class Settings;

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

enum class HwState { checking, ok, reachable, warn, fail, off, untested };

enum class HwAction { test, findPole, openQueue, permission };

// One finding: a code with its text parameters, in insertion order.
struct HwIssue {
    QString code;
    std::vector<std::pair<QString, QString>> args;

    // The code alone, or "code(key=value,...)".
    QString sig() const;
    bool operator==(const HwIssue& other) const { return sig() == other.sig(); }
};

struct HwResult {
    HwDevice device = HwDevice::receiptPrinter;
    HwState state = HwState::off;
    QString setting;
    std::vector<HwIssue> issues;
    std::vector<HwAction> actions;
    QString detail;
};

// The device check. Its checks open ports and query printers on device workers, never on the UI
// thread. Until the checks land, every device answers "off" (not configured).
struct HwCheck {
    // The eight devices the page shows, in its order.
    static std::vector<HwDevice> devicesFor();
    static QString name(HwDevice device);
    static QFuture<HwResult> check(HwDevice device, const Settings& settings, bool quick = false);
};

} // namespace tavlo
