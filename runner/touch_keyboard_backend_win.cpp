/*
 * Gives the keyboard host its Windows side: it raises, locates and closes the touch keyboard and
 * the classic on-screen keyboard through COM objects and native window lookups. The constructor
 * obtains the input pane and registers a handler with it, and from then on pane notices travel
 * from the handler through a shared pointer to whatever Events object was last set. If the pane
 * can't be created, hasPane() is false and callers have to look for the keyboard's window instead.
 * COM has to be initialised on the thread beforehand, since otherwise each CoCreateInstance here
 * fails.
 */
#include "runner/touch_keyboard_backend.h"

#include "runner/touch_keyboard_native.h"

#include <QFileInfo>
#include <QWidget>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <objbase.h>

namespace tavlo::runner {

namespace {

// The input pane and the touch keyboard's invocation interface, declared here: older SDKs lack
// the first, and no SDK declares the second.
const CLSID frameworkInputPaneClass
    = { 0xD5120AA3, 0x46BA, 0x44C5, { 0x82, 0x2D, 0xCA, 0x80, 0x92, 0xC1, 0xFC, 0x72 } };
const IID frameworkInputPaneId
    = { 0x5752238B, 0x24F0, 0x495A, { 0x82, 0xF1, 0x2F, 0xD5, 0x93, 0x05, 0x67, 0x96 } };
const IID paneHandlerId = { 0x226C537B, 0x1E76, 0x4D9E, { 0xA7, 0x60, 0x33, 0xDB, 0x29, 0x92, 0x2F, 0x18 } };
const CLSID uiHostNoLaunchClass
    = { 0x4CE576FA, 0x83DC, 0x4F88, { 0x95, 0x1C, 0x9D, 0x07, 0x82, 0xB4, 0xE3, 0x76 } };
const IID tipInvocationId
    = { 0x37C994E7, 0x432B, 0x4834, { 0xA2, 0xF7, 0xDC, 0xE1, 0xF1, 0x3B, 0x83, 0x4B } };

// COM calls these interfaces through their vtable, so the order and signatures of the methods are
// the binary contract. Reordering or inserting one would make a call land in the wrong slot, with
// nothing to warn at build time.
struct PaneEvents : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Showing(RECT* rect, BOOL ensureFocus) = 0;
    virtual HRESULT STDMETHODCALLTYPE Hiding(BOOL ensureFocus) = 0;
};

struct InputPane : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* window, PaneEvents* handler, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE AdviseWithHWND(HWND window, PaneEvents* handler, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Location(RECT* rect) = 0;
};

struct TipInvocation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Toggle(HWND window) = 0;
};

QRect rectOf(const RECT& r)
{
    // RECT's right and bottom lie just outside, so plain differences give the size: left 0, top
    // 700, right 1920, bottom 1080 becomes a QRect at (0, 700) of 1920 by 380.
    return QRect(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
}

std::optional<QRect> rectOf(const std::optional<ScreenRect>& r)
{
    if (!r)
        return std::nullopt;
    return QRect(int(r->left), int(r->top), int(r->right - r->left), int(r->bottom - r->top));
}

// The host's pane handler. Its back pointer is cleared before the host lets go of it, so a notice
// that comes later does nothing.
class PaneHandler : public PaneEvents {
public:
    explicit PaneHandler(TouchKeyboardBackend::Events** events)
        : _events(events)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, paneHandlerId)) {
            *out = static_cast<PaneEvents*>(this);
            // The pointer handed out carries its own reference, which the caller gives back
            // through Release().
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&_count)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const LONG count = InterlockedDecrement(&_count);
        if (count == 0)
            delete this;
        return ULONG(count);
    }
    HRESULT STDMETHODCALLTYPE Showing(RECT* rect, BOOL) override
    {
        // A notice without a listener or a rectangle is dropped, yet still answered with success.
        if (_events && *_events && rect)
            (*_events)->paneShowing(rectOf(*rect));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Hiding(BOOL) override
    {
        if (_events && *_events)
            (*_events)->paneHiding();
        return S_OK;
    }
    void forget() { _events = nullptr; }

private:
    // Private, so that the object can only end through Release() and not by a delete from outside.
    virtual ~PaneHandler() = default;

    // Points at the backend's _events member, not at the listener, so a later setEvents() takes
    // effect here without telling the handler.
    TouchKeyboardBackend::Events** _events;
    // Starts at one: the reference that belongs to whoever created the handler.
    LONG _count = 1;
};

// The Windows touch keyboard (TabTip) with the input pane, and the classic on-screen keyboard.
class WindowsKeyboard : public TouchKeyboardBackend {
public:
    // Any failure on the way to the pane leaves _pane and _handler null, and the object still
    // works without them. The handler receives the address of _events, so the backend must stay at
    // one place in memory while the handler can use it.
    explicit WindowsKeyboard(QWidget* window)
    {
        void* pane = nullptr;
        if (FAILED(CoCreateInstance(
                frameworkInputPaneClass, nullptr, CLSCTX_INPROC_SERVER, frameworkInputPaneId, &pane))
            || !pane)
            return;
        _pane = static_cast<InputPane*>(pane);
        _handler = new PaneHandler(&_events);
        // winId() creates the native window if the widget has none yet.
        const HWND main = window ? reinterpret_cast<HWND>(window->winId()) : nullptr;
        // Without advice no notices come; the pane still answers where it is.
        if (FAILED(_pane->AdviseWithHWND(main, _handler, &_cookie)))
            _cookie = 0;
    }

    ~WindowsKeyboard() override
    {
        // The order matters: notices are ended first, then the handler loses its way back to
        // _events, and only then are the references given up. The handler may outlive this object
        // if someone else still holds a reference.
        if (_pane && _cookie)
            _pane->Unadvise(_cookie);
        if (_handler) {
            _handler->forget();
            _handler->Release();
            _handler = nullptr;
        }
        if (_pane) {
            _pane->Release();
            _pane = nullptr;
        }
    }

    Names names() const override
    {
        return { QStringLiteral("tabtip"), QStringLiteral("TabTip.exe"), QStringLiteral("osk"),
            QStringLiteral("osk.exe"), QStringLiteral("TabTip"), QStringLiteral("osk") };
    }

    void setEvents(Events* events) override { _events = events; }

    bool hasPane() const override { return _pane != nullptr; }

    std::optional<QRect> paneRect() override
    {
        if (!_pane)
            return std::nullopt;
        // A fresh object answers the pane's current place.
        void* fresh = nullptr;
        if (FAILED(CoCreateInstance(
                frameworkInputPaneClass, nullptr, CLSCTX_INPROC_SERVER, frameworkInputPaneId, &fresh))
            || !fresh)
            return std::nullopt;
        auto* pane = static_cast<InputPane*>(fresh);
        RECT r {};
        const HRESULT result = pane->Location(&r);
        pane->Release();
        // An empty rectangle counts as no keyboard, so a value returned from here has a positive
        // width and height. The host relies on that to tell whether the keyboard is up.
        if (FAILED(result) || r.right <= r.left || r.bottom <= r.top)
            return std::nullopt;
        return rectOf(r);
    }

    std::optional<QRect> touchKeyboardWindow() override
    {
        return rectOf(shownEnabledWindow(touchKeyboardClass));
    }

    // Flips the keyboard, so the caller has to know whether it is up before asking. Failures come
    // back as negative HRESULT values, and success only means that the request was accepted.
    Result toggleTouchKeyboard() override
    {
        void* made = nullptr;
        const HRESULT created = CoCreateInstance(uiHostNoLaunchClass, nullptr,
            CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, tipInvocationId, &made);
        if (FAILED(created))
            return Result(created);
        // A success code without an object is turned into a failure, so the host moves on to
        // starting the program.
        if (!made)
            return Result(E_FAIL);
        auto* tip = static_cast<TipInvocation*>(made);
        const HRESULT toggled = tip->Toggle(GetDesktopWindow());
        tip->Release();
        return Result(toggled);
    }

    // Only builds the path, or returns an empty one if the folder is unknown; whether the file is
    // there is for programPresent() to tell.
    QString touchKeyboardPath() override
    {
        const std::wstring folder = commonProgramFilesFolder();
        if (folder.empty())
            return {};
        return QString::fromStdWString(folder) + QStringLiteral("\\microsoft shared\\ink\\TabTip.exe");
    }

    bool programPresent(const QString& path) override
    {
        const QFileInfo info(path);
        return info.exists() && !info.isDir();
    }

    bool startProgram(const QString& path) override { return openProgram(path.toStdWString()); }

    bool fallbackExists() override { return windowExists(onScreenKeyboardClass); }

    std::optional<QRect> fallbackWindow() override { return rectOf(visibleWindow(onScreenKeyboardClass)); }

    bool startFallback() override
    {
        const std::wstring folder = systemFolder();
        return !folder.empty() && openProgram(folder + L"\\osk.exe");
    }

    void closeFallback() override { closeWindow(onScreenKeyboardClass); }

private:
    // _pane and _handler each hold one reference, given back in the destructor. A _cookie of zero
    // means there is no registration to undo, and _events is not owned.
    InputPane* _pane = nullptr;
    PaneHandler* _handler = nullptr;
    DWORD _cookie = 0;
    Events* _events = nullptr;
};

} // namespace

std::unique_ptr<TouchKeyboardBackend> makeTouchKeyboardBackend(QWidget* window)
{
    return std::make_unique<WindowsKeyboard>(window);
}

} // namespace tavlo::runner
