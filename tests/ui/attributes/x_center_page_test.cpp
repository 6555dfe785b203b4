/*
 * Tests the list of attributes, the dialog that edits one, and the fields that take answers to
 * them. A typical test saves rows through the catalogue, opens the page, acts in the dialog and
 * reads the result back from the database instead of trusting the screen. Two waits hold this
 * together: the page's attribute list tells when rows have arrived, and its count of finished
 * actions tells when a dialog's answer has been carried out. The last test needs no page, as it
 * builds attributes by hand and checks the answer fields over a plain vector.
 */
#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/x_answer.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/attributes/x_center_edit_dialog.h"
#include "tavlo/ui/attributes/x_center_page.h"
#include "tavlo/ui/controls/x_answer_fields.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

namespace tavlo::test {

namespace {

class XCenterPageTest : public PageTest {
protected:
    // Returns once the first list has arrived. An empty list counts as arrived, because the wait
    // is for the optional to hold a value and not for rows.
    XCenterPage* start()
    {
        auto* page = add<XCenterPage>();
        page->resize(700, 600);
        page->show();
        EXPECT_TRUE(spinUntil([&] { return page->attributes().has_value(); }));
        return page;
    }
    // A timeout here marks the test as failed but leaves just this helper, since ASSERT_TRUE
    // returns from the function it stands in; the calling test goes on.
    void waitRows(XCenterPage* page, size_t n)
    {
        ASSERT_TRUE(spinUntil([&] { return page->attributes() && page->attributes()->size() == n; }));
    }
    // Opens the dialog of `x` (or a new one) and waits for it.
    XCenterEditDialog* openDialog(XCenterPage* page, const std::optional<db::XCenter>& x)
    {
        // Earlier dialogs are forgotten first, so that the wait below cannot end on one that a
        // previous call opened.
        host.dialogs.clear();
        page->_edit(x);
        EXPECT_TRUE(spinUntil([&] { return dialog("xCenterDialog") != nullptr; }));
        return qobject_cast<XCenterEditDialog*>(dialog("xCenterDialog"));
    }
    // Presses a dialog button and waits until the page has carried the answer out.
    void finish(XCenterPage* page, QWidget* dlg, const QString& key)
    {
        // Read before the press: an action that finishes during the press itself is then still
        // seen as a change.
        const int before = page->actionsDone();
        press(dlg, key);
        ASSERT_TRUE(spinUntil([&] { return page->actionsDone() > before; }));
    }
    // Writes straight through the catalogue, without the dialog, and returns the id of the saved
    // attribute.
    qint64 addAttribute(
        const QString& name, qint64 type, const QStringList& choices = {}, bool required = false)
    {
        db::XCentersCompanion row;
        row.aNa = name;
        row.type = type;
        row.required = required ? 1 : 0;
        return await(database->catalogue().saveXCenter(row, choices));
    }
    // Reads the attribute afresh from the database. An empty result means that it is no longer
    // among the definitions, which is how the tests recognise a deleted or unsaved one.
    std::optional<db::XCenterDef> defOf(qint64 id)
    {
        for (const db::XCenterDef& d : await(database->catalogue().xCenterDefs())) {
            if (d.attribute.id == id)
                return d;
        }
        return std::nullopt;
    }
    // The id must belong to an attribute that still has a definition, because the optional is
    // dereferenced unchecked.
    db::XCenter attributeOf(qint64 id) { return defOf(id)->attribute; }
    static QStringList names(const db::XCenterDef& def)
    {
        QStringList out;
        for (const db::XCenterChoice& c : def.choices)
            out << c.aNa;
        return out;
    }
    // A live sale whose one line answers the attribute; returns the invoice's GUID.
    QString addAnsweredSale(qint64 attributeId)
    {
        const QString guid = db::newGuid();
        // The answer's parts are the attribute's id, its type, the text and the row of the chosen
        // choice; typed text has no choice, hence row 0.
        const QString answers = db::XAnswer::encode({ { attributeId, 3, QStringLiteral("x"), 0 } });
        await(database->run([guid, answers](db::DbContext& c) {
            const qint64 mid = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, ?)"),
                { db::newGuid(), QStringLiteral("صنف") }, { QStringLiteral("tblMats") });
            const qint64 wid = c.scalar(QStringLiteral("SELECT WID FROM tblStocks LIMIT 1")).toInt();
            c.execute(
                QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate) VALUES (?, 22, 1, ?)"),
                { guid, QDateTime::currentDateTime() }, { QStringLiteral("tblSaleInvoice") });
            // GUID_Mat holds the invoice's GUID and so ties the line to it; the deletion test uses
            // the same column to find the line again.
            c.execute(
                QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Price, Mode, "
                               "Vdate, WID, XCenter) VALUES (?, ?, 22, ?, 1, 5, -1, ?, ?, ?)"),
                { db::newGuid(), guid, mid, QDateTime::currentDateTime(), wid, answers },
                { QStringLiteral("tblMatMoves") });
        }));
        return guid;
    }
};

TEST_F(XCenterPageTest, TheListShowsNumberNameTypeAndRequiredOrNothingFound)
{
    XCenterPage* page = start();
    EXPECT_TRUE(page->attributes()->empty());
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("Nothing found"));
    EXPECT_EQ(page->appBar()->title(), scope->l().xcenter());

    // The page is already open and is not told to refresh, so the three rows must reach it as a
    // result of the saves alone.
    addAttribute(QStringLiteral("اللون"), 1, { QStringLiteral("أحمر") }, true);
    addAttribute(QStringLiteral("ملاحظة"), 3);
    addAttribute(QStringLiteral("الوزن"), 4);
    waitRows(page, 3);
    EXPECT_TRUE(page->list()->isVisible());
    // Listed in the order in which the attributes were added; just the first one was saved as
    // required.
    const QStringList subtitles { "Choice list  ·  Required", "Text", "Number" };
    for (int r = 0; r < 3; ++r) {
        const QModelIndex index = page->model()->index(r, 0);
        EXPECT_EQ(index.data(XCenterPage::subtitleRole).toString(), subtitles[r]) << r;
        EXPECT_EQ(index.data(XCenterPage::badgeRole).toString(),
            QString::number((*page->attributes())[size_t(r)].number));
    }
    // Types 2 and 0 have no name of their own and fall back to the choice list.
    const std::pair<qint64, const char*> names[] = { { 1, "Choice list" }, { 3, "Text" }, { 4, "Number" },
        { 2, "Choice list" }, { 0, "Choice list" } };
    for (const auto& [type, name] : names)
        EXPECT_EQ(XCenterPage::typeName(scope->l(), type), QString::fromLatin1(name)) << type;
}

TEST_F(XCenterPageTest, ANewChoiceListDropsItsBlankMiddleChoiceAndTrimsItsNames)
{
    XCenterPage* page = start();
    XCenterEditDialog* dlg = openDialog(page, std::nullopt);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Add - Attribute"));
    EXPECT_EQ(dlg->typeField()->currentData().toLongLong(), 1);
    EXPECT_FALSE(dlg->requiredSwitch()->isChecked());
    EXPECT_TRUE(dlg->choicesShown());
    // A new attribute has nothing to delete yet, so the button is missing; the test for an
    // existing one checks that it is there.
    EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("xCenter.delete")), nullptr);
    dlg->nameField()->setText(QStringLiteral("  المقاس  "));
    dlg->englishField()->setText(QStringLiteral(" Size "));
    dlg->requiredSwitch()->setChecked(true);
    // The middle line holds just spaces, so three lines of text must give two choices, in the
    // order typed.
    dlg->choicesField()->setPlainText(QStringLiteral("كبير\n   \nصغير"));
    finish(page, dlg, QStringLiteral("xCenter.save"));
    waitRows(page, 1);
    const db::XCenterDef def = *defOf((*page->attributes())[0].id);
    EXPECT_EQ(def.attribute.aNa, QStringLiteral("المقاس"));
    EXPECT_EQ(def.attribute.eNa, QStringLiteral("Size"));
    EXPECT_EQ(def.attribute.type, 1);
    EXPECT_EQ(def.attribute.required, 1);
    EXPECT_EQ(names(def), QStringList({ QStringLiteral("كبير"), QStringLiteral("صغير") }));
}

TEST_F(XCenterPageTest, ABlankNameSavesNothing)
{
    XCenterPage* page = start();
    for (const QString& name : { QString(), QStringLiteral("   ") }) {
        XCenterEditDialog* dlg = openDialog(page, std::nullopt);
        dlg->nameField()->setText(name);
        dlg->choicesField()->setPlainText(QStringLiteral("أ"));
        // The page counts the action as done even though nothing is saved, otherwise this wait
        // would run out.
        finish(page, dlg, QStringLiteral("xCenter.save"));
        EXPECT_FALSE(defOf(1).has_value());
        EXPECT_TRUE(snack().isEmpty());
    }
}

TEST_F(XCenterPageTest, SwitchingToTextHidesTheChoicesKeepsTheirTextAndRetiresThemOnSave)
{
    const qint64 id
        = addAttribute(QStringLiteral("اللون"), 1, { QStringLiteral("أحمر"), QStringLiteral("أزرق") });
    XCenterPage* page = start();
    waitRows(page, 1);
    XCenterEditDialog* dlg = openDialog(page, attributeOf(id));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("اللون"));
    EXPECT_EQ(dlg->choicesField()->toPlainText(), QStringLiteral("أحمر\nأزرق"));
    EXPECT_NE(dlg->findChild<QPushButton*>(QStringLiteral("xCenter.delete")), nullptr);
    // The entry is found by its stored type and not by position, so the order of the drop-down
    // does not matter here.
    dlg->typeField()->setCurrentIndex(dlg->typeField()->findData(QVariant::fromValue<qint64>(3)));
    EXPECT_FALSE(dlg->choicesShown());
    dlg->typeField()->setCurrentIndex(0);
    EXPECT_TRUE(dlg->choicesShown());
    // Hiding the field must not clear it: someone who picks the wrong type and goes back finds the
    // choices as they were.
    EXPECT_EQ(dlg->choicesField()->toPlainText(), QStringLiteral("أحمر\nأزرق"));
    // Back to text for the save. The hidden field still holds both names at this point, yet the
    // saved attribute must come back without choices.
    dlg->typeField()->setCurrentIndex(dlg->typeField()->findData(QVariant::fromValue<qint64>(3)));
    finish(page, dlg, QStringLiteral("xCenter.save"));
    const db::XCenterDef def = *defOf(id);
    EXPECT_EQ(def.attribute.type, 3);
    EXPECT_TRUE(def.choices.empty());
}

TEST_F(XCenterPageTest, DeletingAnAnsweredAttributeIsRefusedUntilItsInvoicesAreGone)
{
    const qint64 id = addAttribute(QStringLiteral("اللون"), 3);
    const QString sale = addAnsweredSale(id);
    XCenterPage* page = start();
    waitRows(page, 1);

    // Deleting takes two dialogs: the button in the edit dialog raises a question, and the action
    // counts as done once that is answered. This is why the first button is just pressed and
    // finish() is kept for the second.
    const auto removeWithYes = [&] {
        XCenterEditDialog* dlg = openDialog(page, attributeOf(id));
        press(dlg, QStringLiteral("xCenter.delete"));
        ASSERT_TRUE(spinUntil([&] { return dialog("confirmDialog") != nullptr; }));
        finish(page, dialog("confirmDialog"), QStringLiteral("okButton"));
    };
    // The sale's line still answers the attribute, so even a "yes" is refused, with a message, and
    // the definition stays.
    removeWithYes();
    EXPECT_EQ(snack(), QStringLiteral("Cannot delete: answers exist on invoice lines"));
    EXPECT_TRUE(defOf(id).has_value());

    // A "no" to the question keeps it without a word.
    snackBar->hide();
    // The dialog is opened by hand here because the helper above answers "yes".
    XCenterEditDialog* dlg = openDialog(page, attributeOf(id));
    press(dlg, QStringLiteral("xCenter.delete"));
    ASSERT_TRUE(spinUntil([&] { return dialog("confirmDialog") != nullptr; }));
    finish(page, dialog("confirmDialog"), QStringLiteral("cancelButton"));
    EXPECT_TRUE(defOf(id).has_value());
    EXPECT_TRUE(snack().isEmpty());

    // Marks the invoice's line as deleted and leaves the invoice row itself alone, so it is the
    // live lines that stand in the way of the deletion.
    await(database->run([sale](db::DbContext& c) {
        c.execute(QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 WHERE GUID_Mat = ?"), { sale },
            { QStringLiteral("tblMatMoves") });
    }));
    removeWithYes();
    EXPECT_FALSE(defOf(id).has_value());
    EXPECT_TRUE(snack().isEmpty()) << snack().toStdString();
    waitRows(page, 0);
    EXPECT_TRUE(page->emptyLabel()->isVisible());
}

TEST_F(XCenterPageTest, TheSettingsPageOpensTheAttributes)
{
    auto* settingsPage = new SettingsPage(LockLevel::admin, root());
    auto* nav = new Navigator(settingsPage, root());
    nav->show();
    press(settingsPage, "settings.xcenter");
    // Success is judged by the type of the page on top of the navigator, which changes from the
    // settings page to the attribute list.
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<XCenterPage*>(nav->top()) != nullptr; }));
    delete nav;
}

// The answer fields over answers stored earlier, and what typing stores.
TEST_F(XCenterPageTest, AnswerFieldsShowStoredAnswersAndStoreTrimmedTypedOnes)
{
    // Choice ids 10 and 11 differ from their positions 0 and 1, so a mix-up of id and index would
    // show in the cases below.
    db::XCenterDef colour;
    colour.attribute.id = 1;
    colour.attribute.aNa = QStringLiteral("اللون");
    colour.attribute.type = 1;
    colour.choices = { db::XCenterChoice {}, db::XCenterChoice {} };
    colour.choices[0].id = 10;
    colour.choices[0].aNa = QStringLiteral("أحمر");
    colour.choices[1].id = 11;
    colour.choices[1].aNa = QStringLiteral("أزرق");
    db::XCenterDef weight;
    weight.attribute.id = 2;
    weight.attribute.aNa = QStringLiteral("الوزن");
    weight.attribute.type = 4;

    struct Case {
        const char* what;
        db::XAnswer stored;
        int index; // shown in the drop-down
        QString placeholder;
    };
    // Row 11 is the id of the second choice, so the drop-down shows index 1. Row 99 matches no
    // choice: the index is -1 and the stored text appears as placeholder. An answer typed as text,
    // with row 0, gives -1 and no placeholder.
    const Case cases[] = {
        { "a live choice", { 1, 1, QStringLiteral("أزرق"), 11 }, 1, QString() },
        { "typed while the attribute was text", { 1, 3, QStringLiteral("فاتح"), 0 }, -1, QString() },
        { "a retired choice", { 1, 1, QStringLiteral("أخضر"), 99 }, -1, QStringLiteral("أخضر") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<db::XAnswer> answers { c.stored };
        int calls = 0;
        // The fields write into this same vector, which the checks below read; it is declared
        // before them and therefore outlives them.
        XAnswerFields fields(&scope->l(), { colour, weight }, answers, [&] { ++calls; });
        auto* combo = fields.findChild<QComboBox*>(QStringLiteral("xAnswer.1"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentIndex(), c.index);
        EXPECT_EQ(combo->placeholderText(), c.placeholder);
        EXPECT_EQ(combo->count(), 2) << "the choices stay as they are";
        fields.grab(); // painting the empty selection must hold
        // The weight has no answer yet, and merely showing its field must not add one.
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.stored) << "untouched fields keep the answer";

        auto* number = fields.findChild<QLineEdit*>(QStringLiteral("xAnswer.2"));
        ASSERT_NE(number, nullptr);
        // Blanks at the ends go and blanks inside stay. The second pair shows that a field of the
        // number type also keeps text that is not a number.
        for (const auto& [typed, kept] :
            { std::pair { "  12.5  ", "12.5" }, std::pair { " ab c ", "ab c" } }) {
            // Typing adds to what the field holds, so without this the second text would follow
            // the first.
            number->setText(QString());
            QTest::keyClicks(number, QString::fromLatin1(typed));
            // Searched by id, because the answer to the colour is in the vector as well.
            const auto it = std::find_if(
                answers.begin(), answers.end(), [](const db::XAnswer& a) { return a.id == 2; });
            ASSERT_NE(it, answers.end());
            EXPECT_EQ(it->text, QString::fromLatin1(kept));
            EXPECT_EQ(it->type, 4);
            EXPECT_EQ(it->row, 0);
        }
        EXPECT_GT(calls, 0);
    }
}

} // namespace

} // namespace tavlo::test
