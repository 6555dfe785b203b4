#include "shot.h"
#include "shot_steps.h"

#include "tavlo/app_scope.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/search_sheet.h"

#include <QMainWindow>

namespace tavlo::shots {

namespace {

// The dashboard's context: where the shared dialogs of the home screen open from.
ControlContext homeContext()
{
    QWidget* home = findShown(QStringLiteral("dashboardPage"));
    if (!home)
        qFatal("screenshots: the dashboard is not shown");
    return ContextX::control(home);
}

// Loads the sample data set into the running program's database and waits for it.
void loadSampleData()
{
    waitShown(QStringLiteral("dashboardPage"));
    QWidget* home = findShown(QStringLiteral("dashboardPage"));
    if (!home)
        qFatal("screenshots: the dashboard is not shown");
    AppScope& scope = AppScope::of(home);
    QFuture<void> done = SampleData::load(scope.db(), scope.settings());
    while (!done.isFinished())
        settle(20);
    settle(300);
}

QFuture<QList<SearchRow>> sampleItems(const L& l, const QString& text)
{
    const QList<SearchRow> all = {
        { inLang(l, "Sugar 1 kg", "سكر 1 كغ"), QStringLiteral("6281000000014"), {} },
        { inLang(l, "Rice, long grain, 5 kg bag", "رز طويل الحبة، كيس 5 كغ"), QStringLiteral("6281000000021"),
            {} },
        { inLang(l, "Sunflower oil 1.8 l", "زيت دوار الشمس 1.8 ل"), QStringLiteral("6281000000038"), {} },
        { inLang(l, "Tea, black, 100 bags", "شاي أسود، 100 كيس"), QStringLiteral("6281000000045"), {} },
    };
    QList<SearchRow> rows;
    for (const SearchRow& row : all) {
        if (text.isEmpty() || row.title.contains(text, Qt::CaseInsensitive))
            rows.append(row);
    }
    return QtFuture::makeReadyFuture(rows);
}

QList<Shot> makeShots()
{
    const auto plain = [](const ShotContext& ctx) { writeSettings(ctx); };
    const auto login = [](const ShotContext& ctx) { writeSettings(ctx, withLogin()); };
    const auto nothing = [](ShotContext&) {};
    return {
        { QStringLiteral("login"), login, nothing, QStringLiteral("loginPage") },
        { QStringLiteral("login-wrong-password"), login,
            [](ShotContext&) {
                waitShown(QStringLiteral("loginPassword"));
                typeIntoFocus(QStringLiteral("0000"), true);
            },
            QStringLiteral("loginPage") },
        { QStringLiteral("start-failure"), writeBrokenDatabase, nothing, QStringLiteral("startFailedPage") },
        { QStringLiteral("start-failure-details"), writeBrokenDatabase,
            [](ShotContext&) {
                waitShown(QStringLiteral("startDetails"));
                click(QStringLiteral("startDetails"));
            },
            QStringLiteral("startDetailsText") },
        { QStringLiteral("home"), plain, nothing, QStringLiteral("dashboardPage") },
        { QStringLiteral("home-touch"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::invoiceStyleKey(), QStringLiteral("touch"));
                values.insert(Settings::shopNameKey(),
                    ctx.lang == QLatin1String("en") ? QStringLiteral("Corner Grocery")
                                                    : QStringLiteral("بقالة الحي"));
                writeSettings(ctx, values);
            },
            nothing, QStringLiteral("dashboardPage") },
        { QStringLiteral("reports"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
            },
            QStringLiteral("reportsPage") },
        { QStringLiteral("daily-summary"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.today"));
                click(QStringLiteral("dash.today"));
                waitShown(QStringLiteral("sum.share"));
            },
            QStringLiteral("summaryPage") },
        { QStringLiteral("comparison"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.comparison"));
                click(QStringLiteral("rep.comparison"));
                waitShown(QStringLiteral("cmp.nothing"));
            },
            QStringLiteral("comparisonPage") },
        { QStringLiteral("coming"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
            },
            QStringLiteral("comingPage") },
        { QStringLiteral("invoice-sale"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.sale"));
                click(QStringLiteral("dash.tile.sale"));
            },
            QStringLiteral("invoiceCode") },
        { QStringLiteral("invoice-purchase"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.purchase"));
                click(QStringLiteral("dash.tile.purchase"));
            },
            QStringLiteral("invoiceCode") },
        { QStringLiteral("invoice-sale-lines"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.sale"));
                waitShown(QStringLiteral("invoiceCode"));
                click(QStringLiteral("invoiceCode"));
                typeIntoFocus(QStringLiteral("6281000000001"), true);
                settle(300);
                typeIntoFocus(QStringLiteral("6281000000009"), true);
                settle(300);
                typeIntoFocus(QStringLiteral("6281000000001"), true);
                settle(300);
            },
            QStringLiteral("invoiceCode") },
        { QStringLiteral("home-sample"), plain, [](ShotContext&) { loadSampleData(); },
            QStringLiteral("dashboardPage") },
        { QStringLiteral("daily-summary-sample"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.today"));
                waitShown(QStringLiteral("range.all"));
                click(QStringLiteral("range.all"));
                waitShown(QStringLiteral("sum.share"));
            },
            QStringLiteral("summaryPage") },
        { QStringLiteral("comparison-sample"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.comparison"));
                click(QStringLiteral("rep.comparison"));
                waitShown(QStringLiteral("range.all"));
                click(QStringLiteral("range.all"));
                settle(300);
            },
            QStringLiteral("comparisonPage") },
        { QStringLiteral("settings"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
            },
            QStringLiteral("settingsPage") },
        { QStringLiteral("theme"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
                waitShown(QStringLiteral("settings.theme"));
                click(QStringLiteral("settings.theme"));
            },
            QStringLiteral("themePage") },
        { QStringLiteral("about"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
                waitShown(QStringLiteral("settings.about"));
                click(QStringLiteral("settings.about"));
            },
            QStringLiteral("aboutPage") },
        { QStringLiteral("opening-stock"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
                waitShown(QStringLiteral("settings.openingStock"));
                click(QStringLiteral("settings.openingStock"));
                waitShown(QStringLiteral("opening.list"));
            },
            QStringLiteral("openingStockPage") },
        { QStringLiteral("damaged-list"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.damaged"));
                click(QStringLiteral("dash.tile.damaged"));
            },
            QStringLiteral("damagedListPage") },
        { QStringLiteral("damaged-entry"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.damaged"));
                click(QStringLiteral("dash.tile.damaged"));
                waitShown(QStringLiteral("damaged.add"));
                click(QStringLiteral("damaged.add"));
            },
            QStringLiteral("damagedEntryPage") },
        { QStringLiteral("settings-password"),
            [](const ShotContext& ctx) {
                QJsonObject values = withLogin();
                values.insert(Settings::requireLoginKey(), false);
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
            },
            QStringLiteral("lockPasswordDialog") },
        { QStringLiteral("password-prompt"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                askPassword(homeContext(), PasswordChecks {});
            },
            QStringLiteral("passwordDialog") },
        { QStringLiteral("confirm"), plain,
            [](ShotContext& ctx) {
                waitShown(QStringLiteral("dashboardPage"));
                confirm(homeContext(),
                    ctx.lang == QLatin1String("en") ? QStringLiteral("Delete this item and its prices?")
                                                    : QStringLiteral("حذف هذه المادة وأسعارها؟"));
            },
            QStringLiteral("confirmDialog") },
        { QStringLiteral("healed-settings"), writeHealedSettings, nothing, QStringLiteral("healNotice") },
        { QStringLiteral("search-sheet"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                const ControlContext home = homeContext();
                const L* l = home.l;
                auto* sheet = new SearchSheet(
                    l, inLang(l, "Items", "المواد"),
                    [l](const QString& text) { return sampleItems(*l, text); }, home.screen);
                sheet->setAttribute(Qt::WA_DeleteOnClose);
                home.host->showDialog(sheet);
            },
            QStringLiteral("searchList") },
    };
}

} // namespace

const QList<Shot>& allShots()
{
    static const QList<Shot> shots = makeShots();
    return shots;
}

} // namespace tavlo::shots
