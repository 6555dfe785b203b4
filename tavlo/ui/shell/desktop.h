#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavlo {

class Settings;

// Ties the shop application to its main window: title, minimum size 900 x 600, the stored bounds
// put back when valid (and moved onto a screen when none shows them), every move and resize
// remembered, F11 full screen, and the close intercepted once for the close step.
class Desktop : public QObject {
    Q_OBJECT
public:
    static constexpr int minWidth = 900;
    static constexpr int minHeight = 600;

    Desktop(QWidget* window, Settings* settings, std::function<QFuture<void>()> closeStep,
        QObject* parent = nullptr);
    ~Desktop() override;

    void init();
    void toggleFullScreen();
    void onWindowClose();
    bool closing() const { return _closing; }

    // "left,top,width,height" read as stored bounds: four numbers, at least 900 x 600.
    static std::optional<QRect> parseBounds(const QString& text);
    // The bounds moved onto the nearest of `screens` when none of them shows enough of them.
    static QRect onScreen(const QRect& bounds, const QList<QRect>& screens);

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
