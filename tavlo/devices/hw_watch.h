#pragma once

#include "tavlo/devices/hw_check_types.h"
#include "tavlo/devices/hw_notice.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class Settings;

// Watches the configured devices without a screen: a quick check shortly after start and when a
// sale screen opens (at most once a minute), a re-check of the customer display when its window
// cannot be opened, and the pole display's write failures. Each new failure reaches `onNotice`,
// which the shell points at the error bar.
//
// It tells a failure once: per device it remembers the signature of the last failure announced
// or shown on the device check page, and forgets it when the device is found working. The memory
// lives in memory only. UI thread only; the checks run off it. The clock is the device probe's
// (`HwProbe::current().now()`). Tests derive from it to record the calls.
class HwWatch {
public:
    HwWatch();
    virtual ~HwWatch();
    HwWatch(const HwWatch&) = delete;
    HwWatch& operator=(const HwWatch&) = delete;

    // The scope's watcher.
    static HwWatch& instance();

    // Sale screens may check again this long after the last sale-screen check.
    static constexpr qint64 saleGapMs = 60'000;
    // The devices of the start check and of the sale-screen check, in the device check's order.
    static std::vector<HwDevice> startDevices();
    static std::vector<HwDevice> saleDevices();
    // Every device the device check lists but the scanner.
    static bool watches(HwDevice device);

    std::function<void(const HwNotice&)> onNotice;

    // The start check; finishes when it has.
    virtual QFuture<void> atStart(Settings* settings);
    // A sale screen opened: the sale-screen check, unless one ran in the last minute or a check
    // is running. Returns at once.
    virtual void saleOpened(Settings* settings);
    // How many sale screens reported their opening.
    int salesOpened() const { return _salesOpened; }
    // The customer display's window could not be opened for a sale screen: its quick check.
    virtual QFuture<void> recheck(Settings* settings);
    // The pole display's first failed write of a run, while "poleEnabled" is on; `error` is the
    // failure's text. Silent while any pole failure is remembered.
    virtual void poleFailed(Settings* settings, const QString& error);
    // A failure of the pole display found outside a check.
    virtual void failed(const HwIssue& issue);
    // A device found working: its failure is forgotten.
    virtual void recovered(HwDevice device);
    // The device check page showed the user this result: a failure is not announced again, a
    // working device is announced at its next failure.
    void seen(const HwResult& result);
    // A result found outside a quick check.
    void handle(const HwResult& result);
    // At exit: no check starts any more and `onNotice` is dropped.
    virtual void stop();

    bool busy() const { return _busy; }
    // The remembered signature of the device's failure.
    std::optional<QString> remembered(HwDevice device) const;

private:
    struct Run;
    void _endQuick(Run& run);

    // Owns the watcher's connections: nothing arrives once the watcher is gone.
    std::unique_ptr<QObject> _context;
    std::map<HwDevice, QString> _sigs;
    std::optional<QDateTime> _lastSale;
    bool _busy = false;
    bool _stopped = false;
    int _salesOpened = 0;

private:
    // The steps, public for their tests.
    QFuture<void> _quick(Settings* settings, const std::vector<HwDevice>& devices);
    std::optional<HwNotice> _note(const HwResult& result);
    std::optional<HwNotice> _mark(HwDevice device, const HwIssue& issue);
    void _emit(const HwNotice& notice);
};

} // namespace tavlo
