#pragma once

#include <QWidget>

namespace tavlo {

// Stands in for the home screen's card of currency rates: a card with its title only.
class RatesCard : public QWidget {
    Q_OBJECT
public:
    explicit RatesCard(QWidget* parent = nullptr);
};

} // namespace tavlo
