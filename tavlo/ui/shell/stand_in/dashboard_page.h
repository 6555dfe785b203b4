#pragma once

#include <QWidget>

class QPushButton;

namespace tavlo {

// Home: the shop's name as title and the settings entry. Stands in for the dashboard.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
    explicit DashboardPage(QWidget* parent = nullptr);

    QPushButton* settingsButton() const { return _settings; }
    // As a tap on the settings entry: the entry check, then the settings page.
    void openSettings();

private:
    QPushButton* _settings;
};

} // namespace tavlo
