/*
 * Restores the main window's place from the settings, stores it again as the user moves the
 * window, and holds back closing until an asynchronous step has ended. After `init` everything
 * runs through the event filter: moves and resizes are saved, and a Close event is swallowed while
 * the close step runs. When that step is over, `_destroy` lets the next close through and closes
 * the window itself. The window is held weakly, so the methods do nothing once it has been
 * destroyed.
 */
#include "tavlo/ui/shell/desktop.h"

#include "tavlo/core/flow.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/error_report.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

#include <cmath>

namespace tavlo {

Desktop::Desktop(
    QWidget* window, Settings* settings, std::function<QFuture<void>()> closeStep, QObject* parent)
    : QObject(parent)
    , _window(window)
    , _settings(settings)
    , _closeStep(std::move(closeStep))
{
}

Desktop::~Desktop()
{
    if (_window)
        _window->removeEventFilter(this);
}

void Desktop::init()
{
    if (!_window)
        return;
    _window->setWindowTitle(QStringLiteral("QUV Tavlo"));
    _window->setMinimumSize(minWidth, minHeight);
    if (_settings) {
        if (auto bounds = parseBounds(_settings->windowBounds())) {
            QList<QRect> screens;
            for (QScreen* screen : QGuiApplication::screens())
                screens.append(screen->availableGeometry());
            _window->setGeometry(onScreen(*bounds, screens, frameOf(_window)));
        }
    }
    // Installed after the stored bounds are applied, so putting them back is not itself saved as a
    // move.
    _window->installEventFilter(this);
    auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), _window);
    fullScreen->setContext(Qt::WindowShortcut);
    connect(fullScreen, &QShortcut::activated, this, &Desktop::toggleFullScreen);
}

// "100,50,1200,800" gives a rectangle at 100,50 of 1200 x 800; "100,50,800,700" gives nothing, as
// 800 is below the least width.
std::optional<QRect> Desktop::parseBounds(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    if (v[2] < minWidth || v[3] < minHeight)
        return std::nullopt;
    auto whole = [](double x) { return int(std::lround(x)); };
    return QRect(whole(v[0]), whole(v[1]), whole(v[2]), whole(v[3]));
}

QRect Desktop::onScreen(const QRect& bounds, const QList<QRect>& screens, const QMargins& frame)
{
    if (screens.isEmpty())
        return bounds;
    // Enough of the window to grab it by its title and drag it back; the screen showing most.
    const QRect* target = nullptr;
    qint64 best = 0;
    for (const QRect& screen : screens) {
        const QRect seen = screen.intersected(bounds);
        const qint64 area = qint64(seen.width()) * seen.height();
        if (seen.width() >= 100 && seen.height() >= 50 && area > best) {
            target = &screen;
            best = area;
        }
    }
    const bool seen = target != nullptr;
    if (!seen)
        target = &screens.first();
    const QRect inside = target->marginsRemoved(frame);
    // The minimum is applied last and so wins over a screen too small for it. With a 1920 x 1040
    // screen and a 32 px title bar, bounds 100,100,2400,900 shrink to 1920 x 900 and end up at
    // 0,100.
    const QSize size = bounds.size().boundedTo(inside.size()).expandedTo(QSize(minWidth, minHeight));
    if (seen && size == bounds.size())
        return bounds;
    QRect fitted(seen ? bounds.topLeft() : inside.topLeft(), size);
    // Onto the screen, the title bar first when the window is taller than the screen.
    fitted.moveLeft(std::max(std::min(fitted.left(), inside.right() - size.width() + 1), inside.left()));
    fitted.moveTop(std::max(std::min(fitted.top(), inside.bottom() - size.height() + 1), inside.top()));
    return fitted;
}

QMargins Desktop::frameOf(const QWidget* window)
{
    const QRect client = window->geometry();
    const QRect outer = window->frameGeometry();
    // Equal rectangles mean the platform has not reported a frame yet, as before the window is
    // first shown.
    if (window->isVisible() && outer != client)
        return QMargins(client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom());
    return QMargins(0, typicalTitleBar, 0, 0);
}

void Desktop::toggleFullScreen()
{
    if (!_window)
        return;
    if (_window->isFullScreen())
        _window->showNormal();
    else
        _window->showFullScreen();
}

bool Desktop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            _saveBounds();
            break;
        case QEvent::Close:
            if (!_mayClose) {
                // Ignoring the event and returning true keeps the window open and the event from
                // going any further.
                event->ignore();
                onWindowClose();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Desktop::_saveBounds()
{
    if (!_window || !_settings)
        return;
    // These states have a geometry of their own; skipping them keeps the last normal bounds in the
    // settings.
    if (_window->isMaximized() || _window->isFullScreen() || _window->isMinimized())
        return;
    const QRect g = _window->geometry();
    _settings->setWindowBounds(
        QStringLiteral("%1,%2,%3,%4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()));
}

void Desktop::onWindowClose()
{
    if (_closing)
        return;
    // Stays set for good, so further attempts to close during the wait do not start the step a
    // second time.
    _closing = true;
    QFuture<void> step;
    try {
        step = _closeStep ? _closeStep() : QtFuture::makeReadyFuture();
    } catch (...) {
        step = QtFuture::makeReadyFuture();
    }
    // The window goes whatever became of the close's work.
    Flow(this, nullptr).then([this, step] { return endOf(step, this); }).then([this] { _destroy(); }).start();
}

void Desktop::_destroy()
{
    if (!_window)
        return;
    // Must be set before `close`, which sends its Close event through the filter at once.
    _mayClose = true;
    _window->close();
}

} // namespace tavlo
