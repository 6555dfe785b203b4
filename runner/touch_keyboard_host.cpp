/*
 * Brings an on-screen keyboard up or down for calls from a channel, and reports how much of the
 * view's bottom it covers. A show or hide call records the wanted state in _request and then runs
 * timed steps, which check whether the keyboard is visible before they toggle, because a toggle
 * flips whatever state it finds. If the touch keyboard doesn't appear, the fallback is started and
 * remains the method for later shows. Pane notices, window changes and the measure timer meet in
 * updateInset(), which sends a value only when it differs from the last one.
 */
#include "runner/touch_keyboard_host.h"

#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace tavlo::runner {

namespace {

// The values _method takes, and what state() reports, whichever backend is in use. The backend's
// own names serve the log texts and the keyboard title.
const QString methodTouch = QStringLiteral("tabtip");
const QString methodFallback = QStringLiteral("osk");

// No keyboard at all: every step fails at once, so the steps run to their end.
class NoKeyboard : public TouchKeyboardBackend {
public:
    Names names() const override
    {
        return { QStringLiteral("keyboard"), QStringLiteral("keyboard"), QStringLiteral("fallback"),
            QStringLiteral("fallback keyboard"), QString(), QString() };
    }
    void setEvents(Events*) override { }
    bool hasPane() const override { return false; }
    std::optional<QRect> paneRect() override { return std::nullopt; }
    std::optional<QRect> touchKeyboardWindow() override { return std::nullopt; }
    Result toggleTouchKeyboard() override { return failed; }
    QString touchKeyboardPath() override { return {}; }
    bool programPresent(const QString&) override { return false; }
    bool startProgram(const QString&) override { return false; }
    bool fallbackExists() override { return false; }
    std::optional<QRect> fallbackWindow() override { return std::nullopt; }
    bool startFallback() override { return false; }
    void closeFallback() override { }
};

// One single-shot timer per id, children of the main window.
class WindowTimers : public TouchKeyboardHost::Timers {
public:
    explicit WindowTimers(QObject* owner)
        : _owner(owner)
    {
    }
    ~WindowTimers() override
    {
        for (QTimer* timer : std::as_const(_timers))
            delete timer;
    }
    void setFired(Fired fired) override { _fired = std::move(fired); }
    void start(int id, int ms) override
    {
        // The reference points into the hash, so a new timer is stored by assigning to it. Each id
        // gets its timer once; starting it again while it runs begins the wait anew.
        QTimer*& timer = _timers[id];
        if (!timer) {
            timer = new QTimer(_owner);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, [this, id] {
                if (_fired)
                    _fired(id);
            });
        }
        timer->start(ms);
    }
    void stop(int id) override
    {
        // value() gives null for an id that was never started, so stopping it is harmless.
        if (QTimer* timer = _timers.value(id))
            timer->stop();
    }

private:
    QObject* _owner;
    Fired _fired;
    QHash<int, QTimer*> _timers;
};

} // namespace

// _names is read through _backend, so the class must declare _backend before _names: members are
// initialised in declaration order, not in the order of this list.
TouchKeyboardHost::TouchKeyboardHost(QWidget* window, std::shared_ptr<TouchKeyboardHostChannel> channel,
    std::unique_ptr<TouchKeyboardBackend> backend, std::unique_ptr<Timers> timers)
    : _window(window)
    , _channel(std::move(channel))
    , _backend(backend ? std::move(backend) : std::make_unique<NoKeyboard>())
    , _timers(timers ? std::move(timers) : std::make_unique<WindowTimers>(window))
    , _names(_backend->names())
{
    _timers->setFired([this](int id) { timerFired(id); });
    if (_channel)
        _channel->serve([this](const QString& method) { return handleCall(method); });
    _backend->setEvents(this);
    // The window's moves and size changes reach the host before the window itself.
    if (_window)
        _window->installEventFilter(this);
}

TouchKeyboardHost::~TouchKeyboardHost()
{
    // Set first, so that pane notices arriving during teardown return at once. Timers and channel
    // calls are then cut off before the fallback is closed, so no step can start a keyboard again.
    _released = true;
    _timers->stop(showStepTimer);
    _timers->stop(measureTimer);
    _timers->stop(hideStepTimer);
    _timers->setFired({});
    if (_channel)
        _channel->stopServing();
    // A notice that arrives from now on finds nobody.
    _backend->setEvents(nullptr);
    if (_window)
        _window->removeEventFilter(this);
    if (_fallbackStarted) {
        if (_backend->fallbackExists())
            _backend->closeFallback();
        _fallbackStarted = false;
        // The application is still there: it hears that nothing covers the view any more.
        updateInset();
    }
}

// An empty map means the request was accepted, not that the keyboard is up: the steps go on after
// the reply. An unknown method gives no value.
std::optional<QVariantMap> TouchKeyboardHost::handleCall(const QString& method)
{
    if (method == QLatin1String("show")) {
        show();
        return QVariantMap();
    }
    if (method == QLatin1String("hide")) {
        hide();
        return QVariantMap();
    }
    if (method == QLatin1String("state"))
        return state();
    return std::nullopt;
}

void TouchKeyboardHost::show()
{
    _request = Request::show;
    // A pending hide step would otherwise toggle down the keyboard that is now wanted.
    _timers->stop(hideStepTimer);
    // Once the fallback has been chosen, nothing below resets _method, so later shows go straight
    // to it and skip the touch keyboard's steps.
    if (_method == methodFallback) {
        if (!startFallback())
            log(_names.fallback + QStringLiteral(": could not start ") + _names.fallbackProgram);
        return;
    }
    if (touchKeyboardVisible())
        return;
    _method = methodTouch;
    _step = 0;
    runShowStep();
}

// Each run first checks whether the keyboard has appeared and otherwise acts on _step. A usual
// full course is: toggle at 0, start the program at 1, wait through 10, 11 and 12, toggle again at
// 13, wait through 14 and 15, and fall back at 16. There is one stepMs between runs, so the
// program gets four waits before the second toggle, and that toggle gets three before the
// fallback.
void TouchKeyboardHost::runShowStep()
{
    _timers->stop(showStepTimer);
    if (_request != Request::show)
        return;
    if (touchKeyboardVisible()) {
        _toggledUp = false;
        log(_names.touch + QStringLiteral(": shown (step %1)").arg(_step));
        return;
    }
    switch (_step) {
    case 0: {
        const TouchKeyboardBackend::Result result = _backend->toggleTouchKeyboard();
        _step = 1;
        if (result >= 0) {
            // Remembers a toggle whose effect hasn't been seen yet. If a hide comes meanwhile,
            // runHideStep() uses it to watch for a keyboard that appears late.
            _toggledUp = true;
            _timers->start(showStepTimer, stepMs);
            return;
        }
        log(_names.touch + QStringLiteral(": toggle ") + code(result) + QStringLiteral(", starting ")
            + _names.touchProgram);
        // _step is already 1 here, so a refused toggle leads to the program start in the same run,
        // without a wait.
        [[fallthrough]];
    }
    case 1: {
        const QString path = _backend->touchKeyboardPath();
        if (!path.isEmpty() && _backend->programPresent(path) && _backend->startProgram(path)) {
            _step = 10;
            _timers->start(showStepTimer, stepMs);
            return;
        }
        log(_names.touch + QStringLiteral(": ") + _names.touchProgram
            + QStringLiteral(" missing or refused to start"));
        _step = 99;
        fallBack();
        return;
    }
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
        ++_step;
        _timers->start(showStepTimer, stepMs);
        return;
    case 13: {
        const TouchKeyboardBackend::Result result = _backend->toggleTouchKeyboard();
        if (result < 0)
            log(_names.touch + QStringLiteral(": toggle after start ") + code(result));
        else
            _toggledUp = true;
        // A refused toggle doesn't end the course: the started program may still show the keyboard
        // by itself during the remaining waits.
        _step = 14;
        _timers->start(showStepTimer, stepMs);
        return;
    }
    default:
        fallBack();
        return;
    }
}

void TouchKeyboardHost::fallBack()
{
    log(_names.touch + QStringLiteral(": not shown after %1 steps, using ").arg(_step) + _names.fallback);
    _method = methodFallback;
    if (!startFallback())
        log(_names.fallback + QStringLiteral(": could not start ") + _names.fallbackProgram);
}

// Returns true if a fallback is there or was started, not that it is already visible. Its place is
// measured later by the timer, since a window needs time to appear.
bool TouchKeyboardHost::startFallback()
{
    // One the user opened is used as it is, and stays the user's.
    if (_backend->fallbackExists()) {
        _timers->start(measureTimer, measureFoundMs);
        return true;
    }
    if (!_backend->startFallback())
        return false;
    // Marks the fallback as ours: only then do hide() and the destructor close it.
    _fallbackStarted = true;
    _timers->start(measureTimer, measureStartedMs);
    return true;
}

// Closes the fallback only if this host started it, then takes the touch keyboard down in steps.
// The counters restart, so each hide call has its full number of toggles and waits.
void TouchKeyboardHost::hide()
{
    _request = Request::hide;
    _timers->stop(showStepTimer);
    _timers->stop(hideStepTimer);
    if (_fallbackStarted) {
        if (_backend->fallbackExists())
            _backend->closeFallback();
        _fallbackStarted = false;
        updateInset();
    }
    _hideToggles = 0;
    _hideWaits = 0;
    runHideStep();
}

// Toggles only while the keyboard is seen up, as a toggle on a hidden one would raise it. The next
// run checks the result, and after hideToggles attempts it logs and gives up instead of flipping
// for ever.
void TouchKeyboardHost::runHideStep()
{
    _timers->stop(hideStepTimer);
    if (_request != Request::hide)
        return;
    if (touchKeyboardVisible()) {
        if (_hideToggles < hideToggles) {
            const TouchKeyboardBackend::Result result = _backend->toggleTouchKeyboard();
            ++_hideToggles;
            log(_names.touch + QStringLiteral(": hide toggle %1 ").arg(_hideToggles) + code(result));
            _timers->start(hideStepTimer, stepMs);
        } else {
            log(_names.touch + QStringLiteral(": still up after %1 toggles").arg(_hideToggles));
        }
        return;
    }
    if (_hideToggles > 0) {
        _toggledUp = false;
        log(_names.touch + QStringLiteral(": hidden after %1 toggle(s)").arg(_hideToggles));
    } else if (_toggledUp && _hideWaits < hideToggles) {
        // A show toggle may still be on its way (a keyboard that draws itself some time after it
        // was asked): it is watched for a few steps and taken down when it comes.
        ++_hideWaits;
        _timers->start(hideStepTimer, stepMs);
    } else {
        // The late toggle is no longer expected. With the flag cleared, a pane that shows up from
        // now on is left alone by paneShowing(), as someone else may have opened it.
        _toggledUp = false;
    }
    updateInset();
}

QVariantMap TouchKeyboardHost::state()
{
    const bool fallback = _backend->fallbackExists();
    // This covers a fallback the user opened too, so visible can be true while the inset is 0.
    const bool visible = _backend->paneRect().has_value() || touchKeyboardVisible() || fallback;
    const QString path = _backend->touchKeyboardPath();
    return {
        { QStringLiteral("visible"), visible },
        { QStringLiteral("method"), _method },
        { QStringLiteral("paneApi"), _backend->hasPane() },
        { QStringLiteral("tabtip"), !path.isEmpty() && _backend->programPresent(path) },
        { QStringLiteral("osk"), fallback },
        { QStringLiteral("inset"), _lastInset < 0 ? 0.0 : _lastInset },
        { QStringLiteral("keyboard"), _method == methodFallback ? _names.fallbackTitle : _names.touchTitle },
    };
}

// With a pane its answer alone decides, even when it is no; the window lookup serves only backends
// without one.
bool TouchKeyboardHost::touchKeyboardVisible()
{
    if (_backend->hasPane())
        return _backend->paneRect().has_value();
    return _backend->touchKeyboardWindow().has_value();
}

// The handlers stop their own timer before anything else, so even a Timers implementation that
// repeats would fire once per start. The result tells whether the id was known.
bool TouchKeyboardHost::timerFired(int id)
{
    switch (id) {
    case showStepTimer:
        runShowStep();
        return true;
    case measureTimer:
        _timers->stop(measureTimer);
        updateInset();
        return true;
    case hideStepTimer:
        runHideStep();
        return true;
    default:
        return false;
    }
}

void TouchKeyboardHost::windowChanged()
{
    // Skips the work during moves and resizes when nothing covers the view. The last test also
    // catches a touch keyboard found by its window, for which no pane notice sets _paneShowing.
    if (_paneShowing || _fallbackStarted || _lastInset > 0)
        updateInset();
}

bool TouchKeyboardHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        windowChanged();
    // The base class returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void TouchKeyboardHost::paneShowing(const QRect& rect)
{
    if (_released)
        return;
    _paneShowing = true;
    _paneRect = rect;
    // The wanted keyboard has arrived, so the remaining show steps are dropped; another toggle
    // would take it down again.
    if (_request == Request::show) {
        _toggledUp = false;
        _timers->stop(showStepTimer);
    }
    updateInset();
    // Up after it was asked down: our own toggle arrived late.
    if (_request == Request::hide && _toggledUp)
        runHideStep();
}

void TouchKeyboardHost::paneHiding()
{
    if (_released)
        return;
    _paneShowing = false;
    _paneRect = QRect();
    updateInset();
}

void TouchKeyboardHost::fallbackPlaced()
{
    if (!_released && _fallbackStarted)
        updateInset();
}

// Measures the central widget of a main window, so menus and bars around it don't count as view,
// and otherwise the window itself. With a ratio of 1.5, a view at (100, 80) of 800 by 600 becomes
// (150, 120) of 1200 by 900.
std::optional<QRect> TouchKeyboardHost::viewRect() const
{
    if (!_window)
        return std::nullopt;
    const QWidget* view = _window;
    if (const auto* main = qobject_cast<const QMainWindow*>(_window.data()); main && main->centralWidget())
        view = main->centralWidget();
    const qreal ratio = view->devicePixelRatioF();
    const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
    // Physical pixels, as the keyboard's rectangle is.
    return QRect(int(std::lround(topLeft.x() * ratio)), int(std::lround(topLeft.y() * ratio)),
        int(std::lround(view->width() * ratio)), int(std::lround(view->height() * ratio)));
}

// Gives the height from the keyboard's top to the view's bottom, in physical pixels, or 0 if they
// don't overlap sideways. For a view at (0, 0) of 1200 by 900 the third is at 300: a keyboard with
// its top at 600 gives 300, while a top at exactly 300, or at 900 and below, gives 0.
double TouchKeyboardHost::insetFor(const QRect& view, const std::optional<QRect>& keyboard)
{
    if (!keyboard || view.isNull())
        return 0.0;
    // Edges as the system gives them: right and bottom lie just outside.
    const int viewLeft = view.left();
    // QRect's own right() and bottom() lie one pixel further in, so the edges are built from
    // position and size.
    const int viewTop = view.top();
    const int viewRight = view.left() + view.width();
    const int viewBottom = view.top() + view.height();
    const int left = keyboard->left();
    const int top = keyboard->top();
    const int right = keyboard->left() + keyboard->width();
    if (!(left < viewRight && viewLeft < right))
        return 0.0;
    // A floating or very tall keyboard reaches into the upper third: it covers no strip.
    const int third = viewTop + (viewBottom - viewTop) / 3;
    if (!(third < top && top < viewBottom))
        return 0.0;
    return double(viewBottom - top);
}

void TouchKeyboardHost::updateInset()
{
    // The pane's last notice comes first, then the window lookup for a backend without a pane, and
    // last the fallback, if this host started it. With no keyboard or no view the inset is 0,
    // which is how the application learns that the strip is free again.
    std::optional<QRect> keyboard;
    if (_paneShowing)
        keyboard = _paneRect;
    else if (!_backend->hasPane())
        keyboard = _backend->touchKeyboardWindow();
    if (!keyboard && _fallbackStarted)
        keyboard = _backend->fallbackWindow();
    const std::optional<QRect> view = viewRect();
    const double inset = view ? insetFor(*view, keyboard) : 0.0;
    // Both values come from whole pixels, so comparing doubles exactly is reliable here.
    if (inset == _lastInset)
        return;
    _lastInset = inset;
    if (_channel)
        _channel->send(QStringLiteral("inset"), { { QStringLiteral("bottom"), inset } });
}

void TouchKeyboardHost::log(const QString& text)
{
    if (_channel)
        _channel->send(QStringLiteral("log"), { { QStringLiteral("text"), text } });
}

// The cast to unsigned keeps a failure's bit pattern: -2147467259 becomes 0x80004005, and 1 is
// padded to 0x00000001.
QString TouchKeyboardHost::code(TouchKeyboardBackend::Result result)
{
    return QStringLiteral("0x") + QString::number(quint32(result), 16).rightJustified(8, u'0').toUpper();
}

} // namespace tavlo::runner
