#pragma once

#include <QWidget>

class QGridLayout;

namespace tavlo {

// One row of a unit: its dropdown, factor and price. On one line (3 : 2 : 2) from 480 logical
// pixels wide; narrower, the dropdown and the factor share a line (3 : 2) and the price goes below.
class UnitRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int oneLineWidth = 480;

    UnitRow(QWidget* dropdown, QWidget* factor, QWidget* price, QWidget* parent = nullptr);

    bool oneLine() const { return _oneLine; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _arrange(bool oneLine);

    QGridLayout* _grid;
    QWidget* _dropdown;
    QWidget* _factor;
    QWidget* _price;
    bool _oneLine = true;
};

} // namespace tavlo
