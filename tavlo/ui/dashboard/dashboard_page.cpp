/*
 * Builds a home page with a title bar, two cards and foldable sections of tiles in one scrolling
 * column. load watches the stores and the transfers; both answers meet in _setLists, which calls
 * _build only when the store flag or the pending count really changes, while a scope change calls
 * _build directly. _build replaces the section widgets with new ones made from sections() and
 * keeps that description in _shown. A tap carries only a tile id to openTile, which looks it up in
 * _shown and pushes the page it makes or waits for.
 */
#include "tavlo/ui/dashboard/dashboard_page.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/controls/page_scroll.h"
#include "tavlo/ui/controls/shown_part.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/dashboard/rates_card.h"
#include "tavlo/ui/dashboard/tile_grid_layout.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/routes/page_targets.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/settings_lock.h"
#include "tavlo/ui/theme_page.h"

#include <QLabel>
#include <QPromise>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavlo {

namespace {

constexpr char32_t dashThemeGlyph = 0xE40A;

// The tile's icon with its badge over the top end corner.
class DashTileIcon : public QWidget {
public:
    // The widget is 72 by 62: the 52 pixel icon with a margin of 10 on both sides and on top, none
    // below. That margin gives the badge room to stick out past the icon's corner. A badge of zero
    // or less leaves the icon alone.
    DashTileIcon(const QString& id, const DashboardPage::Job& job, int badge)
    {
        auto* icon = new quv::CatIcon(job.icon, job.colour, 52, 16, 28, this);
        const int pad = 10;
        setFixedSize(52 + 2 * pad, 52 + pad);
        icon->setGeometry(pad, pad, 52, 52);
        if (badge <= 0)
            return;
        auto* mark = new QLabel(QString::number(badge), this);
        mark->setObjectName(QStringLiteral("dash.tile.") + id + QStringLiteral(".badge"));
        mark->setAlignment(Qt::AlignCenter);
        const auto& scheme = quv::tavloTheme().scheme;
        mark->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-weight: 700;"
                                           " padding: 0 5px;")
                                .arg(scheme.error.name(), scheme.onError.name()));
        // At least as wide as it is high, so a single digit sits in a circle. The right edge is
        // fixed at 70 and a longer number grows towards the icon's start: a width of 20 begins at
        // 50, a width of 30 at 40.
        const int w = std::max(20, mark->sizeHint().width());
        const QRect box(pad + 52 - w + 8, 0, w, 20);
        // Mirrors the box for right-to-left layouts, where the span 50 to 70 becomes 2 to 22. It
        // relies on rect(), so the fixed size has to be set before this.
        mark->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
    }
};

} // namespace

DashboardPage::DashboardPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("dashboardPage"));
    const L& texts = l();

    auto* inner = new QWidget;
    // The fold scope comes first: sections find their controller when they are first polished.
    _fold = new FoldHost(QStringLiteral("dashboard"), inner, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_fold);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _theme = new QToolButton;
    _theme->setObjectName(QStringLiteral("dash.theme"));
    _theme->setToolTip(HomeTexts::appearance.of(texts));
    _theme->setAccessibleName(HomeTexts::appearance.of(texts));
    _theme->setIconSize(QSize(24, 24));
    _theme->setIcon(
        quv::QuvSymbols::icon(dashThemeGlyph, quv::tavloTheme().components.appBar.actionsIconColour));
    connect(_theme, &QToolButton::clicked, this, &DashboardPage::openTheme);
    // The title starts empty because _build sets it, on the first build and again whenever the
    // settings change.
    _bar = new quv::QuvAppBar(QString(),
        quv::QuvAppBarOptions()
            .withActions({ _theme, new FoldAllButton })
            .withFlexibleSpace(new quv::DeepBand));
    _bar->setObjectName(QStringLiteral("dashAppBar"));
    column->addWidget(_bar);

    // Built top down in place: a part put in later is styled again, and a list set into the
    // scroll area full is measured before it has its style.
    auto* scroll = new PageScroll;
    scroll->setObjectName(QStringLiteral("dashScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("dashList"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(16, 14, 16, 20);
    listColumn->setSpacing(0);
    scroll->setWidget(list);
    _today = new TodayCard(list);
    listColumn->addWidget(_today);
    // The gap is a widget of its own so that it can be hidden together with the today card;
    // spacing in the layout would stay behind.
    _todayGap = new QWidget(list);
    _todayGap->setFixedHeight(6);
    listColumn->addWidget(_todayGap);
    _rates = new RatesCard(list);
    listColumn->addWidget(_rates);
    auto* sections = new QWidget(list);
    sections->setObjectName(QStringLiteral("dashSections"));
    // The sections have a column to themselves, so _build can empty and refill it without touching
    // the cards above, and foldSections can read the current sections straight from it.
    _sectionColumn = new QVBoxLayout(sections);
    _sectionColumn->setContentsMargins(0, 8, 0, 0);
    _sectionColumn->setSpacing(8);
    listColumn->addWidget(sections);
    listColumn->addStretch(1);
    if (AppScope* scope = AppScope::find(this)) {
        connect(scope, &AppScope::changed, this, &DashboardPage::_build);
        connect(scope, &AppScope::databaseChanged, this, &DashboardPage::refresh);
    }
    // Comes last because _build uses the bar, both cards and the section column. This first build
    // assumes one store and nothing pending, so the transfers tile can appear only after the
    // streams started in load have answered.
    _build();
}

// Describes the sections as plain data and creates no widgets; the page makers inside run only
// when a tile is opened. The order of the lists here is the order on the screen.
QList<DashboardPage::Section> DashboardPage::sections(
    const L& l, const Settings& settings, bool multiStore, int pendingTransfers)
{
    const auto tile = [&l](const QString& id, const UiText& label, char32_t icon, int colour, int badge = 0) {
        Tile t;
        t.id = id;
        t.label = label.of(l);
        t.job = { icon, colour };
        t.badge = badge;
        // The maker holds its own copies of the id and the title, so it stays usable after the
        // texts passed in here are gone or the language has changed.
        t.page = [id, title = t.label](QWidget* parent) { return PageTargets::tilePage(id, title, parent); };
        return t;
    };
    QList<Tile> sales { tile(QStringLiteral("sale"), HomeTexts::sale, 0xF17E, 8) };
    // The touch sale tile stands between sale and return, and only while the invoice style is
    // "touch".
    if (settings.invoiceStyle() == QLatin1String("touch"))
        sales.append(tile(QStringLiteral("touchSale"), HomeTexts::touchSale, 0xE913, 8));
    sales.append(tile(QStringLiteral("saleReturn"), HomeTexts::saleReturn, 0xE860, 5));
    QList<Tile> stock {
        tile(QStringLiteral("items"), HomeTexts::items, 0xE1A1, 7),
        tile(QStringLiteral("stockCount"), HomeTexts::stockCount, 0xF0C5, 3),
        tile(QStringLiteral("damaged"), HomeTexts::damaged, 0xE16C, 5),
    };
    // With a single store the tile is left out altogether, so a pending count has nowhere to show
    // even when it is above zero.
    if (multiStore)
        stock.append(tile(QStringLiteral("transfers"), HomeTexts::transfers, 0xE8D4, 0, pendingTransfers));
    Tile settingsTile = tile(QStringLiteral("settings"), HomeTexts::settings, 0xE8B8, 9);
    // Settings is the one tile whose page arrives through a future. It has an opener instead of a
    // page maker, and openTile checks for the opener first.
    settingsTile.page = nullptr;
    settingsTile.opener = PageTargets::openSettings;
    // The keys are fixed words while the titles follow the language. _build uses the keys for the
    // fold sections and the object names, so those don't change with a translation.
    return {
        { QStringLiteral("sales"), HomeTexts::sales.of(l), sales },
        { QStringLiteral("purchases"), HomeTexts::purchases.of(l),
            { tile(QStringLiteral("purchase"), HomeTexts::purchase, 0xE8CC, 0),
                tile(QStringLiteral("purchaseReturn"), HomeTexts::purchaseReturn, 0xE31B, 4) } },
        { QStringLiteral("accounts"), HomeTexts::accounts.of(l),
            { tile(QStringLiteral("receipt"), HomeTexts::receipt, 0xEF63, 7),
                tile(QStringLiteral("payment"), HomeTexts::payment, 0xF09B, 6),
                tile(QStringLiteral("statement"), HomeTexts::statement, 0xEF6E, 2),
                tile(QStringLiteral("parties"), HomeTexts::parties, 0xE7EF, 1) } },
        { QStringLiteral("stock"), HomeTexts::stock.of(l), stock },
        { QStringLiteral("other"), HomeTexts::other.of(l),
            { tile(QStringLiteral("reports"), HomeTexts::reports, 0xE26B, 1), settingsTile } },
    };
}

QString DashboardPage::title() const
{
    return _bar->title();
}

FoldController* DashboardPage::foldController() const
{
    return _fold->controller();
}

QList<FoldSection*> DashboardPage::foldSections() const
{
    // Read from the layout rather than from a list kept beside it, so the result matches what is
    // in the column. Items that are not fold sections are skipped.
    QList<FoldSection*> out;
    for (int i = 0; i < _sectionColumn->count(); ++i) {
        if (auto* section = qobject_cast<FoldSection*>(_sectionColumn->itemAt(i)->widget()))
            out.append(section);
    }
    return out;
}

// The two streams answer independently and in no set order, so each passes on only the half it
// knows and leaves the other as nullopt.
void DashboardPage::load()
{
    QPointer<DashboardPage> self(this);
    keep(db().stock().watchStores(
        this,
        [self](const std::vector<db::Store>& stores) {
            if (self)
                self->_setLists(stores.size() > 1, std::nullopt);
        },
        streamFailure()));
    keep(db().stock().watchTransfers(
        this,
        [self](const std::vector<db::TransferSummary>& transfers) {
            if (!self)
                return;
            // Counts the transfers whose isPending is exactly 1; the result becomes the number on
            // the transfers badge.
            const auto pending = std::count_if(transfers.begin(), transfers.end(),
                [](const db::TransferSummary& t) { return t.transfer.isPending == 1; });
            self->_setLists(std::nullopt, int(pending));
        },
        streamFailure()));
}

void DashboardPage::_setLists(std::optional<bool> multiStore, std::optional<int> pending)
{
    // A missing half keeps its present value. Starting from one store and 0 pending, an answer
    // with two stores gives true and 0 and rebuilds; a transfers answer that also counts 0 then
    // changes nothing and returns early, so the tiles aren't rebuilt for no reason.
    const bool nextMulti = multiStore.value_or(_multiStore);
    const int nextPending = pending.value_or(_pending);
    if (nextMulti == _multiStore && nextPending == _pending)
        return;
    // Both values are stored before the build, because _build reads them from the members and
    // takes no arguments.
    _multiStore = nextMulti;
    _pending = nextPending;
    _build();
}

void DashboardPage::_build()
{
    const AppScope& scope = AppScope::of(this);
    const Settings& s = scope.settings();
    const L& texts = scope.l();
    const QString shop = s.shopName();
    // A shop without a name gets the application's title, so the bar is not left blank.
    _bar->setTitle(shop.isEmpty() ? HomeTexts::appTitle.toString() : shop);
    setShown(_theme, !SettingsLock::locked(s, QStringLiteral("theme")));
    setShown(_today, s.showToday());
    setShown(_todayGap, s.showToday());
    setShown(_rates, s.showRates());

    ++_builds;
    // foldSections returns a separate list, so taking widgets out of the column inside this loop
    // doesn't disturb the walk.
    for (FoldSection* old : foldSections()) {
        // Out of the page at once (its key too); deleted later, as a tap inside it may be calling.
        _sectionColumn->removeWidget(old);
        old->hide();
        old->setObjectName(QString());
        old->setParent(nullptr);
        old->deleteLater();
    }
    // From here on openTile knows only the ids in this new list; a tile that has just dropped out
    // can no longer be opened.
    _shown = sections(texts, s, _multiStore, _pending);
    for (const Section& section : _shown) {
        auto* grid = new QWidget;
        grid->setObjectName(QStringLiteral("dash.grid.") + section.key);
        auto* cells = new TileGridLayout(grid, 180, 12, 1.15);
        cells->setContentsMargins(2, 4, 2, 8);
        for (const Tile& t : section.tiles)
            cells->addWidget(_tile(t));
        // Created with the section area as its parent, so the section is already inside the fold
        // host when it is first polished and looks for its controller.
        auto* fold = new FoldSection(FoldSectionSpec(section.key, section.title)
                                         .withCount(int(section.tiles.size()))
                                         .withChildren({ grid })
                                         .withPersist(true)
                                         .withInitiallyOpen(true)
                                         .withCard(false),
            _sectionColumn->parentWidget());
        fold->setObjectName(QStringLiteral("dash:") + section.key);
        _sectionColumn->addWidget(fold);
    }
}

QWidget* DashboardPage::_tile(const Tile& tile)
{
    // The content is assembled first and wrapped in a tappable card at the end. The card carries
    // the tile's key and label, so the whole surface acts as one button.
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addStretch(1);
    column->addWidget(new DashTileIcon(tile.id, tile.job, tile.badge), 0, Qt::AlignHCenter);
    quv::QuvTextStyle labelStyle = ThemeText::titleSmall();
    labelStyle.weight = 600;
    auto* label = new LinesLabel(tile.label, labelStyle, 2);
    label->setObjectName(QStringLiteral("dash.tile.") + tile.id + QStringLiteral(".label"));
    column->addWidget(label);
    column->addStretch(1);
    // Presses have to reach the card, so every widget inside lets the mouse through. The search
    // goes down through all levels, which includes the badge and the icon, but it sees only what
    // has been added by now; a widget added to the tile must come before this loop.
    for (QWidget* w : inner->findChildren<QWidget*>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tap keeps a copy of the id, not the tile itself: the tile belongs to _shown, which the
    // next build replaces.
    QPointer<DashboardPage> self(this);
    const QString id = tile.id;
    auto* card = new quv::CoatCard(inner,
        quv::CoatCardSpec()
            .withKey(QStringLiteral("dash.tile.") + tile.id)
            .withSemanticsLabel(tile.label)
            .withRadius(16)
            .withShadow(true)
            .withInset({ 8, 8, 8, 8 })
            .withOnTap([self, id] {
                if (self)
                    self->openTile(id);
            }));
    return card;
}

// Searches the tiles on the screen now, so an id that is unknown or currently left out does
// nothing. sections() gives each tile a different id, so at most one matches.
void DashboardPage::openTile(const QString& id)
{
    const Tile* found = nullptr;
    for (const Section& section : _shown) {
        for (const Tile& t : section.tiles) {
            if (t.id == id)
                found = &t;
        }
    }
    if (!found)
        return;
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // Without an opener the page is made and pushed at once, with the navigator as its parent. A
    // maker that returns null opens nothing.
    if (!found->opener) {
        if (found->page)
            if (QWidget* page = found->page(nav))
                nav->push(page);
        return;
    }
    step(
        found->opener(this),
        [this](QWidget* page) {
            if (!page)
                return;
            // Looked up again, because the opener may have taken a while and the page may have
            // left its navigator in the meantime.
            Navigator* to = Navigator::of(this);
            if (!to) {
                // Without a navigator nobody takes over the finished page, so it is deleted here.
                delete page;
                return;
            }
            to->push(page);
        },
        [](const std::exception_ptr& error) {
            // An opener that answered nothing opens nothing; one that failed is the application's
            // error, not the home page's: it goes to the error bar as an uncaught one did.
            if (error)
                ErrorReport::report(error);
            return true;
        });
}

void DashboardPage::openTheme()
{
    ThemePage::open(this);
}

} // namespace tavlo
