#pragma once

#include "tavlo/devices/keyboard_screens.h"
#include "tavlo/devices/touch_keyboard_policy.h"
#include "tavlo/services/settings.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QPointerEvent;
class QWindow;

namespace tavlo {

class KeyboardChannel;
class KeyboardScreens;

// When the system's touch keyboard comes up: a finger or pen tap on a text field opens it (any tap
// but a trackpad's in the mode "always"), leaving the field closes it. The runner's keyboard host
// shows, hides and measures it; `inset` is the height of the window it covers, in logical pixels.
//
// UI thread only. `bind` installs the hooks once: every pointer event that reaches a window, every
// change of the focus object, the host's calls. Without a host, "show" and "hide" go nowhere and
// `state` answers {"error": …}.
class TouchKeyboard : public QObject {
    Q_OBJECT
public:
    // Fields served by the on-screen keypad: they never get the system keyboard. An object leaves
    // the set when it is destroyed.
    class FocusNodes {
    public:
        FocusNodes() = default;
        FocusNodes(const FocusNodes&) = delete;
        FocusNodes& operator=(const FocusNodes&) = delete;
        ~FocusNodes();
        void insert(QObject* node);
        void remove(QObject* node);
        bool contains(const QObject* node) const { return _nodes.contains(node); }
        bool isEmpty() const { return _nodes.isEmpty(); }

    private:
        QHash<const QObject*, QMetaObject::Connection> _nodes;
    };

    using Clock = std::function<qint64()>;

    TouchKeyboard();
    ~TouchKeyboard() override;

    // The scope's keyboard policy.
    static TouchKeyboard& instance();
    // The runner's keyboard host for the whole process; each policy made afterwards starts with it.
    static void setRunnerChannel(std::shared_ptr<KeyboardChannel> channel);
    static std::shared_ptr<KeyboardChannel> runnerChannel();

    // Keeps the settings (on every call); installs the hooks on the first.
    virtual void bind(Settings* settings);
    Settings* settings() const { return _settings; }
    bool bound() const { return _bound; }
    // The setting "touchKeyboard" at this moment; "touch" while unbound.
    QString mode() const;

    // The host's end of the channel (not owned; null when it goes) and the screens' side (not
    // owned; the inset wrapper sets itself). Either may come before or after `bind`.
    void setChannel(KeyboardChannel* channel);
    KeyboardChannel* channel() const { return _channel; }
    void setScreens(KeyboardScreens* screens);
    KeyboardScreens* screens() const { return _screens; }
    // Milliseconds since 1970 for the pointer-downs (tests put a clock of their own).
    void setClock(Clock clock) { _clock = std::move(clock); }

    qreal inset() const { return _inset; }
    qreal rawInset() const { return _rawInset; }
    bool shown() const { return _shown; }
    QObject* currentField() const { return _current; }
    FocusNodes& keypadFocusNodes() { return _keypad; }

    std::optional<KeyboardField> fieldOf(QObject* focus) const;

    // The host's answer to "state" unchanged; {"error": text} when it fails or there is no host.
    QFuture<QVariantMap> state();
    // The keyboard test: up at once without a field; completes when the host has answered.
    QFuture<void> showNow();

    // At exit: the hooks go, a shown keyboard is hidden and the host is let go.
    virtual void stop();

signals:
    void insetChanged(qreal inset);
    // A decision ran: after a pointer-up, or (`afterPointer` false) after a focus change.
    void decided(bool afterPointer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Down {
        PointerKind kind;
        QPointF global;
        QPointF local;
        QPointer<QWindow> window;
        qint64 atMs;
    };

    void decideNow(std::optional<bool> afterTap);
    void log(const QString& text) const;
    qint64 now() const;

    QPointer<Settings> _settings;
    bool _bound = false;
    KeyboardChannel* _channel = nullptr;
    KeyboardScreens* _screens = nullptr;
    Clock _clock;
    qreal _inset = 0;
    qreal _rawInset = 0;
    std::optional<Down> _down;
    // Tap decisions still to run belong to the ticket they were taken with.
    quint64 _tapTicket = 0;
    QPointer<QObject> _current;
    bool _shown = false;
    FocusNodes _keypad;
    QMetaObject::Connection _focusHook;

private:
    // The hooks' own steps, public for the tests.
    // `window` received the event; its positions are in its logical coordinates.
    void _onPointer(const QPointerEvent* event, QWindow* window);
    void _onFocus();
    void _show(PointerKind kind);
    QFuture<QVariantMap> _invoke(const QString& method);
    void _applyInset();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _decide(std::optional<bool> afterTap);
    void _hide(const QString& reason);
    // Throws AppError for arguments it cannot read; the host answers that as a failure.
    void _onNative(const QString& method, const QVariant& arguments);
};

} // namespace tavlo
