#include "ui/page_fixture.h"
#include "ui/shell/navigator_on_screen.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/ui/expenses/expenses_page.h"
#include "tavlo/ui/items/item_edit_page.h"
#include "tavlo/ui/reports/summary_page.h"
#include "tavlo/ui/stock_docs/opening_stock_page.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>

namespace tavlo::test {
namespace {

// Esc on the shown window, as a person presses it: to the window that has the keyboard.
class NavigatorTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        nav = navigatorOnScreen(root(), home);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
        root()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root()));
    }

    // Presses Esc in `window` (the main one unless given) and lets what it started run.
    void pressEscape(QWidget* window = nullptr)
    {
        QWidget* target = window ? window : root();
        // A closed dialog hands the keyboard back by the window system, which here is the test.
        if (!target->isActiveWindow())
            target->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(target));
        QTest::keyClick(target->windowHandle(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    qint64 addItem(const QString& code, const QString& aNa)
    {
        return await(database->run([=](db::DbContext& c) {
            return c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, ENa, IsMat) VALUES (?, ?, ?, ?, ?)"),
                { db::newGuid(), code, aNa, QString(), 1 }, { QStringLiteral("tblMats") });
        }));
    }

    QWidget* home = nullptr;
    Navigator* nav = nullptr;
};

TEST_F(NavigatorTest, EscLeavesTheShownPageAsItsBackButtonDoes)
{
    const struct {
        const char* what;
        std::function<QWidget*(QWidget* parent)> make;
    } cases[] = {
        { "a list", [](QWidget* parent) -> QWidget* { return new ExpensesPage(parent); } },
        // Its barcode field has the keyboard: Esc there is not the field's.
        { "the item card", [](QWidget* parent) -> QWidget* { return new ItemEditPage({}, parent); } },
        { "a report", [](QWidget* parent) -> QWidget* { return new SummaryPage(parent); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> page = c.make(nav);
        nav->push(page);
        QCoreApplication::processEvents();
        ASSERT_EQ(nav->top(), page.data());
        pressEscape();
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(nav->top(), home);
    }

    // Over two pages Esc goes back one at a time; at home, with no back, it does nothing.
    auto* list = new ExpensesPage(nav);
    nav->push(list);
    auto* card = new ItemEditPage({}, nav);
    nav->push(card);
    QCoreApplication::processEvents();
    pressEscape();
    EXPECT_EQ(nav->top(), list);
    pressEscape();
    EXPECT_EQ(nav->top(), home);
    pressEscape();
    EXPECT_EQ(nav->top(), home);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, EscClosesAnOpenDialogOrPopupFirstAndAnEditorWithChangesAsksAsItsBackDoes)
{
    // A dialog over the list takes the Esc and closes; the list stays.
    auto* list = new ExpensesPage(nav);
    nav->push(list);
    QCoreApplication::processEvents();
    list->addButton()->click();
    QPointer<QDialog> editDialog = dialog(QStringLiteral("expenseDialog"));
    ASSERT_NE(editDialog, nullptr);
    ASSERT_TRUE(editDialog->isVisible());
    pressEscape(editDialog);
    EXPECT_TRUE(editDialog.isNull() || !editDialog->isVisible());
    EXPECT_EQ(nav->top(), list);

    // So does a popup: the menu closes, the list stays.
    auto* menu = new QMenu(list);
    menu->addAction(QStringLiteral("One"));
    menu->popup(list->mapToGlobal(list->rect().center()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(root()->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(nav->top(), list);
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An editor with changes asks first: refused, it stays; confirmed, it goes.
    const qint64 soap = addItem(QStringLiteral("100"), QStringLiteral("صابون"));
    QPointer<OpeningStockPage> editor = new OpeningStockPage(nav);
    nav->push(editor);
    ASSERT_TRUE(spinUntil([&] { return !editor->loading(); }));
    editor->_edit(soap, QStringLiteral("5"));
    const int asked = host.dialogs.size();
    pressEscape();
    ASSERT_EQ(host.dialogs.size(), asked + 1);
    QPointer<QDialog> question = host.last();
    EXPECT_EQ(question->objectName(), QStringLiteral("confirmDialog"));
    EXPECT_EQ(nav->top(), editor.data());
    press(question, QStringLiteral("cancelButton"));
    ASSERT_TRUE(spinUntil([&] { return question.isNull() || !question->isVisible(); }));
    EXPECT_EQ(nav->top(), editor.data());

    pressEscape();
    ASSERT_EQ(host.dialogs.size(), asked + 2);
    press(host.last(), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(nav->top(), home);
}

} // namespace
} // namespace tavlo::test
