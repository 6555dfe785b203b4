#pragma once

#include "tavlo/devices/hw_check_types.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/shell/settings_lock.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FileOps;
class HwCheckStream;
class HwDeviceCard;
class L;
class PrintService;
class TableSaveDialogs;
struct ControlContext;

// The device check: one card per device of the shop with its state, what is set up for it, what
// is wrong in plain words and what to do, checked all at once when the page opens and again on
// "Check all". A device can be tried out (a test print, the sample cart, the pole's test screen,
// the drawer's pulse) and the person says whether it worked; the pole display can be searched
// for, a printer's queue window opened and a barcode scanner tried in a test box. The report for
// support goes to the clipboard and the diagnostics log can be saved.
//
// Every result shown and every test outcome goes to the device watcher, so a failure seen here is
// not announced again and a device found working is announced when it fails later. Tests and
// searches are guarded by their device's settings lock; the admin password, once given here,
// opens every device for the rest of the page's life. Nothing of the page is stored.
//
// The state is in plain members that tests drive; every late answer is dropped once the page is
// gone (a re-check of one device still reaches the watcher). UI thread only.
class HardwareCheckPage : public Page {
    Q_OBJECT
public:
    explicit HardwareCheckPage(LockLevel level, QWidget* parent = nullptr);
    ~HardwareCheckPage() override;

    // Pushes the page at `level` on the navigator above `from`; completes when it is closed.
    static QFuture<void> open(QWidget* from, LockLevel level);
    // The way in from the error bar: the entry check of the settings, the admin password when the
    // device check section is locked at login level, then the page while `ctx` is still shown;
    // completes when the page is closed (at once when refused).
    static QFuture<void> openFrom(const ControlContext& ctx);

    // The level the page was opened with.
    LockLevel level() const { return _openedAt; }

    // The page's state.
    LockLevel _level;
    std::vector<HwDevice> _devices;
    std::map<HwDevice, HwResult> _results;
    std::set<HwDevice> _confirmed;
    bool _running = false;
    std::set<HwDevice> _busy;
    std::optional<QDateTime> _scanFirst;
    std::optional<QDateTime> _scanLast;
    std::optional<ShellTimers::Id> _scanTimer;

    // Where a device's action stands, for the one failure end of its flow.
    struct HwRun {
        bool taken = false; // the device is busy with it: every end frees it
        bool testing = false; // a failure now is the test's "testFailed"; else the page's route
    };
    using HwSteps = std::function<void(Flow& flow, const std::shared_ptr<HwRun>& run)>;

    static constexpr int scanEndMs = 700;

    // Seams for tests and the screenshots: where the build number, the queue window, the pole
    // finder, the printing, the save dialog, the log file's writes and the clock come from.
    using BuildSource = std::function<std::optional<QString>()>;
    static void setBuildSource(BuildSource source);
    using QueueOpener = std::function<QFuture<void>(const QString& printer)>;
    static void setQueueOpener(QueueOpener opener);
    using Finder = std::function<QFuture<bool>(QWidget* from)>;
    void setFinder(Finder finder) { _finder = std::move(finder); }
    void setPrintService(std::shared_ptr<PrintService> service) { _printService = std::move(service); }
    void setSaveDialogs(std::shared_ptr<TableSaveDialogs> dialogs) { _saveDialogs = std::move(dialogs); }
    void setFiles(FileOps* files) { _files = files; }
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    quv::QuvAppBar* appBar() const { return _bar; }
    QScrollArea* list() const { return _list; }
    QPushButton* checkAllButton() const { return _checkAllButton; }
    QPushButton* copyButton() const { return _copyButton; }
    QPushButton* exportButton() const { return _exportButton; }
    QProgressBar* progress() const { return _progress; }
    QLabel* summaryLabel() const { return _summaryLabel; }
    HwDeviceCard* card(HwDevice device) const;
    QLineEdit* scanBox() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _build();
    void _render();
    // The buttons, the progress bar and the summary line.
    void _renderHead();
    void _renderCard(HwDevice device);
    // The device's card and the summary once the results that came with it are in.
    void _renderSoon(HwDevice device);
    // The result kept, its confirmation dropped when it failed; no watcher, nothing shown.
    void _take(const HwResult& result);
    // The result taken and shown at once.
    void _show(const HwResult& result);
    // Adds the device's test and then its question; the flow ends when the answer is applied.
    void _testSteps(Flow& flow, HwDevice device, const std::shared_ptr<HwRun>& run);
    // Adds the question after a test; `gone` takes away what the test shows, on every road once
    // the question is asked.
    void _askThen(
        Flow& flow, HwDevice device, const std::shared_ptr<HwRun>& run, std::function<void()> gone = {});
    QDateTime _clock() const;

    LockLevel _openedAt;
    bool _started = false;
    std::shared_ptr<HwCheckStream> _stream;
    Finder _finder;
    std::shared_ptr<PrintService> _printService;
    std::shared_ptr<TableSaveDialogs> _saveDialogs;
    FileOps* _files = nullptr;
    std::function<QDateTime()> _now;

    quv::QuvAppBar* _bar = nullptr;
    QScrollArea* _list = nullptr;
    QPushButton* _checkAllButton = nullptr;
    QPushButton* _copyButton = nullptr;
    QPushButton* _exportButton = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _summaryLabel = nullptr;
    std::map<HwDevice, HwDeviceCard*> _cards;
    // Cards whose new result is not shown yet.
    std::set<HwDevice> _stale;

private:
    // The operations.
    void _checkAll();
    void _merge(const HwResult& result);
    // Runs the action that `steps` adds when the device's lock allows it (asking for the admin
    // password once).
    void _guarded(HwDevice device, HwSteps steps);
    void _test(HwDevice device);
    void _applyAnswer(HwDevice device, std::optional<bool> answer);
    void _testFailed(HwDevice device, const std::exception_ptr& error);
    void _scanChanged();
    void _scanEnd(bool enter);
    void _exportLog();
    // The settings section whose lock guards the device's actions; none for the scanner.
    static std::optional<QString> _section(HwDevice device);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The row's state after the confirmed rule: a confirmed reachable or warning shows ok.
    HwState _shown(HwDevice device) const;
    const HwResult& _result(HwDevice device) const { return _results.at(device); }
    // Checks the device again; the future finishes once its result shows.
    QFuture<void> _checkOne(HwDevice device);
    void _findPole();
    void _openQueue(HwDevice device);
    void _copyReport();
    // The question after a test of `device`; empty for a device without a test.
    QString _question(HwDevice device) const;
    QString _summary() const;
    // "1.0 (" build ")", or "1.0" when the build number cannot be read.
    static QString _versionText(const std::optional<QString>& build);
    // The report's two head lines.
    static QString _reportHeader(const L& l, const QString& shopName, const QDateTime& now,
        const QString& platform, const QString& osVersion, const QString& version);
    // This system's name in the report ("windows" on Windows) and its version text.
    static QString _platformName();
    static QString _osVersion();
};

} // namespace tavlo
