/*
 * Runs the device check page: it keeps one result per device in _results and draws every card, the
 * progress bar and the summary from that state. Check streams deliver results, which go to
 * HwWatch, are stored by _take() and then drawn, gathered for a full check or at once for a single
 * one. Tests and the pole search pass through _guarded(), which handles the settings lock and the
 * busy mark; the person's answer then changes the stored result through _applyAnswer(). The
 * scanner has no such check: its result comes from the timing of the text typed into its box.
 */
#include "tavlo/ui/hardware/hardware_check_page.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/app_error.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_check.h"
#include "tavlo/devices/hw_text.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/hw_check_page_texts.h"
#include "tavlo/services/cust_disp_sample_cart.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/print_error.h"
#include "tavlo/services/print_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/win_printers.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/controls/save_diag_log.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/hardware/hw_device_card.h"
#include "tavlo/ui/hardware/hw_test_question.h"
#include "tavlo/ui/hardware/hw_wrap_label.h"
#include "tavlo/ui/hardware/pole_finder_dialog.h"
#include "tavlo/ui/routes/hardware_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace tavlo {

namespace T = HwCheckPageTexts;

namespace {

// The tag of this page's lines in the diagnostics log.
const QString hwTag = QStringLiteral("hw");
// The widest the column of cards gets, in pixels; a wider window only adds space at its sides.
constexpr int hwColumnWidth = 880;
// The LED command set of the pole display.
constexpr int poleLedProtocol = 3;

// One source for all pages, kept in a function-local static so that it exists from its first use.
// An empty function stands for the default, programBuildNumber(), so setting an empty one brings
// the default back.
HardwareCheckPage::BuildSource& buildSlot()
{
    static HardwareCheckPage::BuildSource source;
    return source;
}

// Shared by all pages like buildSlot(); while it is empty, _openQueue() goes to
// WinPrinters::openQueue().
HardwareCheckPage::QueueOpener& queueSlot()
{
    static HardwareCheckPage::QueueOpener opener;
    return opener;
}

// The pole display's test saw its port fail: the test fails with the port's own words.
class PoleTestFailed : public AppError {
public:
    using AppError::AppError;
};

// An exception_ptr cannot be asked for its type, so the unwrapped error is thrown again and sorted
// by the catch clauses. Anything that is not a PrintError, of whatever type, gives false and does
// not leave the function.
bool hwIsPrintError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(ErrorText::unwrap(error));
    } catch (const PrintError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Takes out what an earlier test left, so that repeated tests do not pile up issues or contradict
// each other. The issues found by the check itself stay.
void hwDropTestIssues(HwResult& result)
{
    result.issues.removeIf([](const HwIssue& issue) {
        return issue.code() == QLatin1String("testNotSeen") || issue.code() == QLatin1String("testFailed");
    });
}

// A `glyph` of 0 gives a button without an icon. The icon's colour is fixed here from `kind`,
// since a filled button needs the colour that reads on the accent.
QPushButton* hwPageButton(const QString& key, const QString& kind, char32_t glyph)
{
    auto* button = new QPushButton;
    button->setObjectName(key);
    button->setProperty("quvKind", kind);
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    if (glyph)
        button->setIcon(quv::QuvSymbols::icon(
            glyph, kind == QLatin1String("filled") ? quv::C::onAccent() : ThemeText::primary()));
    return button;
}

} // namespace

// Gives every device of _devices an entry in _results before anything is drawn; the rest of the
// page reads them with at(), which throws for a missing key. The scanner starts as untested
// because no check will ever replace its entry, the others as checking. _build() has to come
// before _render(), which uses the widgets and cards made there.
HardwareCheckPage::HardwareCheckPage(LockLevel level, QWidget* parent)
    : Page(parent)
    , _level(level)
    , _devices(HwCheck::devicesFor())
    , _openedAt(level)
{
    setObjectName(QStringLiteral("hardwareCheckPage"));
    for (const HwDevice device : _devices) {
        if (device == HwDevice::scanner)
            _results.insert_or_assign(
                device, HwResult(device, HwState::untested, {}, { HwIssue(QStringLiteral("scanIdle")) }));
        else
            _results.insert_or_assign(device, HwResult(device, HwState::checking));
    }
    _build();
    _render();
}

// The pending end of a scan is held by ShellTimers, not by a child object of the page, so it is
// cancelled here.
HardwareCheckPage::~HardwareCheckPage()
{
    if (_scanTimer)
        ShellTimers::current().cancel(*_scanTimer);
}

// The returned future is tied to the page object's destruction, not to a button or a result, so
// every way of closing that deletes the page completes it. The lambda shares ownership of the
// promise and keeps it alive until then. Without a navigator above `from` no page is made and the
// future is already finished.
QFuture<void> HardwareCheckPage::open(QWidget* from, LockLevel level)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new HardwareCheckPage(level, nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

void HardwareCheckPage::setBuildSource(BuildSource source)
{
    buildSlot() = std::move(source);
}

void HardwareCheckPage::setQueueOpener(QueueOpener opener)
{
    queueSlot() = std::move(opener);
}

// Makes the widgets once; afterwards only the _render functions change what they show. Any
// language but English is laid out from right to left. The cards are added in the order of
// _devices and also kept in _cards, where _renderCard() expects one for each device.
void HardwareCheckPage::_build()
{
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new quv::QuvAppBar(texts.hwCheck());
    _bar->setObjectName(QStringLiteral("hwAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    outer->addWidget(_bar);

    _list = new QScrollArea;
    _list->setObjectName(QStringLiteral("hwList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setWidgetResizable(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(_list, 1);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("hwListContent"));
    auto* across = new QHBoxLayout(content);
    across->setContentsMargins(16, 12, 16, 24);
    auto* holder = new QWidget;
    holder->setMaximumWidth(hwColumnWidth);
    // The holder takes the width up to its maximum, and the two stretches share only what is left.
    // With 1200 pixels of content, 32 go to the margins and 880 to the column, which leaves about
    // 144 on either side.
    across->addStretch(0);
    across->addWidget(holder, 1);
    across->addStretch(0);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A result that makes a card taller resizes the list's two frames, which paint nothing of
    // their own: only what moved or came into view is painted again, not the whole window.
    content->setAttribute(Qt::WA_StaticContents);
    holder->setAttribute(Qt::WA_StaticContents);
    _list->setWidget(content);

    auto* hint = new HintText(&texts, texts.hwCheckHint());
    hint->setObjectName(QStringLiteral("hwHint"));
    column->addWidget(hint);

    auto* buttons = new QWidget;
    auto* flow = new quv::FlowLayout(buttons, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    _checkAllButton = hwPageButton(QStringLiteral("hwCheckAll"), QStringLiteral("filled"), 0xE5D5); // refresh
    _checkAllButton->setText(T::checkAll.of(texts));
    connect(_checkAllButton, &QPushButton::clicked, this, [this] { _checkAll(); });
    flow->addWidget(_checkAllButton);
    _copyButton = hwPageButton(QStringLiteral("hwCopy"), QStringLiteral("outlined"), 0xE14D); // copy
    _copyButton->setText(T::copyReport.of(texts));
    connect(_copyButton, &QPushButton::clicked, this, [this] { _copyReport(); });
    flow->addWidget(_copyButton);
    _exportButton = hwPageButton(QStringLiteral("hwExport"), QStringLiteral("text"), 0xE2C4); // download
    _exportButton->setText(T::exportLog.of(texts));
    connect(_exportButton, &QPushButton::clicked, this, [this] { _exportLog(); });
    flow->addWidget(_exportButton);
    column->addWidget(buttons);

    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("hwProgress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    // The list does not jump when the bar comes and goes.
    QSizePolicy keep = _progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _progress->setSizePolicy(keep);
    column->addWidget(_progress);

    _summaryLabel = new HwWrapLabel;
    _summaryLabel->setObjectName(QStringLiteral("hwSummary"));
    quv::QuvTextStyle muted = ThemeText::bodySmall();
    muted.colour = ThemeText::outline();
    muted.applyTo(_summaryLabel);
    column->addWidget(_summaryLabel);

    for (const HwDevice device : _devices) {
        auto* card = new HwDeviceCard(device);
        connect(card, &HwDeviceCard::actionPressed, this, [this, device](HwAction action) {
            if (action == HwAction::test)
                _test(device);
            else if (action == HwAction::findPole)
                _findPole();
            else if (action == HwAction::openQueue)
                _openQueue(device);
        });
        // A card without a scan box returns null here, so the scan handlers are connected just
        // where there is a box. textEdited is sent for the user's input but not for setText() or
        // clear(), so emptying the box in _scanEnd() does not start a new scan.
        if (QLineEdit* box = card->scanBox()) {
            connect(box, &QLineEdit::textEdited, this, [this] { _scanChanged(); });
            connect(box, &QLineEdit::returnPressed, this, [this] { _scanEnd(true); });
        }
        _cards.emplace(device, card);
        column->addWidget(card);
    }
    column->addStretch(1);
}

// Null for a device that is not among the page's devices; scanBox() passes that on, and the scan
// methods return early on it.
HwDeviceCard* HardwareCheckPage::card(HwDevice device) const
{
    const auto it = _cards.find(device);
    return it == _cards.end() ? nullptr : it->second;
}

QLineEdit* HardwareCheckPage::scanBox() const
{
    HwDeviceCard* scanner = card(HwDevice::scanner);
    return scanner ? scanner->scanBox() : nullptr;
}

void HardwareCheckPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Qt sends a show event each time the page becomes visible again; only the first one starts
    // the checks.
    if (_started)
        return;
    _started = true;
    // After the first frame: the rows paint before the checks are started.
    QTimer::singleShot(0, this, [this] { _checkAll(); });
}

// A confirmation lifts only reachable and warn. A device being checked again still shows as
// checking, and a failure still shows as a failure, even while its confirmation is kept.
HwState HardwareCheckPage::_shown(HwDevice device) const
{
    const HwResult& result = _results.at(device);
    if (_confirmed.count(device) && (result.state == HwState::reachable || result.state == HwState::warn))
        return HwState::ok;
    return result.state;
}

// Counts by the shown state, so a confirmed warning counts as working. For example, a reachable
// printer, a confirmed pole display in warn, a failed drawer and an untested scanner give 2
// working, 1 failing and 0 warnings. Untested and checking devices are in none of the three
// numbers.
QString HardwareCheckPage::_summary() const
{
    int working = 0;
    int failing = 0;
    int warnings = 0;
    for (const HwDevice device : _devices) {
        const HwState shown = _shown(device);
        if (shown == HwState::ok || shown == HwState::reachable)
            ++working;
        if (_results.at(device).state == HwState::fail)
            ++failing;
        if (shown == HwState::warn)
            ++warnings;
    }
    return T::summary.of(
        l(), { QString::number(working), QString::number(failing), QString::number(warnings) });
}

void HardwareCheckPage::_render()
{
    // Everything is drawn now, so nothing is left to catch up on: a pass already queued by
    // _renderSoon() finds the set empty and returns.
    _stale.clear();
    _renderHead();
    for (const HwDevice device : _devices)
        _renderCard(device);
}

void HardwareCheckPage::_renderHead()
{
    _checkAllButton->setEnabled(!_running);
    _progress->setVisible(_running);
    _summaryLabel->setText(_summary());
}

void HardwareCheckPage::_renderCard(HwDevice device)
{
    _cards.at(device)->render(
        l(), _results.at(device), _shown(device), _confirmed.count(device) > 0, _busy.count(device) > 0);
}

void HardwareCheckPage::_renderSoon(HwDevice device)
{
    // A set that is not empty means a pass is already on its way, so this device just joins it. If
    // three results arrive before the timer fires, the first starts it and the other two only add
    // their cards.
    const bool queued = !_stale.empty();
    _stale.insert(device);
    if (queued)
        return;
    // Results that come in the same turn of the event loop are shown together: one pass over
    // their cards and one relayout of the list, not one each. A zero timer, so that it runs in
    // the turn that brought them: a later one gathers more cards into one longer pause.
    QTimer::singleShot(0, this, [this] {
        if (_stale.empty())
            return;
        // The set is emptied before drawing, so that a result arriving from here on queues a pass
        // of its own.
        const std::set<HwDevice> stale = std::move(_stale);
        _stale.clear();
        _renderHead();
        for (const HwDevice device : stale)
            _renderCard(device);
    });
}

// Starts one check of all devices but the scanner; a second call while it runs does nothing.
// _running is set before _render(), which disables the button and shows the progress bar, and it
// is cleared only by the stream's finished signal.
void HardwareCheckPage::_checkAll()
{
    if (_running)
        return;
    _running = true;
    std::vector<HwDevice> checked;
    for (const HwDevice device : _devices) {
        if (device == HwDevice::scanner)
            continue;
        checked.push_back(device);
        // The old setting is carried over, so the card can go on showing what is set up while its
        // check runs. Confirmations are left alone here: _take() drops one only when the new
        // result is a failure.
        _results.insert_or_assign(device, HwResult(device, HwState::checking, _results.at(device).setting));
    }
    _render();
    Diag::log(hwTag, QStringLiteral("check all (") + _platformName() + QLatin1Char(')'));
    // The signals are connected after the checks were started, so this counts on no result being
    // sent before HwCheck::all() returns.
    _stream = HwCheck::all(settings(), checked);
    // The page is the context: once it is gone the remaining results are not taken.
    connect(_stream.get(), &HwCheckStream::result, this, [this](const HwResult& result) { _merge(result); });
    connect(_stream.get(), &HwCheckStream::finished, this, [this] {
        _running = false;
        _stream.reset();
        _render();
    });
}

// Once a failure has removed the confirmation, a later reachable result shows as reachable again
// and not as ok, until the person confirms another test.
void HardwareCheckPage::_take(const HwResult& result)
{
    if (result.state == HwState::fail)
        _confirmed.erase(result.device);
    _results.insert_or_assign(result.device, result);
}

void HardwareCheckPage::_show(const HwResult& result)
{
    _take(result);
    _render();
}

// The path of a result from a full check. The watcher and _results have it at once, while the card
// waits for the gathered pass of _renderSoon().
void HardwareCheckPage::_merge(const HwResult& result)
{
    HwWatch::instance().seen(result);
    _take(result);
    _renderSoon(result.device);
}

// Used after a pole search and when the customer display does not open. It does not touch
// _running, so "Check all" stays enabled and the progress bar is left as it is.
QFuture<void> HardwareCheckPage::_checkOne(HwDevice device)
{
    _results.insert_or_assign(device, HwResult(device, HwState::checking, _results.at(device).setting));
    _render();
    // A check that ends with an error comes as a failed result with the issue "testFailed".
    const std::shared_ptr<HwCheckStream> stream = HwCheck::all(settings(), { device });
    auto shown = std::make_shared<QPromise<void>>();
    shown->start();
    // The stream is the context, not the page: a result that comes after the close still reaches
    // the watcher. The checks hold the stream until they are done.
    QPointer<HardwareCheckPage> self(this);
    connect(stream.get(), &HwCheckStream::result, stream.get(), [self, shown](const HwResult& result) {
        HwWatch::instance().seen(result);
        if (!self)
            return;
        self->_show(result);
        // Finished only after the card is drawn, so a step that waits for this future, such as the
        // one in _findPole(), finds the new result already in _results.
        shown->finish();
    });
    return shown->future();
}

std::optional<QString> HardwareCheckPage::_section(HwDevice device)
{
    switch (device) {
    case HwDevice::receiptPrinter:
    case HwDevice::a4Printer:
        return QStringLiteral("winPrinters");
    case HwDevice::custDisplay:
        return QStringLiteral("custDisplay");
    case HwDevice::pole:
        return QStringLiteral("poleDisplay");
    case HwDevice::scale:
        return QStringLiteral("scale");
    case HwDevice::drawer:
        return QStringLiteral("cashDrawer");
    case HwDevice::backupFolder:
        return QStringLiteral("backupFolder");
    default:
        return std::nullopt;
    }
}

// Builds one flow in a fixed order: the password if needed, the taking of the device, the action's
// steps, then the release. `run` is shared by all these parts, so the failure handler and the
// release can tell how far the action got.
void HardwareCheckPage::_guarded(HwDevice device, HwSteps steps)
{
    if (_busy.count(device))
        return;
    const std::optional<QString> section = _section(device);
    auto run = std::make_shared<HwRun>();
    // A test's failure is the row's "testFailed", logged there; it needs no snack too.
    Flow flow(this, [this, device, run](std::exception_ptr error) {
        if (run->testing)
            _testFailed(device, error);
        else
            failed(error);
    });
    // _level rises to admin after the first accepted password, so later actions on any device skip
    // the question. The step after ask() does not look at an answer: it relies on ask() letting
    // the flow go on only after a yes.
    if (section && _level != LockLevel::admin && SettingsLock::locked(settings(), *section)) {
        flow.ask([this] { return SettingsLock::askAdmin(this); }).then([this] { _level = LockLevel::admin; });
    }
    // The busy mark is looked at again because the password question takes time, and another
    // action may have taken the device meanwhile. The device is marked only here, so a refused
    // password never leaves it busy.
    flow.onlyIf([this, device, run] {
        if (_busy.count(device))
            return false;
        _busy.insert(device);
        _render();
        run->taken = true;
        run->testing = true;
        return true;
    });
    steps(flow, run);
    flow.finally([this, device, run] {
            // Only the run that took the device may free it. Without this test, a run stopped at
            // the password or at the second busy check would clear the mark of another action
            // still at work.
            if (!run->taken)
                return;
            _busy.erase(device);
            _render();
        })
        .start();
}

// An empty question means the device has no test, so nothing is asked and the device is not marked
// busy.
void HardwareCheckPage::_test(HwDevice device)
{
    if (_question(device).isEmpty())
        return;
    _guarded(device,
        [this, device](Flow& flow, const std::shared_ptr<HwRun>& run) { _testSteps(flow, device, run); });
}

QString HardwareCheckPage::_question(HwDevice device) const
{
    const L& texts = l();
    switch (device) {
    case HwDevice::receiptPrinter:
    case HwDevice::a4Printer:
        return T::printed.of(texts);
    case HwDevice::custDisplay:
        return T::sampleCart.of(texts);
    case HwDevice::pole:
        return settings().poleProtocol() == poleLedProtocol ? T::poleLed.of(texts) : T::poleText.of(texts);
    case HwDevice::drawer:
        return T::drawerOpened.of(texts);
    default:
        return {};
    }
}

// Adds steps for the same devices that have a text in _question(); the two switches must be kept
// in step. A device with steps but no question would be stopped in _test() and never reach them.
void HardwareCheckPage::_testSteps(Flow& flow, HwDevice device, const std::shared_ptr<HwRun>& run)
{
    switch (device) {
    case HwDevice::receiptPrinter:
    case HwDevice::a4Printer:
        flow.then([this, device] {
            Settings& s = settings();
            // A print service set from outside wins; otherwise one is made for this test, with
            // dialogs that belong to this page.
            std::shared_ptr<PrintService> printer = _printService;
            if (!printer)
                printer
                    = std::make_shared<SystemPrintService>(std::make_shared<WidgetPrintDialogs>(control()));
            const PdfService pdf(s, printer);
            return device == HwDevice::receiptPrinter ? pdf.testRoll(s.shopName()) : pdf.testA4(s.shopName());
        });
        _askThen(flow, device, run);
        break;
    case HwDevice::custDisplay:
        flow.then([this] { return CustDisplay::instance().show(&settings()); }).then([this](bool open) {
            if (!open) {
                // The check says why the window did not open.
                _checkOne(HwDevice::custDisplay);
                // Ends the flow early but not as a failure: the question is not asked, and the
                // release in _guarded() still runs. The re-check started above is not waited for.
                throw Flow::Finish();
            }
            CustDisplay::instance().post(custDispSampleCart(l(), settings().currency()));
        });
        _askThen(flow, HwDevice::custDisplay, run, [] { CustDisplay::instance().clear(); });
        break;
    case HwDevice::pole:
        // The error is read only after flushed() has completed, because a write to the port can
        // fail after test() has returned. The thrown PoleTestFailed skips the question and goes to
        // _testFailed().
        flow.then([this] {
                PoleDisplay& pole = PoleDisplay::instance();
                pole.bind(&settings());
                return pole.test();
            })
            .then([] { return PoleDisplay::instance().flushed(); })
            .then([] {
                const QString error = PoleDisplay::instance().lastError();
                if (!error.isEmpty())
                    throw PoleTestFailed(error);
            });
        _askThen(flow, HwDevice::pole, run);
        break;
    case HwDevice::drawer:
        flow.then([this] { return CashDrawer::kick(settings()); });
        _askThen(flow, HwDevice::drawer, run);
        break;
    default:
        break;
    }
}

// `showing` is shared by the steps and makes away() act at most once: the answer step and the
// final step both call it, and the first call clears the flag. It covers a question that fails as
// well, where only the final step runs.
void HardwareCheckPage::_askThen(
    Flow& flow, HwDevice device, const std::shared_ptr<HwRun>& run, std::function<void()> gone)
{
    auto showing = std::make_shared<bool>(false);
    const auto away = [gone, showing] {
        if (*showing && gone) {
            *showing = false;
            gone();
        }
    };
    flow.then([this, device, run, gone, showing] {
            // The question's own failure is not the device's: it takes the page's route.
            run->testing = false;
            *showing = true;
            return askTestSeen(control(), _question(device), gone);
        })
        .then([this, device, away](std::optional<bool> answer) {
            // What the test shows goes before the answer counts.
            away();
            _applyAnswer(device, answer);
        })
        .finally(away);
}

// No answer leaves the result as it was. A yes on a reachable device keeps the stored state and
// shows ok through _confirmed, while a yes on a failed one changes the stored state to ok, since
// _shown() does not lift a failure. A no makes the device fail whatever its check had found. The
// watcher gets the changed result before the page is drawn.
void HardwareCheckPage::_applyAnswer(HwDevice device, std::optional<bool> answer)
{
    if (!answer)
        return;
    HwResult& result = _results.at(device);
    hwDropTestIssues(result);
    const QString name = hwDeviceName(device);
    if (*answer) {
        _confirmed.insert(device);
        if (result.state == HwState::fail)
            result.state = HwState::ok;
        Diag::log(hwTag, name + QStringLiteral(": test seen"));
    } else {
        _confirmed.erase(device);
        result.state = HwState::fail;
        result.issues.append(HwIssue(QStringLiteral("testNotSeen")));
        Diag::log(hwTag, name + QStringLiteral(": test NOT seen"));
    }
    HwWatch::instance().seen(result);
    _render();
}

// The issues and the setting from the last check stay on the card, and the test's own failure is
// added to them. A print error is put into the page's language for the card; the log line takes
// the plain message in both cases.
void HardwareCheckPage::_testFailed(HwDevice device, const std::exception_ptr& error)
{
    _confirmed.erase(device);
    HwResult& result = _results.at(device);
    result.state = HwState::fail;
    hwDropTestIssues(result);
    const QString detail = hwIsPrintError(error) ? ErrorText::explain(l(), error) : errorMessage(error);
    result.issues.append(HwIssue(QStringLiteral("testFailed"), { { QStringLiteral("detail"), detail } }));
    Diag::log(hwTag, hwDeviceName(device) + QStringLiteral(": test failed: ") + errorMessage(error));
    HwWatch::instance().seen(result);
    _render();
}

void HardwareCheckPage::_findPole()
{
    _guarded(HwDevice::pole, [this](Flow& flow, const std::shared_ptr<HwRun>&) {
        auto found = std::make_shared<bool>(false);
        flow.then([this] { return _finder ? _finder(this) : PoleFinderDialog::open(this); })
            .then([this, found](bool answer) {
                *found = answer;
                // The re-check also runs when the search found nothing. It has to come before the
                // answer is applied: a failed re-check drops the confirmation, and _applyAnswer()
                // then sets it again and turns the stored failure into ok.
                return _checkOne(HwDevice::pole);
            })
            .then([this, found] {
                // A display found and saved is the person's yes: it counts after the re-check,
                // whatever that finds.
                if (*found)
                    _applyAnswer(HwDevice::pole, true);
            });
    });
}

// The printer's URL is preferred and its name is used when no URL is set. With neither, or for a
// device that is not a printer, nothing happens.
void HardwareCheckPage::_openQueue(HwDevice device)
{
    const Settings& s = settings();
    QString printer;
    if (device == HwDevice::receiptPrinter)
        printer = !s.receiptPrinterUrl().isEmpty() ? s.receiptPrinterUrl() : s.receiptPrinterName();
    else if (device == HwDevice::a4Printer)
        printer = !s.a4PrinterUrl().isEmpty() ? s.a4PrinterUrl() : s.a4PrinterName();
    if (printer.isEmpty())
        return;
    flow()
        .then([printer] { return queueSlot() ? queueSlot()(printer) : WinPrinters::openQueue(printer); })
        .start();
}

QDateTime HardwareCheckPage::_clock() const
{
    return _now ? _now() : QDateTime::currentDateTime();
}

// Notes when the first and the latest character came and pushes the end of the scan back by
// scanEndMs. A box with at most one character starts the measurement anew, so time spent before
// the text was deleted does not count.
void HardwareCheckPage::_scanChanged()
{
    QLineEdit* box = scanBox();
    if (!box)
        return;
    const QDateTime now = _clock();
    if (box->text().size() <= 1 || !_scanFirst)
        _scanFirst = now;
    _scanLast = now;
    ShellTimers& timers = ShellTimers::current();
    if (_scanTimer)
        timers.cancel(*_scanTimer);
    _scanTimer = timers.start(scanEndMs, this, [this] {
        // The timer has fired, so its id is dropped first; otherwise _scanEnd() would try to
        // cancel it.
        _scanTimer.reset();
        _scanEnd(false);
    });
}

// Reached by Enter or, without it, 700 ms after the last change. Cancelling the timer keeps a scan
// closed by Enter from being ended a second time. A box with only blanks yields no result and is
// left as it is.
void HardwareCheckPage::_scanEnd(bool enter)
{
    if (_scanTimer) {
        ShellTimers::current().cancel(*_scanTimer);
        _scanTimer.reset();
    }
    QLineEdit* box = scanBox();
    if (!box)
        return;
    const QString text = box->text();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Measured up to the last character and not to now, so neither the wait nor Enter makes a scan
    // look slower. Characters from 0 to 60 ms give 60, whether the scan ended by Enter or by the
    // timer. A code pasted whole into an empty box gives 0, as both times are the same.
    const qint64 ms = _scanFirst && _scanLast ? _scanFirst->msecsTo(*_scanLast) : 0;
    const HwResult result = HwCheck::scan(text, enter, ms);
    Diag::log(hwTag,
        QStringLiteral("scanner: \"") + trimmed + QStringLiteral("\" ") + QString::number(trimmed.size())
            + QStringLiteral(" chars in ") + QString::number(ms) + QStringLiteral(" ms, enter ")
            + (enter ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" -> ")
            + hwStateName(result.state));
    _results.insert_or_assign(HwDevice::scanner, result);
    // The box and both times are reset together, and the focus is put back at the end, so the next
    // code can be scanned at once and is measured from its own first character.
    box->clear();
    _scanFirst.reset();
    _scanLast.reset();
    _render();
    box->setFocus(Qt::OtherFocusReason);
}

// Blanks around the number are dropped: " 57 " gives "1.0 (57)", and a text of blanks only counts
// as no number.
QString HardwareCheckPage::_versionText(const std::optional<QString>& build)
{
    const QString number = build ? build->trimmed() : QString();
    if (number.isEmpty())
        return QStringLiteral("1.0");
    return QStringLiteral("1.0 (") + number + QLatin1Char(')');
}

// A blank shop name is left out together with its separator. With shop "Corner", platform
// "windows", system "Windows 11" and version "1.0 (57)", the second line is "Corner · windows
// Windows 11 · 1.0 (57)"; without a shop it starts at "windows".
QString HardwareCheckPage::_reportHeader(const L& l, const QString& shopName, const QDateTime& now,
    const QString& platform, const QString& osVersion, const QString& version)
{
    const QString shop = shopName.trimmed();
    return QStringLiteral("QUV Tavlo · ") + l.hwCheck() + QStringLiteral(" · ") + Fmt::dateTime(now)
        + QLatin1Char('\n') + (shop.isEmpty() ? QString() : shop + QStringLiteral(" · ")) + platform
        + QLatin1Char(' ') + osVersion + QStringLiteral(" · ") + version;
}

QString HardwareCheckPage::_platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

QString HardwareCheckPage::_osVersion()
{
    return QSysInfo::prettyProductName();
}

// A build number that cannot be read must not cost the person the report, so any exception from
// its source only shortens the version text. The rows follow the order of the cards on the page,
// and the confirmations go in separately, because _results holds the unconfirmed states.
void HardwareCheckPage::_copyReport()
{
    std::optional<QString> build;
    try {
        build = buildSlot() ? buildSlot()() : std::optional<QString>(programBuildNumber());
    } catch (...) {
        build.reset();
    }
    const L& texts = l();
    const QString header = _reportHeader(texts, settings().shopName(), QDateTime::currentDateTime(),
        _platformName(), _osVersion(), _versionText(build));
    QList<HwResult> rows;
    for (const HwDevice device : _devices)
        rows.append(_results.at(device));
    const QString report = HwText::report(texts, rows, _confirmed, header);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(report);
    Diag::log(hwTag, QStringLiteral("report copied:\n") + report);
    ContextX::snack(this, T::reportCopied.of(texts));
}

// The step captures `dialogs` by shared pointer, which keeps dialogs made just for this call alive
// after the function has returned.
void HardwareCheckPage::_exportLog()
{
    std::shared_ptr<TableSaveDialogs> dialogs = _saveDialogs;
    if (!dialogs)
        dialogs = std::make_shared<WidgetTableSaveDialogs>(control());
    // A failed write goes to the page's snack bar.
    flow()
        .then([this, dialogs] {
            return saveDiagLog(this, dialogs, T::saveLogTitle.of(l()), T::logSaved.of(l()), _files);
        })
        .start();
}

} // namespace tavlo
