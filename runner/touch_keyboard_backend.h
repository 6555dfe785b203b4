#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace tavlo::runner {

// What the touch keyboard host needs of the platform: a touch keyboard that is toggled and
// started as a program, an optional pane that reports where it is, and a second keyboard to fall
// back to. Rectangles are in screen coordinates, physical pixels. Every call returns at once: a
// started program is not waited for. UI thread only.
class TouchKeyboardBackend {
public:
    // The names the host's log lines carry.
    struct Names {
        // The touch keyboard's tag and program ("tabtip", "TabTip.exe" on Windows).
        QString touch;
        QString touchProgram;
        // The fall-back keyboard's tag and program ("osk", "osk.exe" on Windows).
        QString fallback;
        QString fallbackProgram;
        // What the user knows each keyboard as ("TabTip", "osk" on Windows).
        QString touchTitle;
        QString fallbackTitle;
    };

    // The pane's notices, and the fall-back keyboard's window taking its place.
    class Events {
    public:
        virtual ~Events() = default;
        virtual void paneShowing(const QRect& rect) = 0;
        virtual void paneHiding() = 0;
        virtual void fallbackPlaced() = 0;
    };

    // A result code in the form of the system's HRESULT: 0 and above succeed.
    using Result = std::int32_t;
    static constexpr Result failed = Result(0x80004005);

    virtual ~TouchKeyboardBackend() = default;

    virtual Names names() const = 0;
    // The receiver of the notices; null lets go of it (nothing arrives afterwards).
    virtual void setEvents(Events* events) = 0;

    // Whether the platform has a pane that reports the touch keyboard.
    virtual bool hasPane() const = 0;
    // The pane's rectangle when it is not empty.
    virtual std::optional<QRect> paneRect() = 0;
    // The touch keyboard's own window while it is shown and enabled.
    virtual std::optional<QRect> touchKeyboardWindow() = 0;
    virtual Result toggleTouchKeyboard() = 0;
    // The touch keyboard program; empty when it cannot be named.
    virtual QString touchKeyboardPath() = 0;
    // An existing file that is no directory.
    virtual bool programPresent(const QString& path) = 0;
    virtual bool startProgram(const QString& path) = 0;

    // The fall-back keyboard's window, whoever opened it.
    virtual bool fallbackExists() = 0;
    // Its rectangle while it exists and is shown.
    virtual std::optional<QRect> fallbackWindow() = 0;
    virtual bool startFallback() = 0;
    // Asks its window to close.
    virtual void closeFallback() = 0;
};

// This platform's backend for the main window `window`.
std::unique_ptr<TouchKeyboardBackend> makeTouchKeyboardBackend(QWidget* window);

} // namespace tavlo::runner
