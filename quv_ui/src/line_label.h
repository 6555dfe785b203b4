#pragma once

#include <QFont>
#include <QLabel>
#include <QTextLayout>

namespace quv {

// A label of one line that, when it gets less room than its text needs, cuts the text with an
// ellipsis at its (logical) end instead of clipping it; text() keeps the whole text. Its minimum
// width is that of the ellipsis, so a long text never widens the layout around it.
class QuvLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit QuvLineLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What shownText() gave last, and for what: a label repaints far more often than it changes.
    mutable QString _shown;
    mutable QString _shownOf;
    mutable QFont _shownFont;
    mutable int _shownWidth = -1;
    // The shown text laid out once: a plain paint would shape it again every frame.
    QTextLayout _laid;
    QFont _laidFont;
    Qt::LayoutDirection _laidDirection = Qt::LeftToRight;
    int _laidWidth = -1;
    Qt::Alignment _laidAlign;
    double _laidTextWidth = 0;
    double _laidHeight = 0;
};

} // namespace quv
