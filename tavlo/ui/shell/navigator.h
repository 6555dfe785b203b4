#pragma once

#include <QStackedWidget>

namespace tavlo {

// The root navigator of the shop application: pages pushed over home, the top one shown.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* home, QWidget* parent = nullptr);

    // The nearest navigator above `widget`, or null.
    static Navigator* of(const QWidget* widget);

    void push(QWidget* page);
    // Removes and deletes the top page; home stays.
    void pop();
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }

signals:
    // The page was taken off the stack; it is deleted once control returns to the event loop.
    void popped(QWidget* page);
};

} // namespace tavlo
