#include "quv_ui/src/fx.h"
#include "quv_ui/src/line_label.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

using namespace quv;

namespace {

const QString longArabicName
    = QStringLiteral("سوبر ماركت النور العائلي للمواد الغذائية والمنظفات والأدوات المنزلية");
const QString longLatinName
    = QStringLiteral("Al Noor Family Supermarket for Groceries, Cleaning Supplies and Household Goods");

TEST(QuvLineLabel, LongTextEndsInAnEllipsisWithinItsWidthAndNeverWidensTheLayout)
{
    for (const QString& text : { longArabicName, longLatinName }) {
        QWidget column;
        column.setFixedWidth(300);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QuvLineLabel(text);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        column.show();
        EXPECT_EQ(label->text(), text);
        EXPECT_LE(label->width(), 300);
        EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…")));
        // Shaped text may measure a pixel more than the width it was cut for.
        EXPECT_LE(
            label->fontMetrics().horizontalAdvance(label->shownText()), label->contentsRect().width() + 1);
        // Its start is kept: the cut is at the end only.
        EXPECT_TRUE(text.startsWith(label->shownText().left(8)));
        EXPECT_LT(label->minimumSizeHint().width(), 40);
    }
    QuvLineLabel fits(QStringLiteral("Shop"));
    fits.resize(300, 30);
    EXPECT_EQ(fits.shownText(), QStringLiteral("Shop"));
}

// What is drawn is kept between paints, so it must follow every change that moves the cut.
TEST(QuvLineLabel, TheShownTextFollowsItsTextWidthAndFont)
{
    QuvLineLabel label(longLatinName);
    label.resize(200, 30);
    const QString narrow = label.shownText();
    ASSERT_TRUE(narrow.endsWith(QStringLiteral("…")));

    label.resize(2000, 30);
    EXPECT_EQ(label.shownText(), longLatinName) << "wider";
    label.resize(200, 30);
    EXPECT_EQ(label.shownText(), narrow) << "narrow again";

    QFont larger = label.font();
    larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
    label.setFont(larger);
    EXPECT_LT(label.shownText().size(), narrow.size()) << "a larger font keeps less";
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…")));

    label.setText(QStringLiteral("Shop"));
    EXPECT_EQ(label.shownText(), QStringLiteral("Shop")) << "a new text";
}

TEST(QuvLineLabel, AppBarTitleIsCutWithAnEllipsis)
{
    TavloThemes::setDefaults();
    QuvTheme::use(QuvPalette::teal());
    for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        QuvAppBar bar(direction == Qt::RightToLeft ? longArabicName : longLatinName);
        bar.setLayoutDirection(direction);
        bar.resize(420, bar.sizeHint().height());
        bar.show();
        auto* title = qobject_cast<QuvLineLabel*>(bar.titleLabel());
        ASSERT_NE(title, nullptr);
        EXPECT_LE(title->geometry().right(), bar.width());
        EXPECT_TRUE(title->shownText().endsWith(QStringLiteral("…")));
    }
}

} // namespace
