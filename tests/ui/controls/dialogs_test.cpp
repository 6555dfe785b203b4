/*
 * Checks the shared dialogs (confirmation, password, long text, code scan), the helpers that show,
 * size and wrap them, and the names of document types. Most tests build on one fixture, which
 * supplies a screen widget, both languages and a fake host. A call returns a future and leaves its
 * dialog in the host; the test then finds the buttons by object name, ends the dialog and awaits
 * the answer. Destroying the screen destroys the dialogs it owns, which must also complete their
 * futures, with the same answer as a cancel.
 */
#include "fake_ui_host.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/scan_page.h"

#include "support/screen_input.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

// The screen is declared last, so it is destroyed first, and the dialogs it owns go while the host
// and the languages still exist.
class DialogsTest : public ::testing::Test {
protected:
    // Built afresh on each call: after screen.reset() it carries a null screen, which is how the
    // tests ask for a dialog once the screen is gone.
    ControlContext ctx() { return { screen.get(), &en, &host }; }

    LEn en;
    LAr ar;
    FakeUiHost host;
    std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
};

// Gives null when the dialog has no button of that name; the test of titles and main actions
// relies on this for dialogs without a Cancel.
QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(name);
}

TEST_F(DialogsTest, ConfirmIsTrueOnlyForOk)
{
    QFuture<bool> ok = confirm(ctx(), "Delete the item?");
    ASSERT_NE(host.last(), nullptr);
    EXPECT_EQ(button(host.last(), "okButton")->text(), "OK");
    EXPECT_EQ(button(host.last(), "cancelButton")->text(), "Cancel");
    EXPECT_TRUE(host.last()->windowTitle().isEmpty());
    button(host.last(), "okButton")->click();
    EXPECT_TRUE(tavlo::test::await(ok));

    QFuture<bool> cancel = confirm(ctx(), "Delete the item?");
    button(host.last(), "cancelButton")->click();
    EXPECT_FALSE(tavlo::test::await(cancel));

    // A tap outside or the back key closes it like Escape does.
    QFuture<bool> outside = confirm(ctx(), "Delete the item?");
    QTest::keyClick(host.last(), Qt::Key_Escape);
    EXPECT_FALSE(tavlo::test::await(outside));
}

TEST_F(DialogsTest, ConfirmWhoseScreenWentAwayIsFalse)
{
    // The first question is open when its screen is destroyed, so its future must finish with
    // false instead of staying pending. The second is asked with no screen at all and must be
    // false without anyone answering.
    QFuture<bool> open = confirm(ctx(), "Delete the item?");
    screen.reset(); // takes its dialog with it
    EXPECT_FALSE(tavlo::test::await(open));
    EXPECT_FALSE(tavlo::test::await(confirm(ctx(), "Delete the item?")));
}

TEST_F(DialogsTest, ConfirmSpeaksTheCataloguesLanguage)
{
    QFuture<bool> answer = confirm({ screen.get(), &ar, &host }, "حذف المادة؟");
    EXPECT_EQ(button(host.last(), "okButton")->text(), QString::fromUtf8("موافق"));
    EXPECT_EQ(button(host.last(), "cancelButton")->text(), QString::fromUtf8("إلغاء"));
    host.last()->reject();
    EXPECT_FALSE(tavlo::test::await(answer));
}

// One way of answering the password prompt. When cancel is set, byEnter has no effect; with
// neither set, OK is clicked. checksRun counts calls to both checks together, so it shows whether
// the second was reached.
struct PasswordCase {
    const char* name;
    const char* typed;
    bool byEnter;
    bool cancel;
    bool expected;
    bool wrongSnack;
    int checksRun;
};

class AskPasswordTest : public DialogsTest, public ::testing::WithParamInterface<PasswordCase> { };

// The login check runs first and the admin check only if it fails: "login1" passes after one call,
// "admin9" after two, and "nope" fails both and brings the snack.
TEST_P(AskPasswordTest, TriesTheLoginThenTheAdminPassword)
{
    const PasswordCase c = GetParam();
    int runs = 0;
    // Both checks raise the same counter, held by reference, so they must not run after this test
    // body ends; awaiting the answer sees to that.
    PasswordChecks checks {
        [&](const QString& t) {
            ++runs;
            return t == "login1";
        },
        [&](const QString& t) {
            ++runs;
            return t == "admin9";
        },
    };
    QFuture<bool> answer = askPassword(ctx(), checks);
    QDialog* dialog = host.last();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Enter the password");
    auto* input = dialog->findChild<QLineEdit*>("passwordInput");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    EXPECT_EQ(input->layoutDirection(), Qt::LeftToRight);
    QTest::keyClicks(input, c.typed);
    if (c.cancel)
        button(dialog, "cancelButton")->click();
    else if (c.byEnter)
        QTest::keyClick(input, Qt::Key_Return);
    else
        button(dialog, "okButton")->click();
    EXPECT_EQ(tavlo::test::await(answer), c.expected);
    EXPECT_EQ(runs, c.checksRun);
    // The whole list is compared, so a second snack, or one shown after a cancel, fails too.
    EXPECT_EQ(host.snacks, c.wrongSnack ? QStringList { "Wrong password" } : QStringList {});
}

// An empty entry isn't turned away early: it goes through both checks and ends as a wrong
// password. The last argument makes each case's name part of the test's name, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, AskPasswordTest,
    ::testing::Values(PasswordCase { "Login", "login1", false, false, true, false, 1 },
        PasswordCase { "AdminWhereLoginIsAsked", "admin9", true, false, true, false, 2 },
        PasswordCase { "WrongByEnter", "nope", true, false, false, true, 2 },
        PasswordCase { "EmptyIsTriedToo", "", false, false, false, true, 2 },
        PasswordCase { "Cancel", "login1", false, true, false, false, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, WrongPasswordShowsNoSnackOnceTheScreenIsGone)
{
    PasswordChecks checks { [](const QString&) { return false; }, [](const QString&) { return false; } };
    QFuture<bool> answer = askPassword(ctx(), checks);
    QDialog* dialog = host.last();
    // Without a parent the dialog survives the reset below, so it can still be accepted with a
    // wrong password when there is no screen left to show the snack on.
    dialog->setParent(nullptr); // the prompt outlives its screen
    screen.reset();
    dialog->accept();
    EXPECT_FALSE(tavlo::test::await(answer));
    EXPECT_TRUE(host.snacks.isEmpty());
}

// A dialog with OK as its default button, for the dialogs shown in turns.
QDialog* turnsDialog(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("turnsDialog"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    // The tests send Return to the dialog itself, and a dialog passes that key to its default
    // button.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    (new QVBoxLayout(dialog))->addWidget(ok);
    return dialog;
}

// Turns the dialog's result code into the answer, true for accepted alone. The final false is the
// answer for a dialog that goes away without giving a code.
QFuture<bool> askInTurns(UiHost& host, QDialog* dialog)
{
    return runDialogInTurns<bool>(
        host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

TEST_F(DialogsTest, ADialogInTurnsShowsAfterTheAskingTurnAndAnswersItsKeys)
{
    screen->show();
    const struct {
        const char* name;
        Qt::Key key;
        bool answer;
    } cases[] = { { "Enter", Qt::Key_Return, true }, { "Escape", Qt::Key_Escape, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that last() can't return the previous case's dialog and the
        // check for an empty list below means something.
        host.dialogs.clear();
        QDialog* dialog = turnsDialog(screen.get());
        QFuture<bool> answer = askInTurns(host, dialog);
        EXPECT_TRUE(host.dialogs.isEmpty()) << "shown in the turn that asked";
        // Only now does the event loop turn, and the dialog must appear as a result. Showing it
        // must not finish the future; the key press does.
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return host.last() == dialog && dialog->isVisible(); }));
        EXPECT_FALSE(answer.isFinished());
        QTest::keyClick(dialog, c.key);
        EXPECT_EQ(tavlo::test::await(answer), c.answer);
    }
    // Its button, clicked where it shows.
    host.dialogs.clear();
    QFuture<bool> clicked = askInTurns(host, turnsDialog(screen.get()));
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return host.last() && host.last()->isVisible(); }));
    ASSERT_TRUE(tavlo::test::clickAt(button(host.last(), "okButton")));
    EXPECT_TRUE(tavlo::test::await(clicked));
}

TEST_F(DialogsTest, ADialogInTurnsClosedOrGoneBeforeItsTurnIsNeverShown)
{
    screen->show();
    // Held by a guarded pointer because the dialog may be deleted once it is closed; the last
    // check on it accepts either a deleted or a hidden dialog.
    QPointer<QDialog> closed = turnsDialog(screen.get());
    QFuture<bool> answer = askInTurns(host, closed);
    closed->reject();
    EXPECT_FALSE(tavlo::test::await(answer));
    // Past the turn it would have shown in.
    bool passed = false;
    // Queued after the dialog's own turn was asked for, so once this has run that turn is over.
    // Without the wait, the empty list would only show that the turn had not come yet.
    runAfterPending(screen.get(), [&passed] { passed = true; });
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return passed; }));
    EXPECT_TRUE(host.dialogs.isEmpty());
    EXPECT_TRUE(closed.isNull() || !closed->isVisible());

    QPointer<QDialog> orphan = turnsDialog(screen.get());
    QFuture<bool> gone = askInTurns(host, orphan);
    // Here the dialog is destroyed, not closed, before its turn: the waiting call must neither
    // touch it nor leave the future open.
    screen.reset(); // takes its dialog with it
    EXPECT_TRUE(orphan.isNull());
    EXPECT_FALSE(tavlo::test::await(gone));
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(DialogsTest, LongTextShowsTheTextWithOneOk)
{
    QFuture<void> closed = showLongText(ctx(), "A long explanation");
    QDialog* dialog = host.last();
    EXPECT_EQ(dialog->findChild<QLabel*>("longText")->text(), "A long explanation");
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 1);
    EXPECT_FALSE(closed.isFinished());
    button(dialog, "okButton")->click();
    tavlo::test::await(closed);
    EXPECT_TRUE(closed.isFinished());
}

TEST_F(DialogsTest, DialogsFitTheirTitleAndMarkTheirMainAction)
{
    quv::tavloTheme().applyTo(*qApp);
    // The casts give the list one element type. All four dialogs are opened together for each
    // language, so last() would reach only the newest and the loop below looks each one up by
    // name.
    for (const L* l : { static_cast<const L*>(&ar), static_cast<const L*>(&en) }) {
        const ControlContext c { screen.get(), l, &host };
        confirm(c, QStringLiteral("Delete?"));
        // Empty checks are enough here, as the prompt is rejected without a password being tried.
        askPassword(c, {});
        showLongText(c, QStringLiteral("A long text"));
        ScanPage::scan(c);
        for (const char* key : { "confirmDialog", "passwordDialog", "longTextDialog", "scanDialog" }) {
            SCOPED_TRACE(std::string(key) + (l->isEnglish() ? " en" : " ar"));
            QDialog* d = nullptr;
            for (const auto& shown : host.dialogs) {
                if (shown && shown->objectName() == QLatin1String(key))
                    d = shown;
            }
            ASSERT_NE(d, nullptr);
            // The width is tested both as shown and as a minimum, so the title still fits after
            // the dialog is made as small as it allows.
            EXPECT_GE(d->width(), dialogTitleWidth(d->windowTitle()));
            EXPECT_GE(d->minimumWidth(), dialogTitleWidth(d->windowTitle()));
            EXPECT_GE(d->height(), d->minimumSizeHint().height());
            EXPECT_EQ(button(d, "okButton")->property("quvKind").toString(), QStringLiteral("filled"));
            // The long text has OK alone, so a missing Cancel is no failure.
            if (QPushButton* cancel = button(d, "cancelButton")) {
                EXPECT_EQ(cancel->property("quvKind").toString(), QStringLiteral("text"));
            }
            d->reject();
        }
        host.dialogs.clear();
    }
    // The title's letters must add to the fixed part of the width; otherwise the comparisons above
    // would hold whatever the title said.
    EXPECT_GT(dialogTitleWidth(QStringLiteral("أدخل كلمة المرور")), dialogTitleChrome);
}

// 2,000 characters: words, Arabic words, and one unbroken run (a path, a code).
QString dialogLongText(const QString& word)
{
    QString text;
    // Adds whole words until the mark is reached, then cuts: the 13 characters of "delivery fee "
    // are added 154 times, giving 2002, and the last 2 are cut off. The word must not be empty, or
    // the loop would not end.
    while (text.size() < 2000)
        text += word;
    return text.left(2000);
}

TEST_F(DialogsTest, LongTextsStayInsideTheScreen)
{
    quv::tavloTheme().applyTo(*qApp);
    screen->resize(1024, 768);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // A fixed rectangle, so that the second check doesn't depend on the size of the screen the
    // tests run on.
    const QRect screen1024(0, 0, 1024, 768);
    const struct {
        const char* what;
        QString text;
    } texts[] = {
        { "words", dialogLongText(QStringLiteral("delivery fee ")) },
        { "Arabic words", dialogLongText(QStringLiteral("أجرة التوصيل ")) },
        { "one run", dialogLongText(QStringLiteral("x")) },
    };
    for (const auto& t : texts) {
        for (const char* key : { "longTextDialog", "confirmDialog" }) {
            SCOPED_TRACE(std::string(t.what) + " " + key);
            if (QLatin1String(key) == QLatin1String("confirmDialog"))
                confirm(ctx(), t.text);
            else
                showLongText(ctx(), t.text);
            QDialog* d = host.last();
            ASSERT_NE(d, nullptr);
            // Makes sure the host's last dialog is the one just asked for and not one left from
            // the round before.
            ASSERT_EQ(d->objectName(), QLatin1String(key));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            // On the screen it opened on, and on a 1024 x 768 one.
            const QRect room = d->screen()->availableGeometry();
            EXPECT_TRUE(room.contains(d->frameGeometry()))
                << d->frameGeometry().x() << "," << d->frameGeometry().y() << " "
                << d->frameGeometry().width() << "x" << d->frameGeometry().height();
            // Moves or shrinks the dialog into the smaller area; the events are then processed so
            // that the new geometry is in place before it is measured.
            keepDialogInside(d, screen1024);
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen1024.contains(d->frameGeometry()))
                << d->frameGeometry().x() << "," << d->frameGeometry().y() << " "
                << d->frameGeometry().width() << "x" << d->frameGeometry().height();
            // The text folds to the width it gets: nothing of it runs past the visible part.
            auto* scroll = d->findChild<QScrollArea*>(QStringLiteral("dialogScroll"));
            ASSERT_NE(scroll, nullptr);
            // Content no wider than the viewport needs no sideways scrolling. The unbroken run of
            // x is the hard case, as it has no space to fold at.
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
            for (QLabel* label : scroll->widget()->findChildren<QLabel*>()) {
                // A label's right edge is measured in the content's coordinates, so its offset
                // inside nested layouts counts as well.
                if (label->isVisible())
                    EXPECT_LE(label->mapTo(scroll->widget(), QPoint(label->width(), 0)).x(),
                        scroll->viewport()->width());
            }
            button(d, "okButton")->click();
        }
    }
}

TEST(DialogBreaks, LongRunsGetABreakChanceAndWordsStayAsTheyAre)
{
    // The zero-width space, which lets a line break at its place without showing anything.
    const QChar zw(0x200B);
    EXPECT_EQ(withBreaks(QStringLiteral("A long explanation")), QStringLiteral("A long explanation"));
    EXPECT_EQ(withBreaks(QString(30, u'x')), QString(30, u'x'));
    // The limit is 30 characters without a space: the 31st gets a break before it. In the next
    // case the space starts the count again, so two runs of 30 stay untouched.
    EXPECT_EQ(withBreaks(QString(31, u'x')), QString(30, u'x') + zw + u'x');
    EXPECT_EQ(withBreaks(QString(30, u'x') + u' ' + QString(30, u'y')),
        QString(30, u'x') + u' ' + QString(30, u'y'));
    // A pair of surrogates stays whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units. After 30 letters the break falls before the pair; after 29
    // the limit falls between its halves, so no break is put in.
    EXPECT_EQ(withBreaks(QString(30, u'x') + emoji), QString(30, u'x') + zw + emoji);
    EXPECT_EQ(withBreaks(QString(29, u'x') + emoji), QString(29, u'x') + emoji);
}

// A typed text, the way the dialog is ended, and the code expected from it, where nullopt means no
// code was given.
struct ScanCase {
    const char* name;
    const char* typed;
    enum { Enter, Ok, Cancel, Escape } end;
    std::optional<QString> expected;
};

class ScanPageTest : public DialogsTest, public ::testing::WithParamInterface<ScanCase> { };

// Typed as a keyboard-wedge scanner types: into whatever has the focus, then Enter.
TEST_P(ScanPageTest, GivesTheTypedCodeOnlyWhenConfirmed)
{
    const ScanCase c = GetParam();
    QFuture<std::optional<QString>> code = ScanPage::scan(ctx());
    QDialog* dialog = host.last();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("scanDialog"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    auto* input = dialog->findChild<QLineEdit*>("scanField");
    ASSERT_NE(input, nullptr);
    // Typing goes to whatever holds the focus, so the test must wait until the field has it, and
    // the field must take it without a click.
    ASSERT_TRUE(QTest::qWaitFor([input] { return input->hasFocus(); }));
    EXPECT_EQ(input->layoutDirection(), Qt::LeftToRight);
    FakeUiHost::type(QApplication::focusWidget(), QString::fromUtf8(c.typed));
    switch (c.end) {
    case ScanCase::Enter:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case ScanCase::Ok:
        button(dialog, "okButton")->click();
        break;
    case ScanCase::Cancel:
        button(dialog, "cancelButton")->click();
        break;
    case ScanCase::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
    EXPECT_EQ(tavlo::test::await(code), c.expected);
    EXPECT_TRUE(host.snacks.isEmpty());
}

// The code is trimmed before it is judged: blanks around a number are removed, and three blanks
// alone count as empty and give nullopt even with OK. Cancel and Escape drop a code that was typed
// in full.
INSTANTIATE_TEST_SUITE_P(Endings, ScanPageTest,
    ::testing::Values(ScanCase { "Enter", "6201", ScanCase::Enter, QStringLiteral("6201") },
        ScanCase { "TrimmedByOk", "  2000042012500 ", ScanCase::Ok, QStringLiteral("2000042012500") },
        ScanCase { "EmptyEnter", "", ScanCase::Enter, std::nullopt },
        ScanCase { "BlankOk", "   ", ScanCase::Ok, std::nullopt },
        ScanCase { "Cancel", "6201", ScanCase::Cancel, std::nullopt },
        ScanCase { "Escape", "6201", ScanCase::Escape, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, ScanPageSpeaksTheLanguageAndEndsWithItsScreen)
{
    const QList<std::pair<const L*, const char*>> prompts {
        { &en, "Scan or type a code" },
        { &ar, "امسح أو اكتب الكود" },
    };
    for (const auto& [l, prompt] : prompts) {
        QFuture<std::optional<QString>> code = ScanPage::scan({ screen.get(), l, &host });
        QDialog* dialog = host.last();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>("scanPrompt")->text(), QString::fromUtf8(prompt));
        EXPECT_EQ(dialog->layoutDirection(), l->isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
        // Big enough for a finger.
        EXPECT_GE(dialog->findChild<QLineEdit*>("scanField")->height(), 48);
        EXPECT_GE(button(dialog, "okButton")->height(), 44);
        EXPECT_GE(button(dialog, "cancelButton")->height(), 44);
        dialog->reject();
        EXPECT_EQ(tavlo::test::await(code), std::nullopt);
    }
    // Covers both ends of the screen's life: a scan open when the screen goes gives nullopt, and
    // one asked for afterwards does so without adding a dialog to the host, which the unchanged
    // count shows.
    QFuture<std::optional<QString>> open = ScanPage::scan(ctx());
    screen.reset(); // takes its dialog with it
    EXPECT_EQ(tavlo::test::await(open), std::nullopt);
    const qsizetype shown = host.dialogs.size();
    EXPECT_EQ(tavlo::test::await(ScanPage::scan(ctx())), std::nullopt);
    EXPECT_EQ(host.dialogs.size(), shown);
    EXPECT_TRUE(host.snacks.isEmpty());
}

TEST(DocTypeName, NamesTheKnownCodesAndNothingElse)
{
    const LEn en;
    const LAr ar;
    // Codes 120 and 122 share one name in each language, so a name can't be turned back into its
    // code.
    const QList<std::tuple<int, const char*, const char*>> names {
        { 7, "Receipt Voucher", "سند قبض" },
        { 8, "Payment Voucher", "سند صرف" },
        { 20, "Purchase Invoice", "فاتورة شراء" },
        { 21, "Purchase Return", "مرتجع شراء" },
        { 22, "Sale Invoice", "فاتورة مبيع" },
        { 23, "Sale Return", "مرتجع مبيع" },
        { 31, "Transfer", "مناقلة" },
        { 32, "Transfer in", "مناقلة إدخال" },
        { 33, "Transfer out", "مناقلة إخراج" },
        { 120, "Stock Adjustment", "تسوية جرد" },
        { 122, "Stock Adjustment", "تسوية جرد" },
    };
    for (const auto& [type, english, arabic] : names) {
        EXPECT_EQ(docTypeName(en, type), QString::fromUtf8(english)) << type;
        EXPECT_EQ(docTypeName(ar, type), QString::fromUtf8(arabic)) << type;
    }
    // Several of these sit right beside known codes, so a name given to a whole range would show:
    // 121 lies between 120 and 122 and still gets the empty text.
    for (int type : { 0, 9, 19, 24, 30, 34, 119, 121, -7 })
        EXPECT_EQ(docTypeName(en, type), "") << type;
}

} // namespace
