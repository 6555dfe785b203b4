#include "tavlo/ui/settings/settings_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "tavlo/app_scope.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/currency_texts.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/print_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/about_page.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/print_preview.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/theme_page.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

QString settingsThemeEntryText(const L& l)
{
    return l.theme() + QStringLiteral("  ·  ") + ThemePage::name(l, quv::QuvTheme::p());
}

} // namespace

SettingsPage::SettingsPage(LockLevel level, QWidget* parent)
    : Page(parent)
    , _level(level)
{
    setObjectName(QStringLiteral("settingsPage"));
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _bar = new quv::QuvAppBar(texts.settings());
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    auto* theme = new QPushButton(settingsThemeEntryText(texts));
    theme->setObjectName(QStringLiteral("settings.theme"));
    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, theme,
        [theme] { theme->setText(settingsThemeEntryText(AppScope::of(theme).l())); });
    connect(theme, &QPushButton::clicked, this, [this] {
        act(SettingsLock::allow(this, QStringLiteral("theme")), [this](bool allowed) {
            if (allowed)
                ThemePage::open(this);
        });
    });
    auto* currencies = new QPushButton(CurrencyTexts::title.of(texts));
    currencies->setObjectName(QStringLiteral("settings.currencies"));
    connect(currencies, &QPushButton::clicked, this, [this] {
        act(SettingsLock::allow(this, QStringLiteral("currencies")), [this](bool allowed) {
            if (allowed)
                openCurrencies(this);
        });
    });
    // The master-data lists.
    auto* stores = new QPushButton(texts.stores());
    stores->setObjectName(QStringLiteral("settings.stores"));
    connect(stores, &QPushButton::clicked, this, [this] { openStores(this); });
    auto* payMethods = new QPushButton(texts.payMethods());
    payMethods->setObjectName(QStringLiteral("settings.payMethods"));
    connect(payMethods, &QPushButton::clicked, this, [this] { openPayMethods(this); });
    auto* expenses = new QPushButton(texts.expenses());
    expenses->setObjectName(QStringLiteral("settings.expenses"));
    connect(expenses, &QPushButton::clicked, this, [this] { openExpenses(this); });
    auto* openingStock = new QPushButton(texts.openingStock());
    openingStock->setObjectName(QStringLiteral("settings.openingStock"));
    connect(openingStock, &QPushButton::clicked, this, [this] { openOpeningStock(this); });
    auto* xcenter = new QPushButton(texts.xcenter());
    xcenter->setObjectName(QStringLiteral("settings.xcenter"));
    connect(xcenter, &QPushButton::clicked, this, [this] {
        act(SettingsLock::allow(this, QStringLiteral("xcenter")), [this](bool allowed) {
            if (allowed)
                openAttributes(this);
        });
    });
    auto* about = new QPushButton(texts.about());
    about->setObjectName(QStringLiteral("settings.about"));
    connect(about, &QPushButton::clicked, this, [this] { AboutPage::open(this); });
    // The print design section's preview and the receipt printer's test prints.
    auto* preview = new QPushButton(texts.printPreview());
    preview->setObjectName(QStringLiteral("settings.printPreview"));
    connect(preview, &QPushButton::clicked, this, [this] { PrintPreviewPage::open(this); });
    auto* testPrint = new QPushButton(texts.testPrint());
    testPrint->setObjectName(QStringLiteral("settings.testPrint"));
    connect(testPrint, &QPushButton::clicked, this,
        [this] { act(_pdf().testRoll(settings().shopName()), [] {}); });
    auto* marginTest = new QPushButton(texts.marginTest());
    marginTest->setObjectName(QStringLiteral("settings.marginTest"));
    connect(marginTest, &QPushButton::clicked, this, [this] { act(_pdf().marginTestRoll(), [] {}); });
    for (QPushButton* entry : { theme, currencies, stores, payMethods, expenses, openingStock, xcenter,
             preview, testPrint, marginTest, about }) {
        entry->setMinimumHeight(48);
        column->addWidget(entry);
    }
    column->addStretch(1);
}

PdfService SettingsPage::_pdf()
{
    return PdfService(
        settings(), std::make_shared<SystemPrintService>(std::make_shared<WidgetPrintDialogs>(control())));
}

} // namespace tavlo
