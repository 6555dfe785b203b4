/*
 * Clicks the two segments of a toggle between amount and percent and checks who decides the shown
 * mode. A bare toggle just reports the wish to its callback and keeps its check until the owner
 * calls setPct. One made by forDocType works on Settings instead, so there a click stores the mode
 * for the document type and the toggle follows at once.
 */
#include "ui/shell/shell_fixture.h"

#include "tavlo/ui/controls/discount_mode_toggle.h"

#include <QPushButton>
#include <QTest>

namespace tavlo::test {
namespace {

TEST(DiscountModeToggleTest, ChoosingTheOtherSegmentReportsItAndShowsTheOwnersMode)
{
    std::vector<bool> chosen;
    DiscountModeToggle toggle(false, QStringLiteral("$"), [&](bool pct) { chosen.push_back(pct); });
    toggle.show();
    EXPECT_EQ(toggle.amountSegment()->text(), QStringLiteral("$"));
    EXPECT_EQ(toggle.percentSegment()->text(), QStringLiteral("%"));
    EXPECT_TRUE(toggle.amountSegment()->isChecked());
    EXPECT_FALSE(toggle.percentSegment()->isChecked());

    QTest::mouseClick(toggle.amountSegment(), Qt::LeftButton);
    EXPECT_TRUE(chosen.empty()) << "the selected segment does nothing";
    EXPECT_TRUE(toggle.amountSegment()->isChecked());

    QTest::mouseClick(toggle.percentSegment(), Qt::LeftButton);
    // One callback with true, the value for percent; the earlier click on the checked segment
    // added nothing.
    EXPECT_EQ(chosen, std::vector<bool>({ true }));
    EXPECT_TRUE(toggle.amountSegment()->isChecked()) << "the owner's mode until it changes it";
    EXPECT_FALSE(toggle.percentSegment()->isChecked());
    toggle.setPct(true);
    EXPECT_TRUE(toggle.percentSegment()->isChecked());
    EXPECT_FALSE(toggle.amountSegment()->isChecked());
}

using DiscountModeSettingTest = ShellTest;

TEST_F(DiscountModeSettingTest, TheSettingsToggleStoresThePercentModeOfItsDocumentType)
{
    std::shared_ptr<Settings> settings = loadSettings();
    std::unique_ptr<DiscountModeToggle> sale(
        DiscountModeToggle::forDocType(*settings, 22, QStringLiteral("Value")));
    sale->show();
    EXPECT_FALSE(sale->isPct());
    QTest::mouseClick(sale->percentSegment(), Qt::LeftButton);
    EXPECT_TRUE(settings->discountPercent(22));
    // The mode is kept per document type: storing it for 22 leaves 23 at false.
    EXPECT_FALSE(settings->discountPercent(23));
    EXPECT_TRUE(sale->isPct());
    EXPECT_TRUE(sale->percentSegment()->isChecked());

    // A second toggle over the same settings must start from the stored value, as it shares no
    // state with the first widget.
    std::unique_ptr<DiscountModeToggle> again(
        DiscountModeToggle::forDocType(*settings, 22, QStringLiteral("Value")));
    again->show();
    EXPECT_TRUE(again->isPct()) << "read back from \"disPercent.22\"";
    QTest::mouseClick(again->amountSegment(), Qt::LeftButton);
    EXPECT_FALSE(settings->discountPercent(22));
    await(SafePrefsStore::instance()->settled());
}

} // namespace
} // namespace tavlo::test
