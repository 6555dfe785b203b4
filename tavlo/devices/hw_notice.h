#pragma once

#include "tavlo/devices/hw_check_types.h"

#include <QList>
#include <QString>

namespace tavlo {

// One device notice of the watcher: a failing device with the main issue of its check, and the
// other devices the same check found failing. Immutable.
class HwNotice {
public:
    // Each extra is a single notice (its own extras are dropped).
    HwNotice(HwDevice device, HwIssue issue, QList<HwNotice> extras = {});

    HwDevice device() const { return _device; }
    const HwIssue& issue() const { return _issue; }
    const QList<HwNotice>& extras() const { return _extras; }

    // "pole:portBusy(port=COM3)", then " + " and each extra's own signature. The error bar keeps
    // one card per signature.
    QString sig() const;
    // The notice's device, then each extra's.
    QList<HwDevice> devices() const;

private:
    HwDevice _device;
    HwIssue _issue;
    QList<HwNotice> _extras;
};

} // namespace tavlo
