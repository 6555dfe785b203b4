#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace tavlo {

// A box and a label on one colour under rounded corners, painted. A style sheet of their own
// would give each its own style to match and polish their insides with, on every page they stand
// on (home has several).
class RoundedBox : public QWidget {
public:
    RoundedBox(const QColor& fill, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    double _radius;
};

// A label on a rounded fill, its text kept `padding` from the fill's edges.
class PillLabel : public QLabel {
public:
    PillLabel(const QColor& fill, double radius, const QMargins& padding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    double _radius;
};

} // namespace tavlo
