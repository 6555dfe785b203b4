#include "tavlo/l10n/toolkit_translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

namespace tavlo {

namespace {

bool toolkitArabic(const QString& text)
{
    for (QChar c : text) {
        if (c.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

} // namespace

// The program sets the application's direction from its language; the toolkit's texts follow
// each change, back and forth.
TEST(ToolkitTranslationTest, FollowsTheLanguageTheProgramSetsAsTheApplicationsDirection)
{
    ToolkitTranslation::followApplicationDirection();
    EXPECT_EQ(ToolkitTranslation::current(), QString()) << "left to right: English, the toolkit's own";
    struct Case {
        Qt::LayoutDirection direction;
        QString locale;
    };
    for (const Case& c : { Case { Qt::RightToLeft, QStringLiteral("ar") },
             Case { Qt::LeftToRight, QString() }, Case { Qt::RightToLeft, QStringLiteral("ar") } }) {
        SCOPED_TRACE(c.locale.toStdString());
        QGuiApplication::setLayoutDirection(c.direction);
        EXPECT_EQ(ToolkitTranslation::current(), c.locale);
        const bool arabic = !c.locale.isEmpty();
        EXPECT_EQ(toolkitArabic(QCoreApplication::translate("QPrintDialog", "Print")), arabic);
        EXPECT_EQ(toolkitArabic(QCoreApplication::translate("QFileDialog", "Save As")), arabic);
    }
    // Following twice answers each change once and the same way.
    ToolkitTranslation::followApplicationDirection();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(ToolkitTranslation::current(), QString());
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
}

} // namespace tavlo
