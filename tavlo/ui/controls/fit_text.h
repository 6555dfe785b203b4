#pragma once

#include "quv_ui/src/type.h"

#include <QString>
#include <QWidget>

namespace tavlo {

// One line of text in a style that, when it gets less width than it needs, is drawn smaller to
// fit (never larger than its style). Its minimum width is small, so a long amount never widens the
// layout around it.
class FitText : public QWidget {
    Q_OBJECT
public:
    FitText(const QString& text, const quv::QuvTextStyle& style, QWidget* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    const quv::QuvTextStyle& style() const { return _style; }
    void setStyle(const quv::QuvTextStyle& style);
    // The factor the text is drawn at now: 1, or less when it is squeezed.
    double scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    quv::QuvTextStyle _style;
};

} // namespace tavlo
