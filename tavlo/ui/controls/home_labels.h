#pragma once

#include "quv_ui/src/type.h"

#include <QColor>
#include <QWidget>

namespace tavlo {

// One line of text that, when it is wider than the room it gets, is drawn at a smaller size so
// that it fits whole.
class FitLabel : public QWidget {
    Q_OBJECT
public:
    explicit FitLabel(const quv::QuvTextStyle& style, QWidget* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    // The point size the text is drawn at for the current width.
    double drawnPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    quv::QuvTextStyle _style;
    QString _text;
};

// Text of at most `lines` lines, centred; what does not fit ends with an ellipsis.
class LinesLabel : public QWidget {
    Q_OBJECT
public:
    LinesLabel(const QString& text, const quv::QuvTextStyle& style, int lines, QWidget* parent = nullptr);

    QString text() const { return _text; }
    // The lines as drawn at `width`.
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _lineSpacing() const;
    int _heightOf(const QStringList& lines) const;

    QString _text;
    quv::QuvTextStyle _style;
    int _lines;
    // Layouts ask for the same widths again and again (and the paint for the last of them): the
    // lines of the last width, and the line height, are kept.
    mutable int _linesWidth = -1;
    mutable Qt::LayoutDirection _linesDirection = Qt::LeftToRight;
    mutable QStringList _linesKept;
    mutable double _spacing = -1;
    mutable QSize _hint;
    mutable Qt::LayoutDirection _hintDirection = Qt::LeftToRight;
};

// A glyph of the icon font, drawn mirrored when the layout runs right to left.
class DirectedGlyph : public QWidget {
    Q_OBJECT
public:
    DirectedGlyph(char32_t cp, const QColor& colour, double px, QWidget* parent = nullptr);

    bool mirrored() const { return layoutDirection() == Qt::RightToLeft; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char32_t _cp;
    QColor _colour;
    double _px;
};

} // namespace tavlo
