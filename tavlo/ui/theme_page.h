#pragma once

#include "tavlo/ui/page.h"

#include <QFuture>
#include <QString>

namespace quv {
class QuvAppBar;
class QuvPalette;
class QuvThemeGrid;
} // namespace quv

namespace tavlo {

class L;

// The appearance page: the palettes as a grid of live previews and a random pick. A choice takes
// effect in the whole program at once and is stored under "theme".
class ThemePage : public Page {
    Q_OBJECT
public:
    explicit ThemePage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; completes when the page is closed.
    static QFuture<void> open(QWidget* from);
    // The palette's display name in the language of `l`; an unknown id comes back as it is.
    static QString name(const L& l, const quv::QuvPalette& palette);
    static QString name(const L& l, const QString& id);

    quv::QuvThemeGrid* grid() const { return _grid; }
    quv::QuvAppBar* appBar() const { return _bar; }

    // What the grid's wear function does: applies the palette, then stores its id.
    void wear(const quv::QuvPalette& palette);

private:
    quv::QuvAppBar* _bar;
    quv::QuvThemeGrid* _grid;
};

} // namespace tavlo
