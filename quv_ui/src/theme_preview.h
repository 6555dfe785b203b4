#pragma once

#include <QWidget>

namespace quv {

class QuvPalette;

// A miniature screen drawn only in the colours of one palette, whatever the current one is: a
// band on top, two field bars and a button.
class ThemePreview : public QWidget {
    Q_OBJECT
public:
    explicit ThemePreview(const QuvPalette& palette, QWidget* parent = nullptr);

    const QuvPalette& palette() const { return _palette; }

    QSize sizeHint() const override { return { 160, 110 }; }
    QSize minimumSizeHint() const override { return { 120, 100 }; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QuvPalette& _palette;
};

} // namespace quv
