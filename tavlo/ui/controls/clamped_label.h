#pragma once

#include <QString>
#include <QWidget>

namespace tavlo {

// Wrapped text of at most `maxLines` lines; what does not fit ends the last line with an ellipsis.
// text() keeps the whole text.
class ClampedLabel : public QWidget {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    // The lines as drawn at the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList _linesFor(int width) const;

    QString _text;
    int _maxLines;
};

} // namespace tavlo
