#pragma once

#include <QProxyStyle>
#include <QRect>
#include <QRectF>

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
//
// A push or tool button that has the keyboard focus shows it as a ring in its label's colour,
// drawn inside its own rectangle, so that neither the button's edge nor the layout around it cuts
// the mark. (The stock focus frame of a style-sheet button is faint and sits around the label.)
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

    // Width of the focus ring, and its gap to the edge of the widget it marks.
    static constexpr double focusRingWidth = 2;
    static constexpr double focusRingInset = 2;

    // True when `widget` has the focus and it came from the keyboard (Tab, a shortcut).
    static bool showsFocusRing(const QWidget* widget);
    // Strokes the focus ring inside `area`, in `colour`, its corners rounded by `radius`.
    static void paintFocusRing(QPainter& painter, const QRectF& area, double radius, const QColor& colour);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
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
    void paintButtonFocus(QWidget* button) const;
    void drawIconLabel(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const;
};

} // namespace quv
