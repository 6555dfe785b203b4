/*
 * Tests the settings page that manages barcode patterns for scale labels, together with its editor
 * dialog and the sentences that describe a pattern. Two tests call the text functions directly;
 * the others build the page over a stored pattern list and drive it by mouse, keys or direct
 * calls. They then compare the page's own patterns, the text in the settings and what the list and
 * the result box show. Since part of the page's work finishes in the event loop, the tests read a
 * counter (actionsDone or testsShown) before acting and spin until it has grown. Locale and stored
 * text have to be set before the page is made.
 */
#include "ui/page_fixture.h"

#include "support/screen_input.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/ui/scale_labels/scale_pattern_card.h"
#include "tavlo/ui/scale_labels/scale_pattern_dialog.h"
#include "tavlo/ui/scale_labels/scale_pattern_text.h"
#include "tavlo/ui/scale_labels/scale_settings_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace tavlo::test {

namespace {

// The valid starting point of most cases: prefix 2, length 13, item code at [2+5], value at [7+5]
// with 3 decimals. The expected numbers in the tests below rest on this layout, so a change to the
// preset breaks them together.
ScalePattern weightLabel(const QString& name = QStringLiteral("Weight"))
{
    return ScalePattern::weightPreset(name);
}

// Change is called with a ScalePattern& and edits a fresh copy, so a case states just the fields
// in which it differs from the weight label and no case can affect another.
template <typename Change> ScalePattern weightWith(Change change)
{
    ScalePattern p = weightLabel();
    change(p);
    return p;
}

// Fixture that starts the page over a chosen stored list and wraps the waiting. The void helpers
// use fatal assertions, which leave only the helper itself: a test goes on after a failed helper,
// so later checks may fail as a consequence.
class ScaleSettingsPageTest : public PageTest {
protected:
    // Every change is saved at once, in the background: the folder goes only after the last save.
    void TearDown() override
    {
        await(SafePrefsStore::instance()->settled());
        PageTest::TearDown();
    }
    // An empty list writes nothing and leaves the settings as they are, so it does not reset a
    // list stored by an earlier loop round. A test that needs an empty list after such a round has
    // to store "[]" itself.
    ScaleSettingsPage* start(const std::vector<ScalePattern>& stored = {})
    {
        if (!stored.empty())
            settings->setScalePatterns(ScalePattern::encodeList(stored));
        return startWithText();
    }
    // No value leaves the stored text alone, while an empty string is a value and is written. That
    // difference lets a test store the empty text on purpose.
    ScaleSettingsPage* startWithText(const std::optional<QString>& text = std::nullopt)
    {
        if (text)
            settings->setScalePatterns(*text);
        auto* page = add<ScaleSettingsPage>();
        page->resize(root()->size());
        page->show();
        // Clicks and the rectangles of list rows need a window that is really on screen with its
        // layout done, so the helper waits for exposure before it hands the page out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page->window()));
        return page;
    }
    // Triggers one entry of the app bar's add menu.
    void addFromMenu(ScaleSettingsPage* page, const char* key)
    {
        // The action is found by its object name and triggered without opening the menu, which
        // keeps the menu's own event loop out of tests that only need the entry's effect.
        auto* action = page->addMenu()->findChild<QAction*>(QString::fromLatin1(key));
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }
    // Null when no such dialog is found or it has another type, so callers can spin on the result
    // until the editor appears.
    ScalePatternDialog* editor()
    {
        return qobject_cast<ScalePatternDialog*>(dialog(QStringLiteral("scalePatternDialog")));
    }
    // Presses `key` in the open editor and waits until the page has carried the answer out.
    void answer(ScaleSettingsPage* page, const QString& key)
    {
        // Read before the press, because the page may finish the action while the press is still
        // being handled; a count taken afterwards could already include it and the wait would run
        // out.
        const int before = page->actionsDone();
        ScalePatternDialog* open = editor();
        ASSERT_NE(open, nullptr);
        press(open, key);
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Types `text` into the test field as keystrokes and waits for the last one's answer.
    void typeTest(ScaleSettingsPage* page, const QString& text)
    {
        page->testField()->clear();
        page->testField()->setFocus();
        QTest::keyClicks(page->testField(), text);
        ASSERT_EQ(page->testField()->text(), text);
        // Waits for the text and not for a count: an answer to an earlier keystroke may be dropped
        // when a newer one overtakes it, so the number of answers for a typed text is not fixed.
        ASSERT_TRUE(spinUntil([&] { return page->shownText() == text; })) << page->shownText().toStdString();
    }
    // Sets the whole text in one change, which gives one answer to wait for. The text has to
    // differ from the one in the field, since QLineEdit reports no change for an equal text and
    // the counter would stay put.
    void setTest(ScaleSettingsPage* page, const QString& text)
    {
        const int before = page->testsShown();
        page->testField()->setText(text);
        ASSERT_TRUE(spinUntil([&] { return page->testsShown() > before; }));
    }
    QString stored() const { return settings->scalePatterns(); }
    // Saves one catalogue item for the lookup to find and returns the awaited result. `digits` is
    // the number of decimals a weight of this item is shown with, and byWeight decides whether the
    // result box adds its "Sold by weight" note.
    qint64 addItem(const QString& aNa, const QString& code, int digits, bool byWeight)
    {
        db::MatsCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.scaleItem = byWeight ? 1 : 0;
        row.scaleDigits = digits;
        return await(database->catalogue().saveItem(std::move(row), 10, 5));
    }
    static QString title(ScaleSettingsPage* page, int row)
    {
        return page->list()->model()->index(row, 0).data().toString();
    }
    static QStringList problemLines(ScaleSettingsPage* page, int row)
    {
        return page->list()->model()->index(row, 0).data(ScalePatternCard::problemsRole).toStringList();
    }
    // Reads the colour from the label's palette, so it sees a colour set through the palette's
    // WindowText role.
    static QColor ink(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

// The end positions are start plus length: 10 + 5 = 15 for the code, with the preset's 5 digits,
// and 11 + 4 = 15 for the value, both past the preset's length of 13. A code without a sentence
// comes back unchanged in both languages, so an unknown problem still shows something.
TEST(ScalePatternTextTest, EveryProblemCodeHasItsSentenceWithThePatternsNumbers)
{
    LEn en;
    LAr ar;
    ScalePattern p = weightLabel();
    p.codeStart = 10;
    p.valueStart = 11;
    p.valueLen = 4;
    const struct {
        const L* l;
        const char* code;
        QString text;
    } cases[] = {
        { &en, "length", "Barcode length: 0 to 40" },
        { &en, "negative", "Positions cannot be below zero" },
        { &en, "codeLen", "The item code needs at least one digit" },
        { &en, "valueLen", "The value needs 1 to 12 digits" },
        { &en, "codeEnd",
            "The item code (from position 10, 5 digits) ends at 15, past the barcode length 13" },
        { &en, "valueEnd", "The value (from position 11, 4 digits) ends at 15, past the barcode length 13" },
        { &en, "overlap", "The item code and the value overlap" },
        { &en, "prefixDigits", "The prefix must be digits only" },
        { &en, "prefixLong", "The prefix is longer than the barcode" },
        { &en, "decimals", "Decimals must be between 0 and 6" },
        { &en, "somethingNew", "somethingNew" },
        { &ar, "codeEnd",
            QStringLiteral("رقم المادة (من الموضع 10، 5 خانات) ينتهي عند 15، بعد طول الباركود 13") },
        { &ar, "valueEnd",
            QStringLiteral("القيمة (من الموضع 11، 4 خانات) تنتهي عند 15، بعد طول الباركود 13") },
        { &ar, "decimals", QStringLiteral("الخانات العشرية من 0 إلى 6") },
        { &ar, "somethingNew", "somethingNew" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(patternProblemText(*c.l, QString::fromLatin1(c.code), p), c.text) << c.code;
}

// The two stars stand for different things: the first for a cleared prefix, the second for length
// 0, which means any length. The rest is the price preset as it stands: value from position 7 over
// 5 digits with 2 decimals, code from position 2 over 5 digits.
TEST(ScalePatternTextTest, TheDescriptionMarksAnEmptyPrefixAndAnyLengthWithAStar)
{
    LEn en;
    LAr ar;
    ScalePattern any = ScalePattern::pricePreset(QStringLiteral("x"));
    any.prefix.clear();
    any.length = 0;
    EXPECT_EQ(
        ScaleSettingsPage::_describe(en, any), "Prefix * · * · Total price [7+5] /2 · Code starts at [2+5]");
    EXPECT_EQ(ScaleSettingsPage::_describe(ar, any),
        QStringLiteral("البادئة * · * · السعر الإجمالي [7+5] /2 · بداية الرمز [2+5]"));
}

// The preset takes its name from the language in use when it is added, and that word itself is
// what gets stored. The expected pattern is therefore built from the translated name, and the same
// word must then appear as the card's title.
TEST_F(ScaleSettingsPageTest, APresetIsAddedAndStoredAtOnceNamedInTheLanguage)
{
    const struct {
        const char* locale;
        const char* entry;
        QString name;
        QString description;
        bool price;
    } cases[] = {
        { "en", "scalePatterns.addWeight", "Weight", "Prefix 2 · 13 · Weight [7+5] /3 · Code starts at [2+5]",
            false },
        { "en", "scalePatterns.addPrice", "Total price",
            "Prefix 2 · 13 · Total price [7+5] /2 · Code starts at [2+5]", true },
        { "ar", "scalePatterns.addWeight", QStringLiteral("الوزن"),
            QStringLiteral("البادئة 2 · 13 · الوزن [7+5] /3 · بداية الرمز [2+5]"), false },
        { "ar", "scalePatterns.addPrice", QStringLiteral("السعر الإجمالي"),
            QStringLiteral("البادئة 2 · 13 · السعر الإجمالي [7+5] /2 · بداية الرمز [2+5]"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.entry);
        settings->setLocale(QString::fromLatin1(c.locale));
        // The round before has stored a preset, and start() without patterns would leave it there,
        // so the list is emptied by hand.
        settings->setScalePatterns(QStringLiteral("[]"));
        ScaleSettingsPage* page = start();
        // isHidden tells whether the widget itself was hidden, whatever the state of its parents,
        // which makes it a steadier check than isVisible.
        EXPECT_FALSE(page->emptyNote()->isHidden());
        addFromMenu(page, c.entry);
        const ScalePattern expected
            = c.price ? ScalePattern::pricePreset(c.name) : ScalePattern::weightPreset(c.name);
        ASSERT_EQ(page->patterns(), std::vector<ScalePattern> { expected });
        // No dialog: the preset is stored as it is.
        EXPECT_TRUE(host.dialogs.isEmpty());
        EXPECT_EQ(stored(), ScalePattern::encodeList({ expected }));
        EXPECT_EQ(title(page, 0), c.name);
        EXPECT_EQ(page->list()->model()->index(0, 0).data(ScalePatternCard::descriptionRole).toString(),
            c.description);
        EXPECT_TRUE(page->emptyNote()->isHidden());
        // Deleting a widget also takes it out of its parent, so the next round has just its own
        // page, made after the new locale and list were set.
        delete page;
    }
}

TEST_F(ScaleSettingsPageTest, TheAddButtonOpensItsMenuByClickAndTheKeyboardPicksAnEntry)
{
    ScaleSettingsPage* page = start();
    QMenu* menu = page->addMenu();
    // The menu runs its own loop while it is open: it is answered from inside that loop.
    bool opened = false;
    // aboutToShow is emitted before the menu is on screen, so the keys cannot be sent from the
    // slot itself. The queued call runs once the menu's loop handles events; the first Down
    // selects the first entry, the second Down the next one, and Return triggers it and ends the
    // loop.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        opened = true;
        QMetaObject::invokeMethod(
            menu,
            [menu] {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(clickAt(page->addButton())) << coveredBy(page->addButton()).toStdString();
    ASSERT_TRUE(spinUntil([&] { return !page->patterns().empty(); }));
    EXPECT_TRUE(opened);
    // The second entry: the total-price label.
    EXPECT_EQ(page->patterns(),
        std::vector<ScalePattern> { ScalePattern::pricePreset(QStringLiteral("Total price")) });
}

// The editor for a new pattern is filled from the weight preset with an empty name, which is
// already valid, so Save is enabled at once. The name stays empty in the store; "Pattern" is only
// the title shown in its place.
TEST_F(ScaleSettingsPageTest, ACustomPatternSavedUnchangedIsTheWeightLabelWithoutAName)
{
    ScaleSettingsPage* page = start();
    addFromMenu(page, "scalePatterns.addCustom");
    ScalePatternDialog* open = editor();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), "Custom pattern");
    // A new pattern offers no delete.
    EXPECT_EQ(open->findChild<QPushButton*>(QStringLiteral("scalePattern.delete")), nullptr);
    EXPECT_TRUE(open->saveButton()->isEnabled());
    answer(page, QStringLiteral("scalePattern.save"));
    EXPECT_EQ(page->patterns(), std::vector<ScalePattern> { ScalePattern::weightPreset(QString()) });
    EXPECT_EQ(stored(), ScalePattern::encodeList({ ScalePattern::weightPreset(QString()) }));
    EXPECT_EQ(title(page, 0), "Pattern");
}

// One dialog serves all cases. With length 13, a code start of 10 breaks two rules at once: the
// code would end at 10 + 5 = 15, and it would share positions 10 and 11 with the value at 7 to 11.
// Length 12 is still valid, because the value ends exactly at 7 + 5 = 12. The problems must come
// in the listed order, both from the dialog and in its labels.
TEST_F(ScaleSettingsPageTest, TheEditorChecksEveryChangeAndOffersSaveOnlyWithoutProblems)
{
    ScaleSettingsPage* page = start({ weightLabel() });
    page->_edit(0);
    ScalePatternDialog* open = editor();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), "Pattern");
    const struct {
        const char* field;
        QString typed;
        QStringList problems;
        int length; // of the entered pattern
        int codeStart;
    } cases[] = {
        { "scalePattern.length", "41", { "Barcode length: 0 to 40" }, 41, 2 },
        { "scalePattern.codeStart", "10",
            { "The item code (from position 10, 5 digits) ends at 15, past the barcode length 13",
                "The item code and the value overlap" },
            13, 10 },
        // Emptied or not a whole number: the start value.
        { "scalePattern.length", "", {}, 13, 2 },
        { "scalePattern.length", " 12 ", {}, 12, 2 },
        { "scalePattern.length", "1.5", {}, 13, 2 },
        { "scalePattern.codeStart", "", {}, 13, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.typed.toStdString());
        QLineEdit* field = open->field(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        // Back to the pattern's own values first.
        open->field(QStringLiteral("scalePattern.length"))->setText(QStringLiteral("13"));
        // Both fields are reset, not just the one under test, so that a wrong value left by the
        // case before cannot add a problem to this one.
        open->field(QStringLiteral("scalePattern.codeStart"))->setText(QStringLiteral("2"));
        // Selected after the reset, so that the typed keys replace the old value instead of being
        // added to it. An empty text has no keys to send, hence the Backspace, which deletes the
        // selection.
        field->selectAll();
        field->setFocus();
        if (c.typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), c.typed);
        EXPECT_EQ(open->problemTexts(), c.problems);
        EXPECT_EQ(open->saveButton()->isEnabled(), c.problems.isEmpty());
        EXPECT_EQ(open->entered().length, c.length);
        EXPECT_EQ(open->entered().codeStart, c.codeStart);
        const auto shown = open->findChildren<QLabel*>(QStringLiteral("scalePattern.problem"));
        QStringList texts;
        for (const QLabel* label : shown)
            texts << label->text();
        EXPECT_EQ(texts, c.problems);
    }
    // Enter on a disabled Save stores nothing.
    open->field(QStringLiteral("scalePattern.length"))->setText(QStringLiteral("41"));
    // The key is sent straight to the field, and the dialog must stay open with the page's list
    // untouched, so Enter may not get round the check that disables Save.
    QTest::keyClick(open->field(QStringLiteral("scalePattern.length")), Qt::Key_Return);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(page->patterns(), std::vector<ScalePattern> { weightLabel() });

    // Saved with an emptied length field: 13; the name and prefix trimmed.
    open->field(QStringLiteral("scalePattern.length"))->clear();
    open->field(QStringLiteral("scalePattern.name"))->setText(QStringLiteral("  Meat  "));
    open->field(QStringLiteral("scalePattern.prefix"))->setText(QStringLiteral(" 21 "));
    answer(page, QStringLiteral("scalePattern.save"));
    // The code start field is still empty from the last case, so this save depends on its fallback
    // to 2 as well as on the length's fallback to 13.
    ScalePattern expected = weightLabel(QStringLiteral("Meat"));
    expected.prefix = QStringLiteral("21");
    EXPECT_EQ(page->patterns(), std::vector<ScalePattern> { expected });
    EXPECT_EQ(stored(), ScalePattern::encodeList({ expected }));
}

// Each way of closing the editor is run against the same two patterns. A cancelled edit counts as
// a finished action too, so one wait on actionsDone fits both outcomes. The tap beside the dialog
// is driven through reject().
TEST_F(ScaleSettingsPageTest, DeleteRemovesAtOnceWhileCancelAndATapBesideChangeNothing)
{
    const std::vector<ScalePattern> two { weightLabel(QStringLiteral("A")),
        weightLabel(QStringLiteral("B")) };
    const struct {
        const char* what;
        std::function<void(QDialog*)> close;
        std::vector<ScalePattern> left;
    } cases[] = {
        { "delete", [](QDialog* d) { press(d, QStringLiteral("scalePattern.delete")); }, { two[1] } },
        { "cancel", [](QDialog* d) { press(d, QStringLiteral("cancelButton")); }, two },
        { "Esc", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, two },
        { "tap beside", [](QDialog* d) { d->reject(); }, two },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.dialogs.clear();
        // Stores both patterns again, since the delete case leaves only B behind.
        ScaleSettingsPage* page = start(two);
        // The first card, tapped beside its switch.
        QListView* list = page->list();
        // visualRect is given in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list around it.
        const QRect card = list->visualRect(list->model()->index(0, 0));
        ASSERT_TRUE(clickAt(list->viewport(), card.center()));
        ASSERT_TRUE(spinUntil([&] { return editor() != nullptr; }));
        // Taken while the editor is open, so only the closing of this dialog can move the count
        // past it.
        const int before = page->actionsDone();
        c.close(editor());
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
        EXPECT_EQ(page->patterns(), c.left);
        EXPECT_EQ(ScalePattern::decodeList(stored()), c.left);
        // Only the editor was ever shown: no confirmation.
        EXPECT_EQ(host.dialogs.size(), 1);
        delete page;
    }
}

// The tap works on row 1 and the keyboard on row 0, so each way has to change a pattern the other
// has not touched. Space flips the switch of the current row, while Return opens its editor.
TEST_F(ScaleSettingsPageTest, TheSwitchTurnsAPatternOnAndOffByTapAndByKeyboard)
{
    ScaleSettingsPage* page = start({ weightLabel(), ScalePattern::pricePreset(QStringLiteral("P")) });
    ASSERT_TRUE(clickAt(page->list()->viewport(), page->switchRect(1).center()));
    ASSERT_TRUE(spinUntil([&] { return !page->patterns()[1].enabled; }));
    EXPECT_FALSE(ScalePattern::decodeList(stored())[1].enabled);
    EXPECT_TRUE(page->patterns()[0].enabled);
    // The tap on the switch opens no editor.
    spinFor(50);
    EXPECT_TRUE(host.dialogs.isEmpty());

    page->list()->setFocus();
    page->list()->setCurrentIndex(page->list()->model()->index(0, 0));
    QTest::keyClick(page->list(), Qt::Key_Space);
    // Checked without a wait: the key press must have changed both the page's list and the stored
    // text by the time it returns.
    EXPECT_FALSE(page->patterns()[0].enabled);
    EXPECT_FALSE(ScalePattern::decodeList(stored())[0].enabled);
    QTest::keyClick(page->list(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return editor() != nullptr; }));
}

// A pattern that breaks the rules is still a readable one: it stays in the list with a line for
// each problem instead of making the whole list unreadable. Here "2A" is not all digits and 9
// decimals exceed the limit of 6; the emptied name is no problem and only brings the substitute
// title.
TEST_F(ScaleSettingsPageTest, AStoredPatternWithProblemsIsListedWithItsProblemLines)
{
    const ScalePattern faulty = weightWith([](ScalePattern& p) {
        p.name.clear();
        p.prefix = QStringLiteral("2A");
        p.decimals = 9;
    });
    ScaleSettingsPage* page = start({ faulty, weightLabel() });
    EXPECT_EQ(title(page, 0), "Pattern");
    EXPECT_EQ(problemLines(page, 0),
        (QStringList { "The prefix must be digits only", "Decimals must be between 0 and 6" }));
    EXPECT_TRUE(problemLines(page, 1).isEmpty());
    // Taller by its two problem lines.
    const QListView* list = page->list();
    EXPECT_GT(list->visualRect(list->model()->index(0, 0)).height(),
        list->visualRect(list->model()->index(1, 0)).height());
}

// In 2000123012345 the code is 00123 at positions 2 to 6, read as 123, and the value is 01234 at
// positions 7 to 11, which gives 1.234 with 3 decimals. The item's own two decimals shorten it to
// 1.23; an unknown item leaves 1.234 as it is. Both stored patterns fit these barcodes, so the
// result also shows that the first one in the list is used.
TEST_F(ScaleSettingsPageTest, TheTestShowsThePatternTheValueAndTheItem)
{
    addItem(QStringLiteral("لحم"), QStringLiteral("123"), 2, true);
    addItem(QStringLiteral("جبن"), QStringLiteral("77"), 3, false);
    ScaleSettingsPage* page = start({ weightLabel(), ScalePattern::pricePreset(QStringLiteral("")) });
    EXPECT_FALSE(page->resultShown());
    const struct {
        const char* what;
        QString text;
        QString line;
        QString detail;
        bool found;
        bool note;
    } cases[] = {
        { "a weighed item with two decimals", "2000123012345", "Pattern: Weight · code 123 · Weight 1.23",
            QStringLiteral("Item: لحم"), true, true },
        { "an item by the piece", "2000077001250", "Pattern: Weight · code 77 · Weight 0.125",
            QStringLiteral("Item: جبن"), true, false },
        { "an unknown code", "2000999012345", "Pattern: Weight · code 999 · Weight 1.234",
            "No item with code 999", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typeTest(page, c.text);
        ASSERT_TRUE(page->tested());
        // The scan is there even when no item has the code: reading the barcode and finding the
        // item are separate results, and only the second turns the detail line to the danger
        // colour.
        ASSERT_TRUE(page->testScan());
        EXPECT_EQ(page->testItem().has_value(), c.found);
        EXPECT_TRUE(page->resultShown());
        EXPECT_EQ(page->resultLine()->text(), c.line);
        EXPECT_EQ(page->resultDetail()->text(), c.detail);
        EXPECT_EQ(ink(page->resultDetail()), c.found ? quv::C::ink() : quv::C::danger());
        EXPECT_EQ(!page->resultNote()->text().isEmpty(), c.note);
        if (c.note) {
            EXPECT_EQ(page->resultNote()->text(), "Sold by weight (scale)");
        }
    }
    // A blank text hides the box.
    setTest(page, QStringLiteral("   "));
    EXPECT_FALSE(page->tested());
    EXPECT_FALSE(page->resultShown());
}

// The same digits 01234 become 12.34 with the price preset's 2 decimals. The nameless pattern gets
// the Arabic substitute title, the numbers keep their Western digits, and since no item was saved
// the detail line names the missing code.
TEST_F(ScaleSettingsPageTest, ATotalPriceLabelShowsThePriceInArabic)
{
    settings->setLocale(QStringLiteral("ar"));
    ScaleSettingsPage* page = start({ ScalePattern::pricePreset(QString()) });
    setTest(page, QStringLiteral("2000123012345"));
    EXPECT_EQ(page->resultLine()->text(), QStringLiteral("النمط: نمط · الرمز 123 · السعر الإجمالي 12.34"));
    EXPECT_EQ(page->resultDetail()->text(), QStringLiteral("لا مادة بالرمز 123"));
}

// Each case fails for one reason and expects that reason alone. Lengths are listed in pattern
// order without repeats, so 13, 12, 13 gives "13 / 12". A pattern of any length cannot fail on
// length, so its prefix 9 is compared and the text's first two digits are named. With both
// patterns off, even a barcode that would fit gets the answer about the switch.
TEST_F(ScaleSettingsPageTest, ATextNoPatternFitsSaysWhyNot)
{
    const ScalePattern twelve = weightWith([](ScalePattern& p) { p.length = 12; });
    const ScalePattern anyLength = weightWith([](ScalePattern& p) {
        p.length = 0;
        p.prefix = QStringLiteral("9");
    });
    const ScalePattern off = weightWith([](ScalePattern& p) { p.enabled = false; });
    const struct {
        const char* what;
        std::vector<ScalePattern> patterns;
        QString text;
        QString why;
    } cases[] = {
        { "one expected length", { weightLabel() }, "200012301234",
            "The barcode has 12 digits; patterns expect 13" },
        { "each expected length once", { weightLabel(), twelve, weightLabel() }, "20001230123",
            "The barcode has 11 digits; patterns expect 13 / 12" },
        { "a pattern of any length", { anyLength }, "20001", "No pattern starts with 20" },
        { "digits with a space", { weightLabel() }, "2000 123012345",
            "The barcode has letters, spaces or marks" },
        { "every pattern off", { off, off }, "2000123012345", "No pattern is switched on" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScaleSettingsPage* page = start(c.patterns);
        typeTest(page, c.text);
        EXPECT_TRUE(page->tested());
        EXPECT_FALSE(page->testScan());
        EXPECT_TRUE(page->resultShown());
        EXPECT_EQ(page->resultLine()->text(), "No pattern matches");
        EXPECT_EQ(page->resultDetail()->text(), c.why);
        EXPECT_EQ(page->_whyNotText(LEn()), c.why);
        delete page;
    }
}

// The text in the field is not touched: the switch alone must run the test again. The pattern left
// on also expects 13 digits, so length is no obstacle and the reason shown is its prefix 9 against
// a text that begins with 20.
TEST_F(ScaleSettingsPageTest, TurningOffTheOnlyMatchingPatternChangesTheResultAtOnce)
{
    ScaleSettingsPage* page = start({ weightLabel(), weightWith([](ScalePattern& p) { p.prefix = "9"; }) });
    setTest(page, QStringLiteral("2000123012345"));
    ASSERT_TRUE(page->testScan());
    const int before = page->testsShown();
    ASSERT_TRUE(clickAt(page->list()->viewport(), page->switchRect(0).center()));
    ASSERT_TRUE(spinUntil([&] { return page->testsShown() > before; }));
    EXPECT_FALSE(page->testScan());
    EXPECT_EQ(page->resultLine()->text(), "No pattern matches");
    EXPECT_EQ(page->resultDetail()->text(), "No pattern starts with 20");
}

// The lookup is replaced by one that hands out unfinished futures, so the test decides when and in
// which order they are answered. The page has to show only the answer that belongs to the latest
// text.
TEST_F(ScaleSettingsPageTest, AnOlderKeystrokesAnswerNeverReplacesANewerOne)
{
    ScaleSettingsPage* page = start({ weightLabel() });
    std::vector<std::shared_ptr<QPromise<std::optional<db::ItemView>>>> asked;
    page->setItemLookup([&asked](const ScaleScan&) {
        // Shared so that `asked` keeps the promise alive after the lookup returns; a QPromise
        // destroyed before it is finished cancels its future, and the page would then get no late
        // answer to drop. start() marks the future as running before any result is added.
        auto promise = std::make_shared<QPromise<std::optional<db::ItemView>>>();
        promise->start();
        asked.push_back(promise);
        return promise->future();
    });
    const auto itemNamed = [](const QString& name) {
        db::ItemView item;
        item.mat.aNa = name;
        return std::optional<db::ItemView>(item);
    };
    const auto answerOf = [&](size_t i, const QString& name) {
        asked[i]->addResult(itemNamed(name));
        asked[i]->finish();
    };
    page->testField()->setText(QStringLiteral("2000111012345"));
    page->testField()->setText(QStringLiteral("2000222012345"));
    // Both texts were set without running the event loop, so the page must ask for the item
    // directly as the text changes, once for each text.
    ASSERT_EQ(asked.size(), 2u);
    // The newer answer comes first; the older one, after it, is dropped.
    answerOf(1, QStringLiteral("newer"));
    ASSERT_TRUE(spinUntil([&] { return page->testsShown() == 1; }));
    answerOf(0, QStringLiteral("older"));
    spinFor(50);
    // A count of 1 shows that the older answer was dropped and not merely shown and replaced
    // again; the code and item name below confirm which of the two stayed.
    EXPECT_EQ(page->testsShown(), 1);
    EXPECT_EQ(page->testScan()->code, "222");
    EXPECT_EQ(page->resultDetail()->text(), "Item: newer");

    // A keystroke that fits no pattern answers at once; the lookup still on its way is dropped.
    page->testField()->setText(QStringLiteral("2000333012345"));
    page->testField()->setText(QStringLiteral("2000333"));
    // Seven digits do not fit the length of 13, so no fourth lookup is asked for, and the counter
    // has already moved to 2 without the event loop running.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(page->testsShown(), 2);
    answerOf(2, QStringLiteral("late"));
    spinFor(50);
    EXPECT_FALSE(page->testScan());
    EXPECT_EQ(page->resultLine()->text(), "No pattern matches");

    // A page closed while its lookup runs takes nothing from it.
    page->testField()->setText(QStringLiteral("2000444012345"));
    ASSERT_EQ(asked.size(), 4u);
    delete page;
    // Finishing the future after the page is gone checks that its continuation no longer reaches
    // the deleted object.
    answerOf(3, QStringLiteral("gone"));
    spinFor(50);
}

// The three texts are unreadable in different ways: not a list, a number given as a string in one
// entry, and JSON that breaks off. One bad entry is enough to make the whole list unreadable, even
// beside a good one. Every way of replacing the list must ask first, and the old text may be
// overwritten only after a yes.
TEST_F(ScaleSettingsPageTest, AStoredListThatCannotBeReadIsKeptUntilANewListIsConfirmed)
{
    const struct {
        const char* what;
        QString text;
        // How the change that asks is made.
        std::function<void(ScaleSettingsPage*)> change;
        std::vector<ScalePattern> after;
    } cases[] = {
        { "a preset over an object", "{\"length\": 13}",
            [](ScaleSettingsPage* page) { page->_addPreset(false); }, { weightLabel() } },
        { "a new list over a wrong value", R"([{"name":"Meat"},{"length":"13"}])",
            [](ScaleSettingsPage* page) { press(page, QStringLiteral("scalePatterns.startNew")); }, {} },
        { "a custom pattern over broken JSON", R"([{"name":"Fish")",
            [](ScaleSettingsPage* page) {
                ScalePatternEdit edit;
                edit.action = ScalePatternEdit::Action::save;
                edit.pattern = ScalePattern::weightPreset(QStringLiteral("Custom"));
                // Carries out a finished edit without opening the editor, so the confirmation is
                // the only dialog in this case. std::nullopt makes it a new pattern and not a
                // change to a listed one.
                page->_apply(std::nullopt, edit);
            },
            { ScalePattern::weightPreset(QStringLiteral("Custom")) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.dialogs.clear();
        ScaleSettingsPage* page = startWithText(c.text);
        EXPECT_TRUE(page->unreadable());
        EXPECT_FALSE(page->unreadableBox()->isHidden());
        EXPECT_TRUE(page->emptyNote()->isHidden());
        EXPECT_TRUE(page->patterns().empty());

        // Asked, and answered no: the text stays as it was.
        int before = page->actionsDone();
        // The change is made twice in each round, first refused and then confirmed, so a refusal
        // must leave the page in a state from which the same change can be tried again.
        c.change(page);
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
        press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("cancelButton"));
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
        EXPECT_EQ(stored(), c.text);
        EXPECT_TRUE(page->unreadable());
        // The log takes the old text only when it is about to be replaced. The texts of the three
        // cases differ, so an entry written for one cannot satisfy the check of another.
        EXPECT_FALSE(log().contains(c.text));

        // Asked again, and confirmed: the old text goes to the log, then the new list is stored.
        host.dialogs.clear();
        before = page->actionsDone();
        c.change(page);
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
        press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
        EXPECT_FALSE(page->unreadable());
        EXPECT_TRUE(page->unreadableBox()->isHidden());
        EXPECT_EQ(stored(), ScalePattern::encodeList(c.after));
        EXPECT_EQ(page->patterns(), c.after);
        EXPECT_TRUE(log().contains(c.text)) << log().toStdString();
        delete page;
    }
}

// An empty text and a list with blanks inside count as empty, not as unreadable: the empty note
// shows and the warning box stays hidden. With nothing to lose there is no question, and the
// preset is in the settings by the time _addPreset returns, so no wait is needed.
TEST_F(ScaleSettingsPageTest, AnEmptyOrUnsetListIsReadableAndAddsWithoutAQuestion)
{
    for (const QString& text : { QStringLiteral(""), QStringLiteral("[]"), QStringLiteral(" [ ] ") }) {
        SCOPED_TRACE(text.toStdString());
        host.dialogs.clear();
        ScaleSettingsPage* page = startWithText(text);
        EXPECT_FALSE(page->unreadable());
        EXPECT_TRUE(page->unreadableBox()->isHidden());
        EXPECT_FALSE(page->emptyNote()->isHidden());
        page->_addPreset(true);
        EXPECT_TRUE(host.dialogs.isEmpty());
        EXPECT_EQ(
            stored(), ScalePattern::encodeList({ ScalePattern::pricePreset(QStringLiteral("Total price")) }));
        delete page;
    }
}

} // namespace

} // namespace tavlo::test
