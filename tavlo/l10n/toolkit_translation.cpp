/*
 * Keeps at most one toolkit translator installed and remembers its locale beside it. A change of
 * language removes the old translator before the new one is loaded, so a failed load leaves the
 * toolkit's own English texts. The layout direction can drive the choice through the same call.
 */
#include "tavlo/l10n/toolkit_translation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace tavlo {

namespace {

// Owned by the application object, so that it goes with it.
QPointer<QTranslator>& toolkitTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

QString& toolkitLocale()
{
    static QString locale;
    return locale;
}

void dropToolkitTranslator()
{
    QPointer<QTranslator>& translator = toolkitTranslator();
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        // Deleting the translator also empties the QPointer, so toolkitTranslator() is null from
        // here on.
        delete translator.data();
    }
    toolkitLocale().clear();
}

} // namespace

bool ToolkitTranslation::use(const QString& locale)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The pointer is tested as well as the locale, because the string outlives an application that
    // took its translator with it.
    if (toolkitTranslator() && toolkitLocale() == locale)
        return true;
    dropToolkitTranslator();
    if (locale.isEmpty() || locale == QLatin1String("en"))
        return false;
    auto* translator = new QTranslator(app);
    // qtbase holds the texts of the widgets and print support modules.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    toolkitTranslator() = translator;
    toolkitLocale() = locale;
    return true;
}

void ToolkitTranslation::followApplicationDirection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const auto follow = [](Qt::LayoutDirection direction) {
        use(direction == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en"));
    };
    // Once per application, however often the program starts in it.
    if (!app->property("tavloToolkitFollows").toBool()) {
        app->setProperty("tavloToolkitFollows", true);
        QObject::connect(app, &QGuiApplication::layoutDirectionChanged, app, follow);
    }
    // The signal reports changes only, so the direction already set is applied here.
    follow(QGuiApplication::layoutDirection());
}

QString ToolkitTranslation::current()
{
    return toolkitTranslator() ? toolkitLocale() : QString();
}

} // namespace tavlo
