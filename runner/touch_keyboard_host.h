#pragma once

#include "runner/touch_keyboard_backend.h"
#include "runner/touch_keyboard_host_channel.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tavlo::runner {

// The runner's side of the system's touch keyboard: it shows and hides the keyboard for the
// application ("show", "hide", "state" on "com.olvane.tavlo/keyboard"), falls back to a second
// keyboard when the touch keyboard does not come up, and tells the application how much of the
// view the keyboard covers at the bottom ("inset", physical pixels, only when it changes) and what
// it did ("log"). The main window owns it. Releasing it stops its timers, stops serving the channel
// and closes a fall-back keyboard it opened; the main window releases it first of all. No step
// waits: each is a one-shot timer. UI thread only.
class TouchKeyboardHost : public QObject, private TouchKeyboardBackend::Events {
    Q_OBJECT
public:
    // The one-shot timers of the steps; a started timer replaces one of the same id.
    class Timers {
    public:
        using Fired = std::function<void(int id)>;
        virtual ~Timers() = default;
        virtual void setFired(Fired fired) = 0;
        virtual void start(int id, int ms) = 0;
        virtual void stop(int id) = 0;
    };

    static constexpr int showStepTimer = 0x4B42;
    static constexpr int measureTimer = 0x4B43;
    static constexpr int hideStepTimer = 0x4B44;
    static constexpr int stepMs = 300;
    // The fall-back keyboard measured after it appeared: its window was there, or it was started.
    static constexpr int measureFoundMs = 400;
    static constexpr int measureStartedMs = 700;
    static constexpr int hideToggles = 3;

    enum class Request { none, show, hide };

    // `window` is the main window: the view is its central widget (the window itself while it has
    // none). Without a backend there is no keyboard; without timers the window's own are used.
    explicit TouchKeyboardHost(QWidget* window = nullptr,
        std::shared_ptr<TouchKeyboardHostChannel> channel = {},
        std::unique_ptr<TouchKeyboardBackend> backend = {}, std::unique_ptr<Timers> timers = {});
    ~TouchKeyboardHost() override;

    // "show", "hide", "state"; none for a method it does not know.
    std::optional<QVariantMap> handleCall(const QString& method);
    void show();
    void hide();
    QVariantMap state();

    // A timer of the host fired; whether the id was one of its own.
    bool timerFired(int id);
    // The main window moved or changed its size.
    void windowChanged();

    void runShowStep();
    void runHideStep();
    void updateInset();
    bool startFallback();

    // The covered height for these rectangles: the view's bottom minus the keyboard's top when
    // they overlap horizontally and that top lies below the view's upper third and above its
    // bottom; else 0.
    static double insetFor(const QRect& view, const std::optional<QRect>& keyboard);

    Request lastRequest() const { return _request; }
    int step() const { return _step; }
    int hideTogglesMade() const { return _hideToggles; }
    bool fallbackStarted() const { return _fallbackStarted; }
    const QString& method() const { return _method; }
    double lastInset() const { return _lastInset; }
    TouchKeyboardBackend* backend() const { return _backend.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paneShowing(const QRect& rect) override;
    void paneHiding() override;
    void fallbackPlaced() override;

    bool touchKeyboardVisible();
    void fallBack();
    std::optional<QRect> viewRect() const;
    void log(const QString& text);
    static QString code(TouchKeyboardBackend::Result result);

    QPointer<QWidget> _window;
    std::shared_ptr<TouchKeyboardHostChannel> _channel;
    std::unique_ptr<TouchKeyboardBackend> _backend;
    std::unique_ptr<Timers> _timers;
    TouchKeyboardBackend::Names _names;
    Request _request = Request::none;
    int _step = 0;
    int _hideToggles = 0;
    // A show toggle was sent and the keyboard has not been seen since; the hide steps spent
    // waiting for it.
    bool _toggledUp = false;
    int _hideWaits = 0;
    bool _fallbackStarted = false;
    bool _paneShowing = false;
    QRect _paneRect;
    double _lastInset = -1.0;
    QString _method;
    bool _released = false;
};

} // namespace tavlo::runner
