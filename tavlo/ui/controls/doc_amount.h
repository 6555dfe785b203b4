#pragma once

#include "quv_ui/src/type.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPainter;
class QRect;

namespace tavlo {

// The amount of a document row; with a foreign line, the amount over that line in small text,
// both at the end side.
class DocAmount : public QWidget {
    Q_OBJECT
public:
    DocAmount(const QString& amount, const QString& foreign, const quv::QuvTextStyle& style,
        QWidget* parent = nullptr);

    // The same amount drawn in a list row, against the end edge of `box` (for `direction`), the
    // lines centred on the box's middle; lists draw it in place of a widget per row.
    static void paint(QPainter& painter, const QRect& box, const QString& amount, const QString& foreign,
        const quv::QuvTextStyle& style, Qt::LayoutDirection direction);
    // The width that `paint` takes.
    static int paintedWidth(const QString& amount, const QString& foreign, const quv::QuvTextStyle& style);

    QLabel* amountLabel() const { return _amount; }
    // Null without a foreign line.
    QLabel* foreignLabel() const { return _foreign; }

private:
    QLabel* _amount;
    QLabel* _foreign = nullptr;
};

} // namespace tavlo
