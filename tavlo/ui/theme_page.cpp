/*
 * Fills the page with an app bar and a scrolling palette grid, and gives the grid callbacks to
 * name, apply and announce a palette. A choice in the grid comes back through these callbacks to
 * wear(), which switches the running theme and writes the id to the settings. open() pushes a new
 * page and hands back a future tied to that page's lifetime.
 */
#include "tavlo/ui/theme_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/pickers.h"
#include "tavlo/l10n/theme_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

ThemePage::ThemePage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("themePage"));
    const L& texts = AppScope::of(this).l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(ThemeTexts::title.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    // The callbacks reach the page through a QPointer, which turns null when the page is
    // destroyed: a late call then yields the bare id or does nothing.
    QPointer<ThemePage> self(this);
    quv::QuvThemeGridSpec spec;
    spec.name = [self](const quv::QuvPalette& q) { return self ? name(self->l(), q) : q.id; };
    spec.wear = [self](const quv::QuvPalette& q) {
        if (self)
            self->wear(q);
        return QtFuture::makeReadyFuture();
    };
    spec.shuffleLabel = ThemeTexts::pickForMe.of(texts);
    spec.defaultTag = ThemeTexts::original.of(texts);
    spec.darkTag = ThemeTexts::dark.of(texts);
    spec.picked = [self](const quv::QuvPalette& q) {
        if (self)
            ContextX::snack(self, ThemeTexts::pickedPrefix.of(self->l()) + name(self->l(), q));
    };

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("themeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(16, 16, 16, 16);
    _grid = new quv::QuvThemeGrid(std::move(spec));
    inner->addWidget(_grid);
    // Takes the spare height, so that a grid shorter than the viewport stays at the top.
    inner->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

void ThemePage::wear(const quv::QuvPalette& palette)
{
    quv::TavloThemes::wear(palette.id);
    settings().setThemeId(palette.id);
}

QFuture<void> ThemePage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    // Shared with the destroyed handler, which keeps the promise alive after this function
    // returns; the future finishes when the page object is destroyed, not when it is merely
    // covered or hidden.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new ThemePage(nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

QString ThemePage::name(const L& l, const quv::QuvPalette& palette)
{
    return name(l, palette.id);
}

QString ThemePage::name(const L& l, const QString& id)
{
    static const struct {
        const char* id;
        const UiText* text;
    } names[] = {
        { "teal", &ThemeTexts::teal },
        { "navy", &ThemeTexts::navy },
        { "blue", &ThemeTexts::blue },
        { "white", &ThemeTexts::white },
        { "plum", &ThemeTexts::plum },
        { "sand", &ThemeTexts::sand },
        { "night", &ThemeTexts::night },
    };
    // Ids are compared exactly, case included: "navy" gives the text ThemeTexts::navy, while
    // "Navy" matches nothing and is returned unchanged.
    for (const auto& n : names) {
        if (id == QLatin1String(n.id))
            return n.text->of(l);
    }
    return id;
}

} // namespace tavlo
