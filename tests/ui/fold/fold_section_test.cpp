/*
 * Builds fold sections on a live page, drives them by clicks and calls, and checks which open
 * state they settle on and where it is kept. That state can come from the spec, from the host's
 * controller, which holds remembered toggles and the last fold-all, or from the settings under
 * scope plus key. Tests put those sources in place first and make the section last, since it
 * decides its state on joining the page. The animation length is shared by the sections, so the
 * fixture sets it to zero and puts it back.
 */
#include "ui/page_fixture.h"

#include "tavlo/ui/fold.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace tavlo::test {

namespace {

// Stored under the host's scope as "items.lines", a text that stored() and several tests spell
// out, so the two must change together.
const QString foldTestKey = QStringLiteral("lines");

// A page under a fold host with the scope "items"; sections go into its column.
class FoldTest : public PageTest {
protected:
    // The base goes first, as makeHost() needs its root(). With an animation length of 0 a test
    // can check visibility straight after a toggle.
    void SetUp() override
    {
        PageTest::SetUp();
        FoldSection::setAnimationMs(0);
        makeHost();
    }
    void TearDown() override
    {
        FoldSection::setAnimationMs(160);
        PageTest::TearDown();
    }

    // Replaces the host, and with it the controller and its memory; `column` then belongs to the
    // new page. Widgets put in the old column are not carried over, so call this before adding
    // any.
    void makeHost(bool allOpen = false)
    {
        delete host_;
        auto* page = new QWidget;
        column = new QVBoxLayout(page);
        host_ = new FoldHost(QStringLiteral("items"), page, allOpen, root());
        host_->show();
    }
    FoldController& controller() const { return *host_->controller(); }

    // A section made now and put on the page, so that it decides its state.
    FoldSection* add(FoldSectionSpec spec)
    {
        // What is stored and remembered by now decides the state, so set that up before calling
        // this. A test may delete the section itself, as Qt takes a destroyed widget out of its
        // layout.
        auto* section = new FoldSection(std::move(spec));
        column->addWidget(section);
        section->show();
        return section;
    }
    // Makes a new body label on each call, so two sections never share a widget. Persisting is not
    // asked for here; a test that needs it adds withPersist(true).
    static FoldSectionSpec spec(bool initiallyOpen = true, const QString& key = foldTestKey)
    {
        return FoldSectionSpec { key, QStringLiteral("Lines") }
            .withInitiallyOpen(initiallyOpen)
            .withChildren({ new QLabel(QStringLiteral("body")) });
    }
    std::optional<bool> stored() const { return settings->foldOpen(QStringLiteral("items.lines")); }

    FoldHost* host_ = nullptr;
    QVBoxLayout* column = nullptr;
};

// One row of the precedence table. An empty optional leaves its step out, which keeps "nothing
// stored" apart from "stored closed". No row has a count of 0, so one `expected` serves for both
// the decided and the shown state.
struct PrecedenceCase {
    const char* what;
    std::optional<bool> remembered; // put in after the fold-all, if any
    std::optional<bool> foldAll;
    std::optional<bool> stored;
    bool persist;
    bool initiallyOpen;
    std::optional<int> count;
    bool hostAllOpen;
    bool expected;
};

// The order under test is remembered toggle, fold-all, stored value if persisting, a count above
// 40, then initiallyOpen. A row named "beats" gives its two rules opposite answers: a remembered
// true after a fold-all to false must come out open.
TEST_F(FoldTest, TheOpenStateIsDecidedByTheFirstRuleThatHasAnAnswer)
{
    const PrecedenceCase cases[] = {
        { "nothing decides: initiallyOpen", {}, {}, {}, true, true, {}, false, true },
        { "nothing decides: initially closed", {}, {}, {}, true, false, {}, false, false },
        { "count 41 with nothing remembered", {}, {}, {}, true, true, 41, false, false },
        { "count 40 follows initiallyOpen", {}, {}, {}, true, true, 40, false, true },
        { "stored closed beats initiallyOpen", {}, {}, false, true, true, {}, false, false },
        { "stored open beats a count above 40", {}, {}, true, true, true, 41, false, true },
        { "not persisted: the stored value is not read", {}, {}, true, false, false, {}, false, false },
        { "a fold-all beats the stored value", {}, true, false, true, false, {}, false, true },
        { "a fold-all to closed beats initiallyOpen", {}, false, {}, false, true, {}, false, false },
        { "remembered beats the fold-all", true, false, {}, true, false, {}, false, true },
        { "remembered beats the stored value", false, {}, true, true, true, {}, false, false },
        { "a host made all-open decides nothing before a fold-all", {}, {}, {}, true, false, {}, true,
            false },
    };
    int n = 0;
    for (const PrecedenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A key of its own per case, so that nothing is stored unless the case stores it.
        const QString key = QStringLiteral("case%1").arg(++n);
        // A new host per case gives a controller without the fold-all or remembered toggles of the
        // case before.
        makeHost(c.hostAllOpen);
        if (c.stored)
            settings->setFoldOpen(QStringLiteral("items.") + key, *c.stored);
        if (c.foldAll)
            controller().setAll(*c.foldAll);
        // Must follow the fold-all, because setAll() empties what is remembered. The other way
        // round, "remembered beats the fold-all" would lose its remembered value.
        if (c.remembered)
            controller().remember(key, *c.remembered);
        FoldSectionSpec s = spec(c.initiallyOpen, key).withPersist(c.persist);
        s.count = c.count;
        FoldSection* section = add(std::move(s));
        ASSERT_TRUE(section->open().has_value());
        EXPECT_EQ(*section->open(), c.expected);
        EXPECT_EQ(section->shownOpen(), c.expected);
        EXPECT_EQ(section->bodyWidgets().size(), 1) << "the body's widgets stay with the section";
    }
}

// Keeps the decided state apart from the shown one: open() goes on saying true while a count of 0
// hides the body and disables the header.
TEST_F(FoldTest, ACountOfZeroStaysClosedAndGreyedAndIgnoresTaps)
{
    settings->setFoldOpen(QStringLiteral("items.lines"), true);
    FoldSection* section = add(spec().withPersist(true).withCount(0));
    EXPECT_EQ(section->open(), std::optional<bool>(true)) << "the decided state is kept";
    EXPECT_FALSE(section->shownOpen());
    EXPECT_TRUE(section->disabled());
    EXPECT_FALSE(section->header()->isEnabled());
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("foldBody"))->isVisible());

    // Both ways in are tried, the direct call and the header click. A change to the state, the
    // page's memory or the settings here would surface later, once the section has content.
    section->toggle();
    section->header()->click();
    EXPECT_EQ(section->open(), std::optional<bool>(true));
    EXPECT_TRUE(controller().rememberedAll().isEmpty());
    EXPECT_EQ(stored(), std::optional<bool>(true));

    section->setCount(3);
    EXPECT_TRUE(section->shownOpen()) << "a non-zero count shows the decided state";
    EXPECT_TRUE(section->header()->isEnabled());
    EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("foldBody"))->isVisible());
}

// A click on the button makes a fold-all on the controller, which reaches the living section and,
// as that one persists, the settings. The second click takes the same path back to closed.
TEST_F(FoldTest, ExpandAllOpensAClosedPersistedSectionAndStoresIt)
{
    settings->setFoldOpen(QStringLiteral("items.lines"), false);
    auto* button = new FoldAllButton;
    column->addWidget(button);
    button->show();
    FoldSection* section = add(spec().withPersist(true));
    ASSERT_EQ(section->open(), std::optional<bool>(false));
    QToolButton* tool = button->button();
    EXPECT_EQ(tool->toolTip(), QStringLiteral("Expand all"));

    tool->click();
    EXPECT_EQ(section->open(), std::optional<bool>(true));
    EXPECT_EQ(stored(), std::optional<bool>(true));
    EXPECT_EQ(controller().generation(), 1);
    EXPECT_EQ(tool->toolTip(), QStringLiteral("Collapse all")) << "the label follows the controller";

    tool->click();
    EXPECT_EQ(section->open(), std::optional<bool>(false));
    EXPECT_EQ(stored(), std::optional<bool>(false));
    EXPECT_EQ(tool->toolTip(), QStringLiteral("Expand all"));
}

// The button's label and next action come from the controller's all-open flag, not from the
// sections. The flag begins true while the section is closed, so a press turns it to false and the
// section stays as it was.
TEST_F(FoldTest, AHostMadeAllOpenOffersCollapseAllButLeavesTheSectionsAlone)
{
    makeHost(true);
    auto* button = new FoldAllButton;
    column->addWidget(button);
    button->show();
    FoldSection* section = add(spec(false));
    EXPECT_EQ(section->open(), std::optional<bool>(false));
    EXPECT_EQ(button->button()->toolTip(), QStringLiteral("Collapse all"));
    button->press();
    EXPECT_FALSE(controller().allOpen());
    EXPECT_EQ(section->open(), std::optional<bool>(false));
}

TEST_F(FoldTest, ToggleIsRememberedForThePageAndStoredAndAFoldAllOverridesIt)
{
    FoldSection* section = add(spec().withPersist(true));
    section->header()->click();
    EXPECT_EQ(section->open(), std::optional<bool>(false));
    EXPECT_EQ(controller().remembered(foldTestKey), std::optional<bool>(false));
    EXPECT_EQ(stored(), std::optional<bool>(false));

    // Made afresh while the page lives (scrolled away and back): the remembered state comes
    // before the stored one.
    delete section;
    // Memory and settings now disagree, false against true, so the closed state below has to come
    // from the memory.
    settings->setFoldOpen(QStringLiteral("items.lines"), true);
    section = add(spec().withPersist(true));
    EXPECT_EQ(section->open(), std::optional<bool>(false));

    // Two sections with one key share the remembered entry.
    FoldSection* twin = add(spec(true));
    EXPECT_EQ(twin->open(), std::optional<bool>(false));

    // Clears the shared entry and opens both living sections. Left in place, the remembered false
    // would outrank the fold-all.
    controller().setAll(true);
    EXPECT_TRUE(controller().rememberedAll().isEmpty());
    EXPECT_EQ(section->open(), std::optional<bool>(true));
    EXPECT_EQ(twin->open(), std::optional<bool>(true));
    section->toggle();
    EXPECT_EQ(controller().remembered(foldTestKey), std::optional<bool>(false));
    controller().setAll(true);
    EXPECT_EQ(section->open(), std::optional<bool>(true)) << "a second fold-all overrides the toggle";
    EXPECT_EQ(section->seenGeneration(), 2);
}

// With no host above it a section has no controller, so its toggle has no page memory to go to and
// lands in the settings alone, apart from the entry of the same key under "items".
TEST_F(FoldTest, ASectionOutsideAnyScopeIsStoredUnderMisc)
{
    auto* loose = new FoldSection(spec().withPersist(true), root());
    loose->show();
    EXPECT_EQ(loose->controller(), nullptr);
    EXPECT_EQ(loose->storedKey(), QStringLiteral("misc.lines"));
    loose->toggle();
    EXPECT_EQ(settings->foldOpen(QStringLiteral("misc.lines")), std::optional<bool>(false));
    EXPECT_EQ(stored(), std::nullopt);

    auto* button = new FoldAllButton(root());
    button->show();
    EXPECT_FALSE(button->button()->isVisible()) << "no scope, no button";
}

// Built widgets are made on opening and dropped on closing, unlike children, which stay with a
// closed section.
TEST_F(FoldTest, ABuiltBodyExistsOnlyWhileOpenAndTheSubtitleOnlyWhileClosed)
{
    int builds = 0;
    FoldSection* section = add(spec(false)
                                   .withChildren({})
                                   .withSubtitle(QStringLiteral("2 filters"))
                                   .withBodyBuilder([&builds]() -> std::optional<QList<QWidget*>> {
                                       ++builds;
                                       return QList<QWidget*> { new QLabel(QStringLiteral("built")) };
                                   }));
    auto* subtitle = section->findChild<QWidget*>(QStringLiteral("foldSubtitle"));
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(subtitle->isVisible());
    section->toggle();
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(section->bodyWidgets().size(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(section->bodyWidgets().first())->text(), QStringLiteral("built"));
    EXPECT_FALSE(subtitle->isVisible());
    section->toggle();
    EXPECT_TRUE(section->bodyWidgets().isEmpty());
    // bodyWidgets() is empty at once, but the labels may be destroyed later from the event loop,
    // so it has to run before the search.
    spinFor(5);
    for (QLabel* label : section->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("built")) << "a closed built body is gone";

    // A builder that gives nothing falls back to the children.
    FoldSection* plain = add(spec().withBodyBuilder([] { return std::optional<QList<QWidget*>>(); }));
    ASSERT_EQ(plain->bodyWidgets().size(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(plain->bodyWidgets().first())->text(), QStringLiteral("body"));
}

TEST_F(FoldTest, ChangesAnimateWhenOnScreenWithoutHoldingTheState)
{
    FoldSection::setAnimationMs(160);
    FoldSection* section = add(spec());
    section->toggle();
    EXPECT_EQ(section->open(), std::optional<bool>(false)) << "the state changes at once";
    // No events run between the toggle and this check, so the animation cannot have ended yet.
    EXPECT_TRUE(section->animating());
    // Set in the middle of the run: the next toggle must end the running animation and show the
    // body open without starting another.
    FoldSection::setAnimationMs(0);
    section->toggle();
    EXPECT_FALSE(section->animating());
    EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("foldBody"))->isVisible());
}

// A body's content that changed while the section was closed, or changes while it is open,
// shows whole once the section stands open, with the fold's animation and without it.
TEST_F(FoldTest, AnOpenBodyShowsAllOfItsContentAfterItChanged)
{
    for (int ms : { 0, 160 }) {
        SCOPED_TRACE(ms);
        FoldSection::setAnimationMs(ms);
        // A key of its own each time, so that the page remembers nothing of it; room for the
        // section to grow into, as the host stands alone under the window.
        host_->resize(400, 700);
        auto* first = new QLabel(QStringLiteral("first"));
        auto* later = new QLabel(QStringLiteral("later"));
        // Hidden by an explicit call, so it stays hidden when its parent is shown, and the first
        // opening has `first` alone to make room for.
        later->hide();
        FoldSection* section
            = add(FoldSectionSpec { QStringLiteral("grows%1").arg(ms), QStringLiteral("Lines") }
                      .withInitiallyOpen(false)
                      .withChildren({ first, later }));
        auto* body = section->findChild<QWidget*>(QStringLiteral("foldBody"));
        // Whether `w` lies wholly inside the body's shown rectangle.
        const auto shownWhole = [body](QWidget* w) {
            // The widget's rectangle in the body's coordinates. A body 100 high does not contain a
            // label reaching from 20 to 139, so a height kept from before a change is caught.
            const QRect at(w->mapTo(body, QPoint(0, 0)), w->size());
            return w->isVisible() && body->rect().contains(at);
        };
        section->toggle();
        ASSERT_TRUE(spinUntil([&] { return !section->animating(); }));
        ASSERT_TRUE(spinUntil([&] { return shownWhole(first); }));
        section->toggle();
        ASSERT_TRUE(spinUntil([&] { return !section->animating(); }));

        // Changed while closed: the next opening needs room for a further 120 at least, so reusing
        // the height of the first opening would cut `later` off.
        later->show();
        later->setMinimumHeight(120);
        section->toggle();
        ASSERT_TRUE(spinUntil([&] { return !section->animating(); }));
        ASSERT_TRUE(spinUntil([&] { return shownWhole(first); }));
        ASSERT_TRUE(spinUntil([&] { return shownWhole(later); }));

        // Changed while open, from 120 to 260, with no toggle to prompt a new measurement.
        later->setMinimumHeight(260);
        ASSERT_TRUE(spinUntil([&] { return shownWhole(later); }));
        EXPECT_GE(section->height(), 260 + first->height());
        delete section;
    }
}

TEST_F(FoldTest, FoldSectionsCutsAFlatListAtItsHeadings)
{
    auto* loose = new QLabel(QStringLiteral("loose"));
    auto* b = new QLabel(QStringLiteral("b"));
    auto* c = new QLabel(QStringLiteral("c"));
    auto* d = new QLabel(QStringLiteral("d"));
    // `loose` comes before the first heading and stays a plain widget; Shop takes b and c, Empty
    // takes nothing and Tax takes d. That makes 1 + 3 = 4 results.
    const QList<QWidget*> out
        = foldSections({ loose, new FoldHeading(QStringLiteral("Shop"), QStringLiteral("shop")), b, c,
            new FoldHeading(QStringLiteral("Empty"), QStringLiteral("empty"), 0xE8B8),
            new FoldHeading(QStringLiteral("Tax"), QStringLiteral("tax")), d });
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0], loose);
    QStringList names;
    for (QWidget* w : out.mid(1))
        names << w->objectName();
    EXPECT_EQ(names, QStringList({ "fold:shop", "fold:empty", "fold:tax" }));
    auto* shop = qobject_cast<FoldSection*>(out[1]);
    ASSERT_NE(shop, nullptr);
    // The sections decide their state and find their scope on the page, so this comes before the
    // checks of open() and storedKey().
    for (QWidget* w : out.mid(1)) {
        column->addWidget(w);
        w->show();
    }
    EXPECT_EQ(shop->sectionKey(), QStringLiteral("shop"));
    EXPECT_EQ(shop->open(), std::optional<bool>(false)) << "closed at first";
    EXPECT_EQ(shop->storedKey(), QStringLiteral("items.shop"));
    shop->toggle();
    EXPECT_EQ(shop->bodyWidgets(), QList<QWidget*>({ b, c }));
    EXPECT_EQ(settings->foldOpen(QStringLiteral("items.shop")), std::optional<bool>(true)) << "persisted";
    auto* empty = qobject_cast<FoldSection*>(out[2]);
    empty->toggle();
    EXPECT_TRUE(empty->bodyWidgets().isEmpty());
    EXPECT_NE(empty->findChild<QWidget*>(QStringLiteral("foldIcon")), nullptr);

    // Without headings the list comes back as it was; bodyOf replaces a body.
    auto* e = new QLabel(QStringLiteral("e"));
    EXPECT_EQ(foldSections({ e }), QList<QWidget*>({ e }));
    delete e;
    auto* notice = new QLabel(QStringLiteral("locked"));
    QString askedFor;
    const QList<QWidget*> locked = foldSections(
        { new FoldHeading(QStringLiteral("Tax"), QStringLiteral("tax")), new QLabel(QStringLiteral("x")) },
        [&](const QString& key, const QList<QWidget*>&) {
            askedFor = key;
            return QList<QWidget*> { notice };
        });
    ASSERT_EQ(locked.size(), 1) << "a list that begins with a heading has no loose controls";
    // Checked before the section is opened or on the page, so bodyOf has to be called while the
    // list is being cut.
    EXPECT_EQ(askedFor, QStringLiteral("tax"));
    column->addWidget(locked[0]);
    auto* tax = qobject_cast<FoldSection*>(locked[0]);
    tax->show();
    tax->toggle();
    EXPECT_EQ(tax->bodyWidgets(), QList<QWidget*>({ notice }));
}

} // namespace

} // namespace tavlo::test
