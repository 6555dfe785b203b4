/*
 * Prepares the support folder of a screenshot run and drives the program's widgets by their object
 * names. The settings writers turn plain values into the store's JSON file, with withLogin and
 * withAdmin adding password entries to the values first. On the widget side, findShown is what the
 * clicks, the typing by name and the shown and gone waits rest on. The waits run the event loop in
 * short turns on the calling thread, so the program goes on working while a step waits for it.
 */
#include "shot_steps.h"
#include "shot.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"
#include "tavlo/services/password_hash.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace tavlo::shots {

namespace {

// Written into the settings file and also given to passwordHash, so the stored hashes are made
// with the same id that the file carries.
const QString shotInstallId = QStringLiteral("screenshots");

QByteArray settingsText(const ShotContext& ctx, QJsonObject values)
{
    // Language and install id replace whatever the caller passed, while a shop name or theme from
    // the caller is kept.
    values.insert(Settings::localeKey(), ctx.lang);
    if (!values.contains(Settings::shopNameKey()))
        values.insert(Settings::shopNameKey(), sampleShopName(ctx.lang));
    values.insert(Settings::installIdKey(), shotInstallId);
    if (const QString theme = qEnvironmentVariable(shotThemeVariable);
        !theme.isEmpty() && !values.contains(Settings::themeIdKey()))
        values.insert(Settings::themeIdKey(), theme);
    QJsonObject stored;
    for (auto it = values.begin(); it != values.end(); ++it)
        stored.insert(SafePrefsStore::keyPrefix() + it.key(), it.value());
    return QJsonDocument(stored).toJson();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. qFatal ends the run, so callers have no result to
    // check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("screenshots: cannot write %s", qPrintable(path));
}

QString settingsPath(const ShotContext& ctx)
{
    return QDir(ctx.supportDir).filePath(SafePrefsStore::defaultFileName());
}

} // namespace

QString sampleShopName(const QString& lang)
{
    return lang == QLatin1String("en")
        ? QStringLiteral("Al Noor Family Supermarket for Groceries, Cleaning Supplies and Household Goods")
        : QStringLiteral("سوبر ماركت النور العائلي للمواد الغذائية والمنظفات والأدوات المنزلية");
}

bool shotKnownTheme(const QString& id)
{
    const QList<const quv::QuvPalette*>& all = quv::QuvPalette::all();
    return std::any_of(all.begin(), all.end(), [&](const quv::QuvPalette* p) { return p->id == id; });
}

void writeSettings(const ShotContext& ctx, QJsonObject values)
{
    writeFile(settingsPath(ctx), settingsText(ctx, std::move(values)));
}

QJsonObject withLogin(QJsonObject values)
{
    values.insert(Settings::requireLoginKey(), true);
    values.insert(Settings::passwordHashKey(), passwordHash(QStringLiteral("1234"), shotInstallId));
    return values;
}

QJsonObject withAdmin(QJsonObject values)
{
    // The hashed text is "admin:boss1", not the bare password, so the same word used for the login
    // would give a different input.
    values.insert(Settings::adminHashKey(),
        passwordHash(QStringLiteral("admin:") + QStringLiteral("boss1"), shotInstallId));
    return values;
}

void writeHealedSettings(const ShotContext& ctx)
{
    // The backup gets the complete settings, while the main file breaks off inside its second key
    // and cannot be parsed as JSON.
    writeFile(settingsPath(ctx) + QStringLiteral(".bak"), settingsText(ctx, {}));
    writeFile(settingsPath(ctx), QByteArrayLiteral("{\"tavlo.locale\": \"ar\", \"tavlo.shop"));
}

void writeBrokenDatabase(const ShotContext& ctx)
{
    // The settings stay valid, so the database is the only broken file. Its 29 characters repeated
    // 200 times make 5800 bytes that do not begin with SQLite's header.
    writeSettings(ctx);
    writeFile(QDir(ctx.supportDir).filePath(QStringLiteral("tavlo.sqlite")),
        QByteArray("This is not a database file. ").repeated(200));
}

QWidget* findShown(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == objectName)
            return top;
        // A hidden widget of the same name is passed over and the search goes on. With several
        // visible ones the first found is returned, so names should be unique among what is on
        // screen.
        for (QWidget* w : top->findChildren<QWidget*>(objectName)) {
            if (w->isVisible())
                return w;
        }
    }
    return nullptr;
}

bool waitShown(const QString& objectName, int ms)
{
    QDeadlineTimer deadline(ms);
    // The look comes before the deadline check, so a widget already visible gives true even with 0
    // ms.
    while (!findShown(objectName)) {
        if (deadline.hasExpired()) {
            qWarning("screenshots: %s not shown after %d ms", qPrintable(objectName), ms);
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // using a whole core.
        QThread::msleep(10);
    }
    return true;
}

bool waitGone(const QString& objectName, int ms)
{
    QDeadlineTimer deadline(ms);
    // Also true at once when the widget has not appeared yet, so wait for it to show first if its
    // closing is what matters.
    while (findShown(objectName)) {
        if (deadline.hasExpired()) {
            qWarning("screenshots: %s still shown after %d ms", qPrintable(objectName), ms);
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            qWarning("screenshots: a wait ran out after %d ms", ms);
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

namespace {

// Where every shown widget of every window is, in one hash.
size_t layoutHash()
{
    size_t hash = 0;
    // The shifted old value makes the order of the calls count, so two widgets that trade values
    // do not cancel out as they would with a plain xor.
    const auto mix
        = [&hash](size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* w : widgets) {
            if (!w->isVisible())
                continue;
            // Measured from the window's own corner, so moving a whole window does not count as a
            // change.
            const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
            mix(std::hash<const void*> {}(w));
            mix(size_t(at.x()) * 73856093u ^ size_t(at.y()) * 19349663u ^ size_t(at.width()) * 83492791u
                ^ size_t(at.height()));
        }
    }
    return hash;
}

} // namespace

bool waitLayoutStill(int quietMs, int ms)
{
    QDeadlineTimer deadline(ms);
    size_t before = layoutHash();
    // With the defaults, a layout that moves until 200 ms is looked at after 0, 150, 300 and 450
    // ms; the last two agree, so the wait ends at about 450 ms. A change undone between two looks
    // goes unnoticed.
    while (!deadline.hasExpired()) {
        settle(quietMs);
        const size_t now = layoutHash();
        if (now == before)
            return true;
        before = now;
    }
    return false;
}

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    // With 0 ms the body does not run and no event is handled.
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool click(const QString& objectName)
{
    QWidget* target = findShown(objectName);
    // qobject_cast accepts null, so a missing widget falls through both casts to the false below.
    if (auto* card = qobject_cast<quv::CoatCard*>(target)) {
        card->tap();
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (!button)
        return false;
    // True means the button was found, not that it reacted: click() does nothing on a disabled
    // button.
    button->click();
    return true;
}

bool tap(const QString& objectName)
{
    QWidget* target = findShown(objectName);
    if (!target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    return true;
}

void typeIntoFocus(const QString& text, bool enter)
{
    QWidget* target = QApplication::focusWidget();
    // Without a focused widget the text is dropped silently; typeInto reports a missing target
    // instead.
    if (!target)
        return;
    QTest::keyClicks(target, text);
    if (enter)
        QTest::keyClick(target, Qt::Key_Return);
}

bool typeInto(const QString& objectName, const QString& text, bool enter)
{
    QWidget* target = findShown(objectName);
    if (!target)
        return false;
    // Without a window manager a new dialog is not made active by itself.
    QApplication::setActiveWindow(target->window());
    // Comes after the activation, because a widget gets the keyboard focus only while its window
    // is active.
    target->setFocus();
    QTest::keyClicks(target, text);
    if (enter)
        QTest::keyClick(target, Qt::Key_Return);
    return true;
}

} // namespace tavlo::shots
