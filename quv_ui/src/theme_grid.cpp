/*
 * Shows the palettes as cards plus a shuffle card, and replaces all the cards when the theme
 * signals a change or the column count moves, rather than updating them in place. A tap goes
 * through _wearThen, which calls the page's wear hook and carries on once its future has finished;
 * the continuation rebuilds a visible grid and, for a shuffle, then reports the pick. The column
 * count comes from the top-level window, which the grid watches through an event filter from its
 * first show on. Palettes are told apart by address, so callers hand around the registered
 * objects, not copies.
 */
#include "quv_ui/src/theme_grid.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/theme_preview.h"
#include "quv_ui/src/type.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace quv {

namespace {

// One of the code points symbols.cpp outlines itself when the font has no glyph for it; a code
// point known to neither paints nothing.
constexpr char32_t themeGridCurrentGlyph = 0xE668;
constexpr char32_t themeGridShuffleGlyph = 0xE043;

// A one-line text cut with an ellipsis at the width it gets.
class ThemeGridName : public QLabel {
public:
    explicit ThemeGridName(const QString& text)
        : QLabel(text)
    {
        // Ignored lets the layout shrink the label below its text's width, so a long name is cut
        // instead of widening its column.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The cut is worked out at each paint, so text() keeps the full string and a wider card
        // shows more of it.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(),
            int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter)), shown);
    }
};

// A filled circle with an optional ring.
class ThemeGridDot : public QWidget {
public:
    ThemeGridDot(double size, QColor fill, QColor ring, double ringWidth, QWidget* parent = nullptr)
        : QWidget(parent)
        , _fill(std::move(fill))
        , _ring(std::move(ring))
        , _ringWidth(ringWidth)
    {
        setFixedSize(int(size), int(size));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen straddles the ellipse's edge, so the box shrinks by half the ring to keep the
        // stroke inside the widget. With size 26 and ring 2 the ellipse is 24 wide from x = 1, and
        // the stroke covers 0 to 26.
        const double half = _ringWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        painter.setBrush(_fill);
        painter.setPen(_ringWidth > 0 ? QPen(_ring, _ringWidth) : QPen(Qt::NoPen));
        painter.drawEllipse(box);
    }

    QColor _fill, _ring;
    double _ringWidth;
};

// The mark of the current palette's card: a ringed accent circle with a check, 6 pixels from the
// card's top and end edges.
class ThemeGridBadge : public ThemeGridDot {
public:
    explicit ThemeGridBadge(QWidget* card)
        : ThemeGridDot(26, C::accent(), C::coat(), 2, card)
    {
        setObjectName(QStringLiteral("themeCurrentBadge"));
        auto* glyph = new QuvGlyph(themeGridCurrentGlyph, C::onAccent(), 16, this);
        // No layout is involved: 5 + 16 + 5 fills the 26-pixel circle.
        glyph->setGeometry(5, 5, 16, 16);
        // The badge sits in no layout of the card, so it follows the card's size and direction by
        // watching its events.
        card->installEventFilter(this);
        place();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent()
            && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
            place();
        // The event is only observed; returning true would keep the resize from the card itself.
        return false;
    }

private:
    void place()
    {
        const QWidget* card = parentWidget();
        const bool rtl = card->layoutDirection() == Qt::RightToLeft;
        // For a card 240 wide the badge goes to x = 240 - 6 - 26 = 208, or to x = 6 when the
        // layout runs right to left.
        move(rtl ? 6 : card->width() - 6 - width(), 6);
    }
};

} // namespace

QuvThemeGrid::QuvThemeGrid(QuvThemeGridSpec spec, QWidget* parent)
    : QWidget(parent)
    , _spec(std::move(spec))
{
    setObjectName(QStringLiteral("themeGrid"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _area = new QWidget;
    _area->setMaximumWidth(maxWidth);
    _grid = new QGridLayout(_area);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(gap);
    row->addWidget(_area, 1, Qt::AlignTop | Qt::AlignHCenter);
    connect(&QuvTheme::changed(), &QuvPaletteValue::valueChanged, this, [this] { rebuild(); });
    // The grid may not be in its final window yet, so this column count is provisional; showEvent
    // checks it again.
    rebuild();
}

int QuvThemeGrid::columnsFor(int windowWidth)
{
    if (windowWidth >= 1000)
        return 4;
    if (windowWidth >= 600)
        return 3;
    return 2;
}

int QuvThemeGrid::columns() const
{
    return columnsFor(window()->width());
}

CoatCard* QuvThemeGrid::card(const QuvPalette& palette) const
{
    // Must match the key given in _paletteCard. Null comes back when no current card carries the
    // name.
    const QString key = QStringLiteral("theme-") + palette.id;
    for (CoatCard* c : _cards) {
        if (c->objectName() == key)
            return c;
    }
    return nullptr;
}

void QuvThemeGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is settled by the time of the show, and a reparented grid may have a new one, so
    // the filter moves before the columns are compared.
    _watchWindow();
    if (columns() != _columns)
        rebuild();
}

void QuvThemeGrid::_watchWindow()
{
    QWidget* w = window();
    if (w == _window)
        return;
    // The QPointer is null if the old window has been destroyed, so the filter is removed only
    // from a live one.
    if (_window)
        _window->removeEventFilter(this);
    _window = w;
    if (w != this)
        w->installEventFilter(this);
}

bool QuvThemeGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only a resize that crosses a column limit rebuilds: from 1010 to 990 goes from 4 to 3
    // columns, from 990 to 900 does nothing.
    if (watched == _window && event->type() == QEvent::Resize && columns() != _columns)
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void QuvThemeGrid::rebuild()
{
    // A card may be running its own tap when the palette changes: it goes once the tap is over.
    for (CoatCard* c : std::as_const(_cards)) {
        _grid->removeWidget(c);
        // The old card lives on until the event loop deletes it; without its name, a lookup by
        // object name finds the new card only.
        c->setObjectName(QString());
        c->hide();
        c->deleteLater();
    }
    _cards.clear();
    if (_shuffle) {
        _grid->removeWidget(_shuffle);
        _shuffle->setObjectName(QString());
        _shuffle->hide();
        _shuffle->deleteLater();
        _shuffle = nullptr;
    }
    // Recorded before the cells are placed, as both the placement and the later checks in
    // showEvent and eventFilter rely on it.
    _columns = columns();
    int i = 0;
    for (const QuvPalette* p : QuvPalette::all()) {
        QWidget* cell = _paletteCard(*p);
        _grid->addWidget(cell, i / _columns, i % _columns);
        ++i;
    }
    // The shuffle card takes the cell after the last palette: with seven palettes i is 7, so row
    // 1, column 3 in four columns, or row 2, column 1 in three.
    _grid->addWidget(_shuffleCard(), i / _columns, i % _columns);
    // Runs over 4 columns, the most columnsFor returns, so that columns left from a wider layout
    // lose their stretch and take no share of the width.
    for (int c = 0; c < 4; ++c)
        _grid->setColumnStretch(c, c < _columns ? 1 : 0);
}

QWidget* QuvThemeGrid::_paletteCard(const QuvPalette& q)
{
    // Compared by address: a copy of the current palette would not count as current.
    const bool current = &q == &QuvTheme::p();
    const QString name = _spec.name ? _spec.name(q) : q.id;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ThemePreview(q), 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addWidget(new ThemeGridDot(12, q.accent, C::line(), 1), 0, Qt::AlignVCenter);
    auto* label = new ThemeGridName(name);
    label->setObjectName(QStringLiteral("themeName"));
    T::bold(14.5).applyTo(label);
    nameRow->addWidget(label, 1);
    column->addLayout(nameRow);
    QString tagText;
    // The default tag wins over the dark one when a palette is both.
    if (&q == &QuvTheme::appDefault())
        tagText = _spec.defaultTag;
    else if (q.dark)
        tagText = _spec.darkTag;
    auto* tag = new ThemeGridName(tagText);
    tag->setObjectName(QStringLiteral("themeTag"));
    T::reg(C::muted(), 11.5).applyTo(tag);
    // A palette without a tag still gets the empty label at this height, so the previews stay
    // equally tall across the cards.
    tag->setFixedHeight(18);
    column->addWidget(tag);

    CoatCardSpec spec;
    spec.withKey(QStringLiteral("theme-") + q.id).withRadius(18).withShadow(true).withSemanticsLabel(name);
    if (current) {
        // Border and inset add up to 9 in both branches, 2 + 7 here and 1 + 8 below; change them
        // together.
        spec.withBorderColor(C::accent()).withBorderWidth(2).withInset(QMargins(7, 7, 7, 7));
    } else {
        // The tap keeps the address, so the palette has to outlive the card.
        const QuvPalette* target = &q;
        spec.withBorderColor(C::line())
            .withBorderWidth(1)
            .withInset(QMargins(8, 8, 8, 8))
            .withOnTap([this, target] { apply(*target); });
    }
    auto* card = new CoatCard(content, spec);
    card->setFixedHeight(cellHeight);
    if (current)
        new ThemeGridBadge(card);
    _cards.append(card);
    return card;
}

QWidget* QuvThemeGrid::_shuffleCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    auto* tile = new QLabel;
    tile->setFixedSize(52, 52);
    // Rendered at the grid's pixel ratio to stay sharp: 28 logical pixels at ratio 1.5 make a
    // 42-pixel image. The pixmap is fixed until the next rebuild.
    tile->setPixmap(QuvSymbols::pixmap(themeGridShuffleGlyph, C::accent(), 28, devicePixelRatioF()));
    tile->setAlignment(Qt::AlignCenter);
    // HexArgb carries the colour's alpha into the style sheet; the default name format would drop
    // it.
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 16px; }")
                            .arg(C::accentSoft().name(QColor::HexArgb)));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    auto* label = new QLabel(_spec.shuffleLabel);
    label->setObjectName(QStringLiteral("themeShuffleLabel"));
    label->setAlignment(Qt::AlignCenter);
    T::bold(14.5, C::accentDeep()).applyTo(label);
    column->addWidget(label);
    column->addStretch(1);

    _shuffle = new CoatCard(content,
        CoatCardSpec()
            .withKey(QStringLiteral("theme-shuffle"))
            .withBorderColor(C::lineStrong())
            .withBorderWidth(1.5)
            .withFill(QColor(0, 0, 0, 0))
            .withRadius(18)
            .withShadow(false)
            .withSemanticsLabel(_spec.shuffleLabel)
            .withOnTap([this] { shuffle(); }));
    _shuffle->setFixedHeight(cellHeight);
    return _shuffle;
}

void QuvThemeGrid::_wearThen(const QuvPalette& palette, std::function<void()> next)
{
    // With no wear hook, or a future that is not valid, next runs at once, before this method
    // returns.
    QFuture<void> worn = _spec.wear ? _spec.wear(palette) : QFuture<void>();
    if (!worn.isValid()) {
        next();
        return;
    }
    // As a child of the grid the watcher dies with it, and next is then never called.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, next] {
        watcher->deleteLater();
        next();
    });
    // Set after the connection, so that the finished signal of a future that is already done is
    // not missed.
    watcher->setFuture(worn);
}

void QuvThemeGrid::apply(const QuvPalette& palette)
{
    QPointer<QuvThemeGrid> self(this);
    _wearThen(palette, [self] {
        // A hidden grid is not rebuilt here, and self is null once the grid is gone.
        if (self && self->isVisible())
            self->rebuild();
    });
}

const QuvPalette& QuvThemeGrid::randomPick()
{
    // Seeded on the first pick and kept, so later picks continue one sequence.
    if (!_random)
        _random.emplace(QRandomGenerator::securelySeeded());
    QList<const QuvPalette*> candidates;
    for (const QuvPalette* p : QuvPalette::all()) {
        if (p != &QuvTheme::p())
            candidates.append(p);
    }
    // Needs at least one palette besides the current one. With seven palettes there are six
    // candidates, and bounded gives an index from 0 to 5.
    return *candidates.at(int(_random->bounded(quint32(candidates.size()))));
}

void QuvThemeGrid::shuffle()
{
    const QuvPalette& pick = randomPick();
    const QuvPalette* picked = &pick;
    QPointer<QuvThemeGrid> self(this);
    _wearThen(pick, [self, picked] {
        if (!self)
            return;
        if (self->isVisible())
            self->rebuild();
        // Reported after the rebuild, and also when the grid is hidden by then, unlike the rebuild
        // itself.
        if (self->_spec.picked)
            self->_spec.picked(*picked);
    });
}

} // namespace quv
