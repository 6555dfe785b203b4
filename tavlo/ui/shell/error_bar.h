#pragma once

#include "tavlo/ui/shell/error_report.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavlo {

// One card of the error bar.
class ProblemCard : public QFrame {
    Q_OBJECT
public:
    ProblemCard(ProblemPtr problem, std::shared_ptr<const L> l, QWidget* parent = nullptr);

    const ProblemPtr& problem() const { return _problem; }
    QString sentence() const;
    // Null on a plain notice, which has nothing to act on.
    QPushButton* actionButton() const { return _action; }
    QToolButton* closeButton() const { return _close; }
    // As a tap on the card's button.
    void act();

private:
    ProblemPtr _problem;
    std::shared_ptr<const L> _l;
    QLabel* _sentence;
    QPushButton* _action = nullptr;
    QToolButton* _close;
};

// Lays the error bar over its child (the window frame): at most 3 cards at the top, at most 720
// wide, taking no space from the child. Nothing is drawn while the list is empty.
class ErrorBarHost : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBarHost(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    QWidget* bar() const { return _bar; }
    QList<ProblemCard*> cards() const;
    // The catalogue the cards speak; the error bar's texts hook when none is set.
    void setTexts(std::shared_ptr<const L> l);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();
    void _place();

    QWidget* _child;
    QWidget* _bar;
    QVBoxLayout* _column;
    std::shared_ptr<const L> _texts;
};

// Shown in place of a part of a screen that failed to build.
class BrokenPart : public QWidget {
    Q_OBJECT
public:
    explicit BrokenPart(const L* l = nullptr, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* _text;
};

// Builds a part of a screen; when that throws, the error goes to the error bar and a BrokenPart
// stands in its place.
QWidget* buildGuarded(const std::function<QWidget*()>& build, const L* l = nullptr,
    const std::source_location& where = std::source_location::current());

// The details dialog of a report, over the root navigator; nothing when there is none.
void showProblemDetails(const AppProblem& problem, const L& l);

} // namespace tavlo
