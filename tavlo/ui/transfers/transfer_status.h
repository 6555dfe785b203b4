#pragma once

#include "tavlo/db/stock/stock_types.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace tavlo {

class L;

// "Done" for a one-stage transfer; for a two-stage one "On the way" while it is pending, else
// "Received".
QString transferStatus(const L& l, const db::Transfer& transfer);
// A two-stage transfer still waiting for its receipt.
bool transferOnTheWay(const db::Transfer& transfer);
// The chip's background: highlighted while the transfer is on the way, neutral otherwise.
QColor transferStatusColour(const db::Transfer& transfer);

// The small rounded label that shows a transfer's status.
class TransferStatusChip : public QLabel {
    Q_OBJECT
public:
    static constexpr int radius = 12;
    static constexpr int padX = 8;
    static constexpr int padY = 3;

    TransferStatusChip(const L& l, const db::Transfer& transfer, QWidget* parent = nullptr);

    QColor background() const { return _background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _background;
};

} // namespace tavlo
