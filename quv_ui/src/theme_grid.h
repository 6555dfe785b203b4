#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

namespace quv {

class CoatCard;
class QuvPalette;

// What the grid takes from the page: the palettes' names, how a palette is applied, the texts of
// the random-pick card and of the tags, and what follows a random pick.
struct QuvThemeGridSpec {
    std::function<QString(const QuvPalette&)> name;
    std::function<QFuture<void>(const QuvPalette&)> wear;
    QString shuffleLabel;
    QString defaultTag;
    QString darkTag;
    std::function<void(const QuvPalette&)> picked;
};

// The seven palettes as cards with live previews and a random-pick card, in 4, 3 or 2 columns by
// the width of the whole window. The current palette's card is marked and takes no taps; a tap on
// another applies it. The grid does not scroll by itself.
class QuvThemeGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int cellHeight = 184;
    static constexpr int gap = 10;
    static constexpr int maxWidth = 1100;

    explicit QuvThemeGrid(QuvThemeGridSpec spec, QWidget* parent = nullptr);

    // 4 from 1000 logical pixels, 3 from 600, else 2.
    static int columnsFor(int windowWidth);
    // For the window the grid is in now.
    int columns() const;

    // The card of a palette ("theme-" + its id) and the random-pick card ("theme-shuffle").
    CoatCard* card(const QuvPalette& palette) const;
    CoatCard* shuffleCard() const { return _shuffle; }

    // Applies a palette as a tap on its card does.
    void apply(const QuvPalette& palette);
    // One of the palettes other than the current one, drawn uniformly.
    const QuvPalette& randomPick();
    // The random-pick card's tap: draws, applies, then reports the pick.
    void shuffle();

    // Builds the cards again for the current palette and column count.
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _wearThen(const QuvPalette& palette, std::function<void()> next);
    void _watchWindow();
    QWidget* _paletteCard(const QuvPalette& palette);
    QWidget* _shuffleCard();

    QuvThemeGridSpec _spec;
    QWidget* _area;
    QGridLayout* _grid;
    QList<CoatCard*> _cards;
    CoatCard* _shuffle = nullptr;
    int _columns = 0;
    QPointer<QWidget> _window;
    std::optional<QRandomGenerator> _random;
};

} // namespace quv
