#pragma once

#include <QString>
#include <QWidget>

namespace tavlo {

class FoldController;

// The usual way for a page to own a fold controller: the host holds the page (its child) under a
// fold scope and disposes the controller with itself.
class FoldHost : public QWidget {
    Q_OBJECT
public:
    FoldHost(const QString& scopeKey, QWidget* child, bool allOpen = false, QWidget* parent = nullptr);

    FoldController* controller() const { return _controller; }
    QWidget* child() const { return _child; }

private:
    FoldController* _controller;
    QWidget* _child;
};

} // namespace tavlo
