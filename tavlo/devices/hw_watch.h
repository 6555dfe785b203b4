#pragma once

#include "tavlo/devices/hw_check.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace tavlo {

class Settings;

// A device notice of the watcher; `sig` tells a new problem from one already reported.
struct HwNotice {
    QString kind;
    QString issue;
    QString sig() const { return kind + u'|' + issue; }
};

// Watches the configured devices: a quick check at start and when a sale screen opens, and what
// the other device services report. New problems reach `onNotice`, which the shell sets. Until
// the checks land, nothing is found. Tests derive from it to record the calls.
class HwWatch {
public:
    virtual ~HwWatch() = default;

    // The scope's watcher.
    static HwWatch& instance();
    std::function<void(const HwNotice&)> onNotice;
    // The quick check of the configured devices; problems reach `onNotice`.
    virtual QFuture<void> atStart(Settings* settings);
    // A sale screen opened: a quick check, at most once a minute.
    virtual void saleOpened(Settings* settings);
    int salesOpened() const { return _salesOpened; }
    // The customer display's window could not be opened for a sale screen.
    virtual QFuture<void> recheck(Settings* settings);
    // The pole display's first failed write of a run, while "poleEnabled" is on.
    virtual void poleFailed(Settings* settings, const QString& error);
    // A device that works again (the pole display after every good write).
    virtual void recovered(HwDevice device);
    // At exit: no check starts any more and `onNotice` is dropped.
    virtual void stop();

private:
    int _salesOpened = 0;
};

} // namespace tavlo
