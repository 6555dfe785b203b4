#pragma once

#include "tavlo/ui/page.h"

#include <QFuture>

class QToolButton;

namespace tavlo {

class CustDisplay;
class CustomerDisplayView;

// The customer display inside the main window, for a shop without a second monitor at hand: the
// display service's current style, cart and live line on the customer's screen, rebuilt at each
// notice of the service, with a close button in the top end corner. It holds no state of its own.
class CustomerDisplayPreviewPage : public Page {
    Q_OBJECT
public:
    // Over `display`; the scope's display service when null.
    explicit CustomerDisplayPreviewPage(QWidget* parent = nullptr, CustDisplay* display = nullptr);

    // Pushes the page on the navigator above `from`; completes when the page is closed.
    static QFuture<void> open(QWidget* from);

    CustomerDisplayView* view() const { return _view; }
    QToolButton* closeButton() const { return _close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _follow();
    void _fitClose(int barHeight);

    CustDisplay* _display;
    CustomerDisplayView* _view;
    QToolButton* _close;
};

} // namespace tavlo
