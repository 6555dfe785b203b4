#pragma once

#include <QFuture>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavlo {

class Settings;

// Ties the shop application to its main window: title, minimum size 900 x 600, the stored bounds
// put back when valid (shrunk to fit the screen, and moved onto a screen when none shows them),
// every move and resize
// remembered, F11 full screen, and the close intercepted once for the close step.
class Desktop : public QObject {
    Q_OBJECT
public:
    static constexpr int minWidth = 900;
    static constexpr int minHeight = 600;
    // The height of a title bar assumed while the window's own frame is not known.
    static constexpr int typicalTitleBar = 32;

    Desktop(QWidget* window, Settings* settings, std::function<QFuture<void>()> closeStep,
        QObject* parent = nullptr);
    ~Desktop() override;

    void init();
    void toggleFullScreen();
    void onWindowClose();
    bool closing() const { return _closing; }

    // "left,top,width,height" read as stored bounds: four numbers, at least 900 x 600.
    static std::optional<QRect> parseBounds(const QString& text);
    // The bounds (of the client area) fitted to `screens`: kept where one screen shows enough of
    // them to grab, otherwise moved onto the first; no larger than that screen's area less the
    // window `frame`, and, once shrunk or moved, with the frame and its title bar wholly on it.
    static QRect onScreen(const QRect& bounds, const QList<QRect>& screens, const QMargins& frame = {});
    // The window's frame around its client area; a typical title bar while the platform has not
    // told it yet.
    static QMargins frameOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _saveBounds();
    void _destroy();

    QPointer<QWidget> _window;
    QPointer<Settings> _settings;
    std::function<QFuture<void>()> _closeStep;
    bool _closing = false;
    bool _mayClose = false;
};

} // namespace tavlo
