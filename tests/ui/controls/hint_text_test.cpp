/*
 * Checks the short texts that can unfold a longer one, and the bodies that add point chips below
 * them. The long text comes from a lookup by text or key, which is shared by the whole process.
 * HintTextTest puts in a small lookup of its own and takes it out after each test; the
 * HintTextCatalogue tests run without one and read the built-in catalogue. The widgets are then
 * searched by object name to see what was built.
 */
#include "quv_ui/src/more.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/controls/short_lookup.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

using namespace tavlo;

namespace {

// A small catalogue: one hint, one message, rows whose long text adds nothing, a keyed row.
class HintTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A given key decides alone: an unknown key finds nothing, even if the text has a row of
        // its own.
        setShortLookup([](const L*, const QString& text, const QString& key) -> std::optional<ShortHint> {
            if (!key.isEmpty())
                return key == "wipeConfirmDocs"
                    ? std::optional(ShortHint { false, "Keyed long", { { ShortIcon::undo, "Undo point" } } })
                    : std::nullopt;
            // The flag picks the toggle's label: true gives "How?", false gives "Details".
            if (text == "Pick a store")
                return ShortHint { true, "The store whose stock the document moves.", {} };
            if (text == "Saved")
                return ShortHint { false, "Written to the database.",
                    { { ShortIcon::backup, "Backup" }, { ShortIcon::undo, "Undo" } } };
            // This row and the next are found but add nothing for the reader: one is just spaces,
            // the other repeats the short text.
            if (text == "Blank")
                return ShortHint { true, "   ", {} };
            if (text == "Same")
                return ShortHint { true, "Same", {} };
            return std::nullopt;
        });
    }
    // An empty function takes the lookup out again; left in place, these rows would hide the real
    // catalogue from the tests below.
    void TearDown() override { setShortLookup({}); }

    LEn en;
    LAr ar;
};

TEST_F(HintTextTest, TextWithoutACatalogueRowIsPlainText)
{
    HintText hint(&en, "Nothing to add");
    EXPECT_FALSE(hint.hasToggle());
    EXPECT_EQ(hint.findChild<QAbstractButton*>("moreTextToggle"), nullptr);
    EXPECT_EQ(hint.findChild<QLabel*>("hintText")->text(), "Nothing to add");
}

TEST_F(HintTextTest, ToggleLabelFollowsTheRowKindAndLanguage)
{
    const QList<std::tuple<const L*, const char*, const char*>> cases {
        { &en, "Pick a store", "How?" },
        { &ar, "Pick a store", "كيف؟" },
        { &en, "Saved", "Details" },
        { &ar, "Saved", "التفاصيل" },
    };
    for (const auto& [l, text, label] : cases) {
        HintText hint(l, text);
        EXPECT_TRUE(hint.hasToggle()) << text;
        EXPECT_EQ(hint.toggleLabel(), QString::fromUtf8(label));
        // Compares the end alone, so the button may carry something in front of the label.
        EXPECT_TRUE(
            hint.findChild<QAbstractButton*>("moreTextToggle")->text().endsWith(QString::fromUtf8(label)));
    }
}

TEST_F(HintTextTest, LongTextThatAddsNothingGetsNoToggle)
{
    for (const char* text : { "Blank", "Same" }) {
        HintText hint(&en, text);
        EXPECT_FALSE(hint.hasToggle()) << text;
    }
}

TEST_F(HintTextTest, ToggleUnfoldsAndFoldsTheLongText)
{
    HintText hint(&en, "Pick a store");
    // Needed for the checks below: a child of a hidden widget is never visible, so "starts closed"
    // would pass for the wrong reason and the unfolding would fail.
    hint.show();
    auto* longText = hint.findChild<QWidget*>("moreTextLong");
    ASSERT_NE(longText, nullptr);
    EXPECT_EQ(longText->findChild<QLabel*>("moreTextLongText")->text(),
        "The store whose stock the document moves.");
    EXPECT_FALSE(longText->isVisible()) << "starts closed";
    hint.findChild<QAbstractButton*>("moreTextToggle")->click();
    EXPECT_TRUE(longText->isVisible());
    hint.findChild<QAbstractButton*>("moreTextToggle")->click();
    EXPECT_FALSE(longText->isVisible());
    EXPECT_FALSE(hint.isOpen());
}

TEST_F(HintTextTest, KeyedRowIsFoundByItsKey)
{
    // The lookup has no row for this text, so the toggle can come from the key alone.
    HintText hint(&en, "Delete all documents?", "wipeConfirmDocs");
    EXPECT_TRUE(hint.hasToggle());
    EXPECT_EQ(hint.longText(), "Keyed long");
}

TEST_F(HintTextTest, ShortBodyAddsThePointsOnlyWhenTheRowHasThem)
{
    ShortBody withPoints(&en, "Saved");
    EXPECT_EQ(withPoints.pointTexts(), (QStringList { "Backup", "Undo" }));
    EXPECT_NE(withPoints.findChild<QWidget*>("pointChips"), nullptr);

    // The first text has a row without points, the second has no row at all; neither gets an empty
    // chip holder, and both still show their text.
    for (const char* text : { "Pick a store", "Unknown" }) {
        ShortBody plain(&en, text);
        EXPECT_TRUE(plain.pointTexts().isEmpty()) << text;
        EXPECT_EQ(plain.findChild<QWidget*>("pointChips"), nullptr) << text;
        EXPECT_EQ(plain.hint()->text(), text);
    }
}

// Without a lookup put in, the hints read the short-text catalogue itself.
TEST(HintTextCatalogue, HintFindsItsLongTextWithoutWiring)
{
    // Puts in a lookup that finds nothing and then takes it out, which shows that clearing brings
    // the catalogue back rather than leaving the hints without rows.
    setShortLookup([](const L*, const QString&, const QString&) { return std::optional<ShortHint>(); });
    setShortLookup({});

    LEn en;
    LAr ar;
    const QList<std::tuple<const L*, const L*, const char*>> cases {
        { &en, &en, "How?" }, { &ar, &ar, "كيف؟" },
        { nullptr, &ar, "كيف؟" }, // no catalogue given: Arabic, as the controls' other texts
    };
    for (const auto& [given, lang, label] : cases) {
        // The text is made in the language expected to be searched. With a null catalogue that is
        // Arabic, so the hint has to fall back to it to find the row.
        const QString text = UiTexts::marginsHint.of(*lang);
        HintText hint(given, text);
        ASSERT_TRUE(hint.hasToggle()) << text.toStdString();
        EXPECT_EQ(hint.toggleLabel(), QString::fromUtf8(label));
        EXPECT_EQ(hint.longText(), ShortTexts::of(*lang, text)->longText);
    }
}

TEST(HintTextCatalogue, ShortBodyShowsTheKeyedRowsPointsAsChips)
{
    LEn en;
    // The message has a value put into it, so its row is found by the key and not by the finished
    // text.
    ShortBody body(&en, UiTexts::wipeConfirmDocs.of(en, { "Sale invoices" }), "wipeConfirmDocs");
    EXPECT_EQ(body.pointTexts(),
        (QStringList { "Balances, stock change", "Numbering from 1", "Undo: latest only" }));
    auto* chips = body.findChild<quv::PointChips*>("pointChips");
    ASSERT_NE(chips, nullptr);
    ASSERT_EQ(chips->points().size(), 3);
    // A chip keeps its icon as a plain character code, so the enum value is converted before
    // comparing.
    EXPECT_EQ(chips->points()[0].first, char32_t(ShortIcon::warning));
    EXPECT_EQ(chips->points()[1].first, char32_t(ShortIcon::receipt));
    EXPECT_TRUE(body.hint()->hasToggle());
    EXPECT_EQ(body.hint()->toggleLabel(), "Details");
}

TEST(HintTextCatalogue, ShortBodyTextWrapsOverTheWholeWidth)
{
    LEn en;
    ShortBody body(&en, UiTexts::wipeConfirmDocs.of(en, { "Sale invoices" }), "wipeConfirmDocs");
    body.resize(420, 400);
    body.show();
    // Lets pending layout events run; the width read next would otherwise be from before the
    // layout.
    tavlo::test::spinFor(0);
    EXPECT_EQ(body.hint()->width(), 420) << "a narrower hint cuts its wrapped lines off";
}

} // namespace
