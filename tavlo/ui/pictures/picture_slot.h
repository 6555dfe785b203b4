#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QToolButton;

namespace tavlo {

class L;

// One square slot of the picture strip. Filled, it shows its picture cropped to cover it (or a
// broken-picture icon), the "Main" band on slot 0, a remove button at the top end and, when asked
// for, a make-main button at the top start. Empty, it shows its number and an add icon, or a
// progress circle while the strip is busy. A tap calls `onTap` unless the slot is deaf.
class PictureSlot : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool filled = false;
        QImage image; // null: the broken-picture icon
        bool makeMain = false;
        bool spinning = false;
        bool deaf = false;
    };

    PictureSlot(const L& l, int index, std::function<void()> onTap, std::function<void()> onRemove,
        std::function<void()> onMakeMain, QWidget* parent = nullptr);

    void setState(State state);
    const State& state() const { return _state; }
    int index() const { return _index; }
    QToolButton* removeButton() const { return _removeButton; }
    QToolButton* makeMainButton() const { return _makeMainButton; }
    // The band's word on slot 0, empty elsewhere.
    QString band() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void _placeButtons();

    const L& _l;
    int _index;
    State _state;
    std::function<void()> _onTap;
    QToolButton* _removeButton;
    QToolButton* _makeMainButton;
};

} // namespace tavlo
