#pragma once

#include "quv_ui/src/type.h"

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QWidget>

#include <optional>

class QLabel;

namespace quv {

class QuvGlyph;

// A flow of icon-and-text chips.
class PointChips : public QWidget {
    Q_OBJECT
public:
    using Point = QPair<char32_t, QString>;

    explicit PointChips(QList<Point> points, QWidget* parent = nullptr);

    const QList<Point>& points() const { return _points; }
    // The chips, in the order of the points.
    QList<QWidget*> chips() const { return _chips; }

private:
    QList<Point> _points;
    QList<QWidget*> _chips;
};

// A text with an optional longer explanation that unfolds under a toggle.
class MoreText : public QWidget {
    Q_OBJECT
public:
    MoreText(const QString& text, const QString& longText, const QString& label,
        std::optional<QuvTextStyle> style = std::nullopt, std::optional<Qt::Alignment> align = std::nullopt,
        QWidget* parent = nullptr);

    // The long text is worth showing: not blank and not the text itself.
    bool hasMore() const { return _toggle != nullptr; }
    bool isOpen() const { return _open; }
    void setOpen(bool open);
    // Flips open, as a tap on the toggle does.
    void toggle();

    QLabel* textLabel() const { return _text; }
    QAbstractButton* toggleButton() const { return _toggle; }
    QWidget* longBox() const { return _long; }

signals:
    void openChanged(bool open);

private:
    void render();

    bool _open = false;
    QLabel* _text = nullptr;
    QAbstractButton* _toggle = nullptr;
    QuvGlyph* _toggleGlyph = nullptr;
    QWidget* _long = nullptr;
};

} // namespace quv
