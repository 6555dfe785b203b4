/*
 * Drives the theme page through its cards and reads back the palette in use, the stored theme id,
 * the snack and the translated texts. The palette in use belongs to quv::QuvTheme, not to the page
 * or the fixture, so each test starts from teal and the fixture puts the application default back
 * at the end.
 */
#include "page_fixture.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/pickers.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/theme_page.h"

#include <QLabel>

namespace tavlo::test {

namespace {

class ThemePageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        quv::TavloThemes::setDefaults();
        // A known starting palette lets a test tell a changed palette from an unchanged one.
        quv::QuvTheme::use(quv::QuvPalette::teal());
    }
    void TearDown() override
    {
        // The palette outlives the fixture. Without this line the next test in the process would
        // inherit plum or a random pick.
        quv::QuvTheme::use(quv::QuvTheme::appDefault());
        PageTest::TearDown();
    }

    ThemePage* showPage()
    {
        auto* page = add<ThemePage>();
        page->show();
        return page;
    }
};

TEST_F(ThemePageTest, TappingACardWearsItAtOnceAndStoresItWithoutASnack)
{
    int notices = 0;
    // Connected before the page is built, so the count of 1 below also rules out a notice sent
    // while building it.
    QObject::connect(settings.get(), &Settings::changed, [&notices] { ++notices; });
    ThemePage* page = showPage();
    quv::CoatCard* plum = page->grid()->card(quv::QuvPalette::plum());
    ASSERT_NE(plum, nullptr);
    plum->tap();
    EXPECT_EQ(&quv::QuvTheme::p(), &quv::QuvPalette::plum());
    EXPECT_EQ(settings->themeId(), QStringLiteral("plum"));
    EXPECT_EQ(notices, 1);
    // The absence of a snack cannot be waited for, so the event loop gets some time in which a
    // late one would appear.
    spinFor(20);
    EXPECT_EQ(snack(), QString());
}

TEST_F(ThemePageTest, ARandomPickChangesThePaletteAndSaysWhichInTheSnack)
{
    ThemePage* page = showPage();
    page->grid()->shuffleCard()->tap();
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    const quv::QuvPalette& now = quv::QuvTheme::p();
    // The shuffle has to leave out the palette already worn: a draw of teal would fail here.
    EXPECT_NE(&now, &quv::QuvPalette::teal());
    EXPECT_EQ(settings->themeId(), now.id);
    EXPECT_EQ(snack(), QStringLiteral("Appearance: ") + ThemePage::name(*lookupL(QStringLiteral("en")), now));
}

TEST_F(ThemePageTest, NamesTitleAndTagsFollowTheLanguage)
{
    const auto en = lookupL(QStringLiteral("en"));
    const auto ar = lookupL(QStringLiteral("ar"));
    struct {
        const char* id;
        const char* en;
        const char* ar;
    } const names[] = {
        { "teal", "Turquoise", "فيروزي" },
        { "navy", "Navy", "كحلي" },
        { "blue", "Blue", "أزرق" },
        { "white", "White", "أبيض" },
        { "plum", "Plum", "برقوقي" },
        { "sand", "Sand", "رملي" },
        { "night", "Night", "ليلي" },
        { "coral", "coral", "coral" },
        { "", "", "" },
    };
    // The last two rows are ids without a translation: "coral" comes back unchanged in both
    // languages, and an empty id gives an empty name.
    for (const auto& n : names) {
        EXPECT_EQ(ThemePage::name(*en, QString::fromUtf8(n.id)), QString::fromUtf8(n.en));
        EXPECT_EQ(ThemePage::name(*ar, QString::fromUtf8(n.id)), QString::fromUtf8(n.ar));
    }

    ThemePage* english = showPage();
    EXPECT_EQ(english->appBar()->title(), QStringLiteral("Appearance"));
    delete english;

    settings->setLocale(QStringLiteral("ar"));
    ThemePage* page = showPage();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("المظهر"));
    auto tag = [&](const quv::QuvPalette& q) {
        return page->grid()->card(q)->findChild<QLabel*>(QStringLiteral("themeTag"))->text();
    };
    EXPECT_EQ(tag(quv::QuvPalette::white()), QStringLiteral("الأصلي"));
    EXPECT_EQ(tag(quv::QuvPalette::night()), QStringLiteral("داكن"));
    // Sand has neither tag, but its label must still exist, with empty text.
    EXPECT_EQ(tag(quv::QuvPalette::sand()), QString());
    EXPECT_EQ(page->grid()->shuffleCard()->findChild<QLabel*>(QStringLiteral("themeShuffleLabel"))->text(),
        QStringLiteral("اختر لي"));
    EXPECT_EQ(page->grid()->card(quv::QuvPalette::plum())->accessibleName(), QStringLiteral("برقوقي"));
}

} // namespace

} // namespace tavlo::test
