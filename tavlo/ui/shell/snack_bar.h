#pragma once

#include "tavlo/ui/shell/shell_timers.h"

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace tavlo {

// The snack bar at the bottom of the window: one short text and an optional action, hidden
// after 4 s (also with an action). A new text replaces the one shown.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int showMs = 4000;

    // Lays itself over the bottom of `parent`.
    explicit SnackBar(QWidget* parent);

    void showText(const QString& text, const QString& actionLabel = {}, std::function<void()> action = {});
    QString text() const;
    QString actionLabel() const;
    bool hasAction() const { return static_cast<bool>(_action); }
    // As a tap on the action: runs it and hides the bar.
    void pressAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();

    QLabel* _text;
    QPushButton* _button;
    std::function<void()> _action;
    ShellTimers::Id _timer = 0;
};

} // namespace tavlo
