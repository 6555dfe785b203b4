#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;
class QToolButton;
class QHBoxLayout;

namespace quv {

// Paints the band behind app bars: `deep` to `deeper` from the top-start to the bottom-end corner
// (a plain `deep` when the two are equal, unless `alwaysGradient`), and the `bandLine` along the
// bottom when it is not fully clear.
void paintBand(QPainter& painter, const QRectF& area, Qt::LayoutDirection direction, bool alwaysGradient);

// The band painted behind every app bar.
class QuvBandFill : public QWidget {
    Q_OBJECT
public:
    explicit QuvBandFill(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

struct QuvAppBarOptions {
    QList<QWidget*> actions;
    std::optional<QColor> backgroundColor;
    QWidget* bottom = nullptr;
    // Fills the whole bar behind its content; a QuvBandFill when left out.
    QWidget* flexibleSpace = nullptr;
    std::optional<QColor> foregroundColor;

    // Chained setters, for callers that name only some of the options.
    QuvAppBarOptions& withActions(QList<QWidget*> v)
    {
        actions = std::move(v);
        return *this;
    }
    QuvAppBarOptions& withBackgroundColor(const QColor& v)
    {
        backgroundColor = v;
        return *this;
    }
    QuvAppBarOptions& withBottom(QWidget* v)
    {
        bottom = v;
        return *this;
    }
    QuvAppBarOptions& withFlexibleSpace(QWidget* v)
    {
        flexibleSpace = v;
        return *this;
    }
    QuvAppBarOptions& withForegroundColor(const QColor& v)
    {
        foregroundColor = v;
        return *this;
    }
};

// The app bar of every page: title, end-side actions, an optional bottom (a tab bar) over the
// band. Colours and text come from the theme's app-bar settings.
class QuvAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 56;

    explicit QuvAppBar(const QString& title, QuvAppBarOptions options = {}, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return _title; }
    const QList<QWidget*>& actions() const { return _options.actions; }
    QWidget* bottom() const { return _options.bottom; }
    QWidget* flexibleSpace() const { return _flexible; }
    const std::optional<QColor>& backgroundColor() const { return _options.backgroundColor; }
    // The colour of the title, the icons and the actions.
    QColor foreground() const { return _foreground; }

    // The leading back button ("quvBack"), hidden until the page that can go back shows it.
    QToolButton* backButton() const { return _back; }
    void setBackVisible(bool visible);

signals:
    void backPressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void updateBackGlyph();
    void alignTitle();

    QuvAppBarOptions _options;
    QColor _foreground;
    QWidget* _flexible = nullptr;
    QLabel* _title = nullptr;
    QToolButton* _back = nullptr;
};

} // namespace quv
