#pragma once

#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;

namespace tavlo {

// The search field and the two drop-downs of the customers and suppliers list: one row in shares
// 3 : 2 : 2 from 760 pixels wide, else the search above the two drop-downs in equal halves.
class PartyFilterRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int oneLineFrom = 760;

    PartyFilterRow(QLineEdit* search, QComboBox* status, QComboBox* inactivity, QWidget* parent = nullptr);

    bool oneLine() const { return _oneLine; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place(bool oneLine);

    QLineEdit* _search;
    QComboBox* _status;
    QComboBox* _inactivity;
    QGridLayout* _grid;
    bool _oneLine = false;
    bool _placed = false;
};

} // namespace tavlo
