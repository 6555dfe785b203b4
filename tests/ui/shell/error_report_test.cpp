/*
 * Tests the way from a failure to a card on the error bar. ErrorReport keeps one shared list of
 * problems, fed by reports, notices and guarded calls; the bar shows a card for each entry, and
 * the card's buttons act on that list. A repeated report or notice joins the entry it already has
 * instead of adding one. An entry leaves when its timer ends, when it is dismissed or when newer
 * ones push it out.
 */
#include "shell_fixture.h"

#include "tavlo/db/app_error.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/shell/error_bar.h"
#include "tavlo/ui/shell/guarded_application.h"

#include <QEvent>
#include <QLabel>

namespace tavlo::test {

namespace {

class ErrorReportTest : public ShellTest {
protected:
    std::shared_ptr<const L> en = lookupL(QStringLiteral("en"));
    std::shared_ptr<const L> ar = lookupL(QStringLiteral("ar"));

    static std::exception_ptr err(const char* text) { return std::make_exception_ptr(AppError(text)); }
    // The place named in a message is taken from the source path in the stack, so this one reads
    // as the invoice.
    static QString invoiceStack() { return QStringLiteral("tavlo/ui/invoice/invoice_page.cpp:120"); }
    static QString itemsStack() { return QStringLiteral("tavlo/ui/items/items_page.cpp:44"); }
};

TEST_F(ErrorReportTest, RepeatedReportCountsOnOneCardAndRestartsItsTwentySeconds)
{
    // The reports come at 0, 10, 20, 30 and 40 s, each within the 20 s of the one before, so the
    // card is still there to count them. The loop leaves the clock at 50 s, and the card ends at
    // 40 + 20 = 60 s.
    for (int i = 0; i < 5; ++i) {
        ErrorReport::report(err("boom"), invoiceStack());
        timers.advance(10000);
    }
    ASSERT_EQ(ErrorReport::problems().size(), 1);
    const QString en5 = ErrorReport::message(*en, *ErrorReport::problems().first());
    EXPECT_TRUE(en5.startsWith(QStringLiteral("Error in the invoice: "))) << en5.toStdString();
    EXPECT_TRUE(en5.endsWith(QStringLiteral("  (repeated 5 times)"))) << en5.toStdString();
    EXPECT_TRUE(ErrorReport::message(*ar, *ErrorReport::problems().first())
                    .endsWith(QStringLiteral("  (تكرر 5 مرات)")));
    // 10 s after the fifth report have passed; the card goes 20 s after it.
    timers.advance(9999);
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    timers.advance(1);
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
}

TEST_F(ErrorReportTest, SameTextFromTwoPlacesGivesTwoCards)
{
    ErrorReport::report(err("boom"), invoiceStack());
    ErrorReport::report(err("boom"), itemsStack());
    // The place is part of what makes two reports the same, not the text alone.
    EXPECT_EQ(ErrorReport::problems().size(), 2);
}

TEST_F(ErrorReportTest, FourthProblemPushesOutTheOldestWhoseTimerNeverFires)
{
    ErrorReport::report(err("one"));
    // Sets the first timer a second apart from the others: it would end at 20 s, theirs end at 21
    // s.
    timers.advance(1000);
    ErrorReport::report(err("two"));
    ErrorReport::report(err("three"));
    ErrorReport::report(err("four"));
    ASSERT_EQ(ErrorReport::problems().size(), 3);
    QStringList texts;
    // The signature is parted by bars; field 1, counted from 0, holds the error text.
    for (const ProblemPtr& p : ErrorReport::problems())
        texts << p->signature.section(u'|', 1, 1);
    EXPECT_EQ(texts, (QStringList { "two", "three", "four" }));
    // Three and not four: the timer of the entry that was pushed out is gone with it.
    EXPECT_EQ(timers.pending(), 3);
    int changes = 0;
    QObject listener;
    QObject::connect(&ErrorReport::notifier(), &ErrorReport::problemsChanged, &listener, [&] { ++changes; });
    // This step passes 20 s, where the first timer would have ended, and nothing changes. The next
    // millisecond reaches 21 s and ends the other three, with one signal each.
    timers.advance(20000 - 1);
    EXPECT_EQ(changes, 0);
    timers.advance(1);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
}

TEST_F(ErrorReportTest, RepeatedNoticeIsIgnoredUntilItsCardIsGone)
{
    auto say = [](const L&) { return QStringLiteral("Scale silent"); };
    ErrorReport::notice(QStringLiteral("scale|noReply"), say, {});
    timers.advance(20000);
    // At 20 s the first card still has 10 s to go, so this notice is dropped: the count stays 1
    // and the end does not move, unlike a repeated report.
    ErrorReport::notice(QStringLiteral("scale|noReply"), say, {});
    ASSERT_EQ(ErrorReport::problems().size(), 1);
    EXPECT_EQ(ErrorReport::problems().first()->count, 1);
    // Not restarted: the first notice's 30 s end now.
    timers.advance(10000);
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
    ErrorReport::notice(QStringLiteral("scale|noReply"), say, {});
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    EXPECT_EQ(ErrorReport::message(*en, *ErrorReport::problems().first()), QStringLiteral("Scale silent"));
}

TEST_F(ErrorReportTest, ReportWithoutStackIsLoggedAsAppAndNamesTheProgram)
{
    ErrorReport::report(err("lost"));
    EXPECT_TRUE(log().contains(QStringLiteral("[error] app: "))) << log().toStdString();
    const QString text = ErrorReport::message(*en, *ErrorReport::problems().first());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error in the program: "))) << text.toStdString();
}

TEST_F(ErrorReportTest, PictureErrorsAreOnlyLoggedAndSilentOnesDropped)
{
    // The third field marks this as a picture error, which goes to the log without a card. The
    // true at the end of the next call marks a silent one, which reaches neither.
    ErrorReport::onToolkitError(
        { err("bad jpeg"), std::nullopt, QStringLiteral("image resource service"), false });
    ErrorReport::onToolkitError({ err("quiet"), std::nullopt, QString(), true });
    EXPECT_TRUE(ErrorReport::problems().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("[error] image: bad jpeg")));
    EXPECT_FALSE(log().contains(QStringLiteral("quiet")));
}

TEST_F(ErrorReportTest, EscapingExceptionsOfEventsAndGuardedCallsReachTheBar)
{
    // Puts in place the handler that receives what deliverGuarded() catches. It is shared by the
    // whole program, so the last line of the test takes it off again.
    ErrorReport::install();
    QObject receiver;
    QEvent event(QEvent::User);
    // The lambda takes the place of the real delivery. Its exception is caught inside, and the
    // event then counts as not handled.
    const bool handled
        = GuardedApplication::deliverGuarded(&receiver, &event, []() -> bool { throw AppError("in slot"); });
    EXPECT_FALSE(handled);
    ErrorReport::guard([] { throw std::runtime_error("in continuation"); });
    ASSERT_EQ(ErrorReport::problems().size(), 2);
    // The guarded call names its own source file as the stack.
    EXPECT_TRUE(ErrorReport::problems().last()->stack->contains(QStringLiteral("error_report_test.cpp")));
    GuardedApplication::setHandler({});
}

TEST_F(ErrorReportTest, BarDrawsNothingWhenEmptyAndOneCardPerProblem)
{
    QWidget child;
    ErrorBarHost bar(new QWidget);
    bar.setTexts(en);
    bar.resize(1000, 700);
    bar.show();
    EXPECT_TRUE(bar.bar()->isHidden());
    ErrorReport::report(err("boom"));
    ErrorReport::notice(
        QStringLiteral("pole|x"), [](const L&) { return QStringLiteral("Pole"); },
        [](const L&) { return QStringLiteral("Device check"); });
    ASSERT_EQ(bar.cards().size(), 2);
    EXPECT_FALSE(bar.bar()->isHidden());
    // The host is 1000 wide, but the bar stops at 720.
    EXPECT_EQ(bar.bar()->width(), 720);
    EXPECT_GT(bar.bar()->height(), 2 * 40);
    EXPECT_NE(bar.cards()[0]->findChild<QPushButton*>(QStringLiteral("errorBarDetails")), nullptr);
    EXPECT_EQ(bar.cards()[1]->actionButton()->text(), QStringLiteral("Device check"));
    // The button removes the problem from the shared list, and the card goes because the bar
    // follows that list.
    bar.cards()[0]->closeButton()->click();
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    EXPECT_EQ(bar.cards().size(), 1);
}

TEST_F(ErrorReportTest, DamagedDatabaseOffersRepairWhichDismissesFirst)
{
    QWidget navigator;
    // No count can be -1, so 0 at the end proves two things: the hook ran, and the card was
    // already dismissed when it did.
    int openedWithCards = -1;
    ErrorReport::Hooks hooks;
    hooks.navigator = &navigator;
    hooks.host = &host;
    hooks.texts = en;
    hooks.openRepair = [&](const ControlContext&) { openedWithCards = int(ErrorReport::problems().size()); };
    ErrorReport::setHooks(hooks);
    ErrorBarHost bar(new QWidget);
    ErrorReport::report(std::make_exception_ptr(SqliteError(11, "database disk image is malformed")));
    ASSERT_EQ(bar.cards().size(), 1);
    auto* repair = bar.cards()[0]->findChild<QPushButton*>(QStringLiteral("barRepair"));
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->text(), QStringLiteral("Repair data"));
    repair->click();
    EXPECT_EQ(openedWithCards, 0);
}

TEST_F(ErrorReportTest, DetailsDialogShowsTheDetailsAndCopyKeepsItOpen)
{
    QWidget navigator;
    ErrorReport::setHooks({ &navigator, &host, en, {}, {} });
    // The text holds a web address on purpose: the details must not show its host name.
    ErrorReport::report(err("see http://secret.example.com/x"), invoiceStack());
    // Built after the report and still has a card, so a new bar picks up the problems already in
    // the list.
    ErrorBarHost bar(new QWidget);
    bar.cards()[0]->act();
    QDialog* details = dialog(QStringLiteral("problemDetails"));
    ASSERT_NE(details, nullptr);
    const QString shown = details->findChild<QLabel*>(QStringLiteral("problemDetailsText"))->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("secret.example.com")));
    press(details, QStringLiteral("copyButton"));
    EXPECT_FALSE(details->result() == QDialog::Accepted);
    EXPECT_EQ(ErrorReport::problems().size(), 1);
}

TEST_F(ErrorReportTest, FailedPartIsReplacedByBrokenPartInTheLanguage)
{
    ErrorReport::setHooks({ nullptr, nullptr, ar, {}, {} });
    // buildGuarded() catches what the builder throws, reports it and returns a BrokenPart in its
    // place, so the caller gets a widget to own either way.
    std::unique_ptr<QWidget> part(buildGuarded([]() -> QWidget* { throw AppError("no build"); }));
    auto* broken = qobject_cast<BrokenPart*>(part.get());
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->objectName(), QStringLiteral("brokenPart"));
    EXPECT_EQ(broken->text(), ar->errPartFailed());
    EXPECT_EQ(broken->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(ErrorReport::problems().size(), 1);
    // With the hooks cleared there are no texts to take the language from, and a part made now
    // falls back to English.
    ErrorReport::setHooks({});
    EXPECT_EQ(BrokenPart().text(), QStringLiteral("This part could not be shown"));
}

} // namespace

} // namespace tavlo::test
