#pragma once

#include <QProxyStyle>
#include <QRect>

class QPushButton;
class QStyleOptionButton;

namespace quv {

// The kit's widget style: Fusion, with two things the stock style gets wrong for the kit.
//
// A push button with an icon and a label draws them as one group centred in the button, the icon
// at the start of the line, in either writing direction. (The stock style places the label of a
// right-to-left button at the button's left edge and leaves the icon in the middle.)
//
// Enter or Return on a focused push or tool button clicks that button, as Space does, on pages as
// well as in dialogs; in a dialog it is the focused button that answers, not the default one.
class QuvStyle : public QProxyStyle {
    Q_OBJECT
public:
    QuvStyle();

    // Gap between a button's icon and its label, as QPushButton's size hint counts it.
    static constexpr int iconSpacing = 4;

    struct ButtonLabel {
        QRect icon;
        QRect text;
    };
    // Where the icon and the label of `button` go, for `textWidth` pixels of label.
    static ButtonLabel buttonLabel(const QStyleOptionButton& button, int textWidth);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // Paints `button` when it shows an icon and a label; false (nothing painted) otherwise.
    bool paintIconButton(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawIconLabel(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const;
};

} // namespace quv
