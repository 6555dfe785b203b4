#pragma once

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QStackedWidget>

#include <memory>

namespace tavlo {

// The root navigator of the shop application: pages pushed over home, the top one shown.
//
// Esc anywhere in its window that no widget took for itself (a field, an open editor in a list)
// is the shown page's back: it presses the back button of that page's app bar, so that the page
// leaves exactly as that button has it (an editor with unsaved changes asks first). A dialog or a
// popup is a window of its own and takes its Esc before the page could.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* home, QWidget* parent = nullptr);

    // The nearest navigator above `widget`, or null.
    static Navigator* of(const QWidget* widget);

    void push(QWidget* page);
    // Pushes `page`; once it is gone the future gives the last value it reported through its
    // `finished(bool)` signal, false when it reported none (left with Back).
    template <typename P> QFuture<bool> pushForResult(P* page)
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        auto result = std::make_shared<bool>(false);
        QObject::connect(page, &P::finished, [result](bool value) { *result = value; });
        QObject::connect(page, &QObject::destroyed, [promise, result] {
            promise->addResult(*result);
            promise->finish();
        });
        push(page);
        return promise->future();
    }
    // Removes and deletes the top page; home stays.
    void pop();
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }
    // Presses the shown page's back, as Esc does; false when the page shows none.
    bool back();

signals:
    // The page was taken off the stack; it is deleted once control returns to the event loop.
    void popped(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Esc that nothing under the focus took ends at the window, so the window is watched.
    void _watchWindow();
    bool _takeEscape(QKeyEvent* event);

    QPointer<QWidget> _window;
};

} // namespace tavlo
