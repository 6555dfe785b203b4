#pragma once

#include <QLabel>

namespace tavlo {

// A label of one line that, when it gets less room than its text needs, cuts the text with an
// ellipsis at its end; text() keeps the whole text.
class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavlo
