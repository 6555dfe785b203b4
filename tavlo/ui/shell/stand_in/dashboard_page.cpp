/*
 * Shows a home screen with the shop's name and a settings button, and builds the settings page in
 * code when that button is pressed. The press first goes through SettingsLock, and the page is
 * made and pushed on the navigator only when that check ends with a level. On the page, the theme
 * entry passes a second check of its own, while the about entry opens directly.
 */
#include "tavlo/ui/shell/stand_in/dashboard_page.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/app_scope.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/about_page.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/settings_lock.h"
#include "tavlo/ui/theme_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

DashboardPage::DashboardPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardPage"));
    const AppScope& scope = AppScope::of(parent);
    const L& l = scope.l();
    const QString shop = scope.settings().shopName();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The shop's name is read once, here, with a fixed title for an empty one; this class does not
    // follow later changes of the setting.
    auto* bar = new quv::QuvAppBar(shop.isEmpty() ? QStringLiteral("QUV Tavlo") : shop);
    bar->setObjectName(QStringLiteral("dashAppBar"));
    column->addWidget(bar);
    auto* body = new QWidget;
    auto* tiles = new QVBoxLayout(body);
    tiles->setContentsMargins(16, 16, 16, 16);
    _settings = new QPushButton(quv::QuvSymbols::icon(0xE8B8, quv::C::accent()), l.settings());
    _settings->setObjectName(QStringLiteral("dash.settings"));
    _settings->setProperty("quvKind", QStringLiteral("tonal"));
    _settings->setMinimumHeight(56);
    tiles->addWidget(_settings, 0, Qt::AlignTop | Qt::AlignLeading);
    tiles->addStretch(1);
    column->addWidget(body, 1);
    connect(_settings, &QPushButton::clicked, this, &DashboardPage::openSettings);
}

void DashboardPage::openSettings()
{
    // The check may finish after the dashboard is gone, so the callback holds a weak pointer and
    // tests it before any use.
    QPointer<DashboardPage> self(this);
    whenFinished(SettingsLock::enter(this), this, [self](QFuture<std::optional<LockLevel>> f) {
        // A result without a level opens nothing. With a level the same page opens whichever it
        // is, as its value is not looked at.
        if (!self || !f.result())
            return;
        // The settings page of its own subsystem comes here; until then an empty titled page.
        const L& l = AppScope::of(self).l();
        // Has no parent yet: the page either goes to the navigator at the end or is deleted there.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("settingsPage"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* bar = new quv::QuvAppBar(l.settings());
        bar->setBackVisible(true);
        column->addWidget(bar);
        // The settings page's "theme" and "about" entries, until that page comes.
        auto* theme
            = new QPushButton(l.theme() + QStringLiteral("  ·  ") + ThemePage::name(l, quv::QuvTheme::p()));
        theme->setObjectName(QStringLiteral("settings.theme"));
        // The button is the context object, so the connection ends with it. The language is looked
        // up anew at each change instead of keeping the reference taken when the page was built.
        QObject::connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, theme, [theme] {
            const L& now = AppScope::of(theme).l();
            theme->setText(now.theme() + QStringLiteral("  ·  ") + ThemePage::name(now, quv::QuvTheme::p()));
        });
        // Entry to the settings is not enough for this one: the theme page opens only when the
        // check for "theme" comes back true.
        QObject::connect(theme, &QPushButton::clicked, page, [page] {
            whenFinished(SettingsLock::allow(page, QStringLiteral("theme")), page, [page](QFuture<bool> f) {
                if (f.result())
                    ThemePage::open(page);
            });
        });
        auto* about = new QPushButton(l.about());
        about->setObjectName(QStringLiteral("settings.about"));
        QObject::connect(about, &QPushButton::clicked, page, [page] { AboutPage::open(page); });
        for (QPushButton* entry : { theme, about }) {
            entry->setMinimumHeight(48);
            column->addWidget(entry);
        }
        column->addStretch(1);
        if (Navigator* nav = Navigator::of(self)) {
            // With the navigator as context, the connection ends when either the bar or the
            // navigator is destroyed.
            QObject::connect(bar, &quv::QuvAppBar::backPressed, nav, [nav] { nav->pop(); });
            nav->push(page);
        } else {
            // No navigator took the page, so it is deleted here, together with the children its
            // layout gave it.
            delete page;
        }
    });
}

} // namespace tavlo
