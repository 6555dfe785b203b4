#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tavlo {

class FoldController;

// Hands a page's fold controller down to the sections below the widget that holds it. Sections
// follow the controller's `changed` notice.
class FoldScope : public QObject {
    Q_OBJECT
public:
    // Attaches to `holder` (the page) and lives as long as it.
    FoldScope(FoldController* controller, QWidget* holder);

    FoldController* controller() const;

    // The controller of the nearest scope above (or on) `widget`; null outside any.
    static FoldController* of(const QWidget* widget);

private:
    QPointer<FoldController> _controller;
};

} // namespace tavlo
