#pragma once

#include "quv_ui/src/type.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace tavlo {

// The amount of a document row; with a foreign line, the amount over that line in small text,
// both at the end side.
class DocAmount : public QWidget {
    Q_OBJECT
public:
    DocAmount(const QString& amount, const QString& foreign, const quv::QuvTextStyle& style,
        QWidget* parent = nullptr);

    QLabel* amountLabel() const { return _amount; }
    // Null without a foreign line.
    QLabel* foreignLabel() const { return _foreign; }

private:
    QLabel* _amount;
    QLabel* _foreign = nullptr;
};

} // namespace tavlo
