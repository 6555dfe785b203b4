#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class PictureZoomView;

// The full-screen viewer of the item card's pictures: one page per picture on black, each fitted
// whole and zoomable, swiped or stepped with the arrows (200 ms, easing out), dots for the
// pictures, and the remove and make-main actions. Every change reaches `onChanged` at once; the
// viewer asks to close (`closeRequested`) when its last picture is removed or Back is pressed.
class PictureViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int slideMs = 200;

    using Decode = std::function<std::optional<QByteArray>(const QString&)>;
    using OnChanged = std::function<void(const QStringList&)>;

    PictureViewer(
        QStringList pictures, int initial, Decode decode, OnChanged onChanged, QWidget* parent = nullptr);

    const QStringList& pictures() const { return _pics; }
    int at() const { return _at; }
    // The pager's position in pages (fractional while it slides).
    double position() const { return _pos; }
    bool sliding() const { return _slide.state() == QAbstractAnimation::Running; }
    QString title() const;
    quv::QuvAppBar* appBar() const { return _bar; }
    QToolButton* makeMainButton() const { return _makeMainButton; }
    QToolButton* removeButton() const { return _removeButton; }
    // The bottom bar; hidden with a single picture.
    QWidget* bottomBar() const { return _bottom; }
    PictureZoomView* page(int i) const { return i >= 0 && i < _pages.size() ? _pages[i] : nullptr; }

    // Moves to page `i`, sliding or at once.
    void goTo(int i, bool animate);
    void next() { goTo(_at + 1, true); }
    void previous() { goTo(_at - 1, true); }

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _build();
    void _layoutPages();
    void _render();

    QStringList _pics;
    int _at = 0;
    double _pos = 0;
    Decode _decode;
    OnChanged _onChanged;
    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _makeMainButton = nullptr;
    QToolButton* _removeButton = nullptr;
    QWidget* _pager = nullptr;
    QList<PictureZoomView*> _pages;
    QWidget* _bottom = nullptr;
    QWidget* _dots = nullptr;
    QToolButton* _prev = nullptr;
    QToolButton* _next = nullptr;
    QVariantAnimation _slide;
    // A swipe in progress: where it started and the position then.
    std::optional<QPointF> _dragFrom;
    double _dragPos = 0;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _remove();
    void _makeMain();
};

} // namespace tavlo
