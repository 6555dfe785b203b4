#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace tavlo {

class FoldController;

// The app-bar button that folds or opens every section of the page it stands on: "Collapse all"
// while the page's last fold-all opened everything (or the page starts so), else "Expand all".
// Outside any fold scope it shows nothing.
class FoldAllButton : public QWidget {
    Q_OBJECT
public:
    explicit FoldAllButton(QWidget* parent = nullptr);

    // Null until the button found its page's controller.
    FoldController* controller() const;
    QToolButton* button() const { return _button; }
    // As a press: flips every section of the page.
    void press();

protected:
    bool event(QEvent* event) override;

private:
    void _find();
    void _render();

    QPointer<FoldController> _controller;
    QToolButton* _button;
};

} // namespace tavlo
