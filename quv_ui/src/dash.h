#pragma once

#include <QColor>
#include <QMargins>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quv {

class BoxShadowEffect;

// Paints the maker's mark: a fixed outline in a 594 x 517 design box, scaled to the canvas height.
class QuvMarkPainter {
public:
    static constexpr double designWidth = 594;
    static constexpr double designHeight = 517;

    QuvMarkPainter(double opacity, const QColor& colour)
        : _opacity(opacity)
        , _colour(colour)
    {
    }

    double opacity() const { return _opacity; }
    const QColor& colour() const { return _colour; }

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const QuvMarkPainter& old) const;

    // The outline, parsed once from its text form.
    static const QPainterPath& path();
    // Reads the text form: tokens split by single spaces; "Z" closes the figure; "M"/"L" glued to
    // an x coordinate, with y as the next token.
    static QPainterPath parse(const QStringList& strings);

private:
    double _opacity;
    QColor _colour;
};

// The band's content sits inside this marker, so controls can tell they stand on the band.
class OnDeep : public QWidget {
    Q_OBJECT
public:
    explicit OnDeep(QWidget* parent = nullptr);
    // The widget is inside an OnDeep.
    static bool contains(const QWidget* widget);
};

// The taller band of the home screen, with the maker's mark at its top end corner.
class DeepBand : public QWidget {
    Q_OBJECT
public:
    static constexpr double markHeight = 118;
    static constexpr double markEndOffset = 24;
    static constexpr double markTopOffset = -26;

    explicit DeepBand(QWidget* child = nullptr, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    OnDeep* onDeep() const { return _onDeep; }
    QWidget* markLayer() const { return _mark; }
    // Where the mark goes, in the band's coordinates (it reaches above the top and is clipped).
    QRectF markRect() const;
    QuvMarkPainter markPainter() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    QWidget* _child;
    OnDeep* _onDeep;
    QWidget* _mark;
};

struct CoatCardSpec {
    QMargins inset { 14, 14, 14, 14 };
    std::function<void()> onTap;
    std::optional<QColor> borderColor;
    std::optional<QColor> fill;
    double borderWidth = 1;
    double radius = 14;
    bool shadow = false;
    QString semanticsLabel;
    QString key;

    // Chained setters, for callers that name only some of the fields.
    CoatCardSpec& withInset(const QMargins& v)
    {
        inset = v;
        return *this;
    }
    CoatCardSpec& withOnTap(std::function<void()> v)
    {
        onTap = std::move(v);
        return *this;
    }
    CoatCardSpec& withBorderColor(const QColor& v)
    {
        borderColor = v;
        return *this;
    }
    CoatCardSpec& withFill(const QColor& v)
    {
        fill = v;
        return *this;
    }
    CoatCardSpec& withBorderWidth(double v)
    {
        borderWidth = v;
        return *this;
    }
    CoatCardSpec& withRadius(double v)
    {
        radius = v;
        return *this;
    }
    CoatCardSpec& withShadow(bool v)
    {
        shadow = v;
        return *this;
    }
    CoatCardSpec& withSemanticsLabel(const QString& v)
    {
        semanticsLabel = v;
        return *this;
    }
    CoatCardSpec& withKey(const QString& v)
    {
        key = v;
        return *this;
    }
};

// The kit's card: a rounded surface with a border, optional shadows and an optional tap action.
class CoatCard : public QWidget {
    Q_OBJECT
public:
    explicit CoatCard(QWidget* child, CoatCardSpec spec = {}, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    // The colours the card was built with (or set to since).
    const QColor& fill() const { return _to.fill; }
    const QColor& borderColor() const { return _to.border; }
    double borderWidth() const { return _to.width; }
    double radius() const { return _to.radius; }
    bool hasShadow() const { return _shadow != nullptr; }
    bool hasTapAction() const { return static_cast<bool>(_onTap); }
    bool pressed() const { return _pressed; }

    // Changes animate over 200 ms.
    void setFill(const QColor& fill);
    void setBorderColor(const QColor& colour);
    void setBorderWidth(double width);
    void setRadius(double radius);
    bool animating() const;

    // Runs the tap action, as a click does; nothing without one.
    void tap();

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    struct Look {
        QColor fill, border;
        double width = 1, radius = 14;
    };
    void animateTo(const Look& look);
    Look shown() const;

    QWidget* _child;
    std::function<void()> _onTap;
    BoxShadowEffect* _shadow = nullptr;
    Look _from, _to;
    QVariantAnimation _anim;
    bool _pressed = false;
    bool _hovered = false;
};

// A square tile in a category's soft tint with the icon in the category's colour.
class CatIcon : public QWidget {
    Q_OBJECT
public:
    CatIcon(char32_t icon, int colorIndex, double boxSize = 40, double radius = 12, double iconSize = 22,
        QWidget* parent = nullptr);

    char32_t icon() const { return _icon; }
    int colorIndex() const { return _index; }
    QColor fillColour() const { return _fill; }
    QColor glyphColour() const { return _glyph; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char32_t _icon;
    int _index;
    double _box, _radius, _iconSize;
    QColor _fill, _glyph;
};

} // namespace quv
