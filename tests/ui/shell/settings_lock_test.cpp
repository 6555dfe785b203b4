/*
 * Covers the passwords that guard the settings: which level a visitor gets, which sections ask for
 * the admin password, how that password is set, changed and recovered, and how the locked sections
 * are picked. The flows under test return futures and open their dialogs through the host, so a
 * test starts a flow, finds the dialog by name, fills it and closes it, and only then awaits the
 * result. Awaiting earlier would wait for an answer that nobody gives. Short messages are
 * collected in host.snacks and compared as a whole list, so an extra message fails too.
 */
#include "shell_fixture.h"

#include "support/screen_input.h"
#include "tavlo/ui/shell/settings_lock.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace tavlo::test {

namespace {

// Each test begins in English with no password set, and adds the passwords it needs itself.
class SettingsLockTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
        screen = std::make_unique<ScopedScreen>(settings.get(), &host);
    }
    void TearDown() override
    {
        // The screen was built with a raw pointer to the settings, so it has to go before they are
        // released.
        screen.reset();
        settings.reset();
        ShellTest::TearDown();
    }

    // Answers the password prompt with `text` (OK) and returns the level it gave.
    std::optional<LockLevel> answer(QFuture<std::optional<LockLevel>> asked, const QString& text)
    {
        // The caller has already started the flow to get the future, so the prompt should be open
        // by now.
        QDialog* d = dialog(QStringLiteral("lockPasswordDialog"));
        EXPECT_NE(d, nullptr);
        // Without a dialog the future would never be answered, so the helper returns before the
        // await.
        if (!d)
            return std::nullopt;
        fill(d, QStringLiteral("lockPassword"), text);
        d->accept();
        return await(asked);
    }

    std::shared_ptr<Settings> settings;
    std::unique_ptr<ScopedScreen> screen;
};

TEST_F(SettingsLockTest, WithoutPasswordsEverythingIsOpenWithoutADialog)
{
    // With no password there is nobody to tell apart, so the visitor gets the highest level
    // without being asked.
    EXPECT_EQ(await(SettingsLock::enter(screen->screen)), LockLevel::admin);
    for (const char* key : { "admin", "tax", "theme" })
        EXPECT_FALSE(SettingsLock::locked(*settings, key)) << key;
    // Even "tax", which is in the default locked set, is allowed straight away while no admin
    // password exists.
    EXPECT_TRUE(await(SettingsLock::allow(screen->screen, "tax")));
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(SettingsLockTest, OnlyAnAdminPasswordLocksTheDefaultSections)
{
    settings->setAdmin("boss1");
    // An admin password alone does not guard the way in: the visitor enters unasked, but at the
    // lower level, and is asked at a locked section.
    EXPECT_EQ(await(SettingsLock::enter(screen->screen)), LockLevel::login);
    EXPECT_TRUE(host.dialogs.isEmpty());
    EXPECT_TRUE(SettingsLock::locked(*settings, "admin"));
    EXPECT_TRUE(SettingsLock::locked(*settings, "tax"));
    // "theme" is outside the default set and stays open even with an admin password.
    EXPECT_FALSE(SettingsLock::locked(*settings, "theme"));
    auto allowed = SettingsLock::allow(screen->screen, "tax");
    QDialog* d = dialog(QStringLiteral("lockPasswordDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Admin password"));
    // Offered here because an admin password exists; the prompt for a login password alone leaves
    // it out.
    EXPECT_NE(d->findChild<QAbstractButton*>(QStringLiteral("lockForgot")), nullptr);
    fill(d, QStringLiteral("lockPassword"), "boss1");
    d->accept();
    EXPECT_TRUE(await(allowed));
}

TEST_F(SettingsLockTest, TheDefaultSetKeepsEveryWholeDataActionForTheAdmin)
{
    // The sections whose actions replace or rewrite the shop's data as a whole: the data check's
    // repairs and their undo (maintenance), restore and start empty (backup), the import and
    // its undo (olvaneData). The bulk delete asks for the admin password itself.
    const QStringList owners { "maintenance", "backup", "olvaneData" };
    for (const bool admin : { false, true }) {
        SCOPED_TRACE(admin ? "admin password" : "no admin password");
        // Cleared first so that the pass without a password does not depend on what was set
        // before.
        settings->clearAdmin();
        if (admin)
            settings->setAdmin("boss1");
        // The locked set is the same in both passes, so the difference below comes from the admin
        // password alone.
        ASSERT_EQ(settings->lockedSections(), Settings::defaultLockedSections());
        for (const QString& key : owners) {
            // A section in the set counts as locked only when an admin password exists, so the
            // expected value is the loop's flag itself.
            EXPECT_EQ(SettingsLock::locked(*settings, key), admin) << key.toStdString();
            // The suggestion has to name these sections whether or not a password is set yet,
            // since the picker offers it as a starting choice.
            EXPECT_TRUE(SettingsLock::suggested().contains(key)) << key.toStdString();
        }
        EXPECT_FALSE(SettingsLock::locked(*settings, "theme"));
    }
}

TEST_F(SettingsLockTest, PromptLevelsFollowWhichPasswordWasTyped)
{
    // "admin" says whether an admin password is set, "adminOnly" whether the prompt insists on it;
    // an empty level together with "wrong" means refused with a message.
    struct Case {
        bool admin;
        bool adminOnly;
        QString typed;
        std::optional<LockLevel> level;
        bool wrong;
    };
    // While no admin password exists, "cash1" gives full admin rights. Once "boss1" is set,
    // "cash1" drops to the login level, and a prompt for the admin alone refuses it. The row with
    // "cash1 " shows that passwords are not trimmed.
    const Case cases[] = {
        { false, false, "cash1", LockLevel::admin, false },
        { false, false, "cash1 ", std::nullopt, true },
        { true, false, "cash1", LockLevel::login, false },
        { true, false, "boss1", LockLevel::admin, false },
        { true, true, "cash1", std::nullopt, true },
        { true, true, "boss1", LockLevel::admin, false },
    };
    settings->setPassword("cash1");
    for (const Case& c : cases) {
        if (c.admin)
            settings->setAdmin("boss1");
        else
            settings->clearAdmin();
        // Emptied for each row, because the list is compared whole and would still hold the
        // message of the row before.
        host.snacks.clear();
        // Asks through _ask directly, so the prompt appears whatever enter() or allow() would have
        // decided.
        EXPECT_EQ(answer(SettingsLock::_ask(screen->screen, c.adminOnly), c.typed), c.level)
            << c.typed.toStdString();
        EXPECT_EQ(host.snacks, c.wrong ? QStringList { "Wrong password" } : QStringList {})
            << c.typed.toStdString();
    }
    // Only a login password: no hint, no "Forgot password?".
    settings->clearAdmin();
    auto asked = SettingsLock::_ask(screen->screen, false);
    QDialog* d = dialog(QStringLiteral("lockPasswordDialog"));
    EXPECT_EQ(d->findChild<QAbstractButton*>(QStringLiteral("lockForgot")), nullptr);
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("dialogHint")), nullptr);
    d->reject();
    // A dismissed prompt gives no level at all, which is different from the login level.
    EXPECT_EQ(await(asked), std::nullopt);
}

TEST_F(SettingsLockTest, PromptIsWideEnoughForItsWholeTitle)
{
    settings->setPassword("cash1");
    // The title differs in length between the languages, so the width is checked for both.
    for (const char* locale : { "ar", "en" }) {
        settings->setLocale(QString::fromLatin1(locale));
        // A screen of its own for each pass, built after the language is set, so that the prompt
        // takes its text from that language.
        ScopedScreen scoped(settings.get(), &host);
        auto asked = SettingsLock::enter(scoped.screen);
        QDialog* d = dialog(QStringLiteral("lockPasswordDialog"));
        ASSERT_NE(d, nullptr);
        // Wrapping one side in std::string compares the letters; two plain char pointers would
        // compare addresses.
        EXPECT_EQ(d->windowTitle(),
            QString::fromUtf8(locale == std::string("ar") ? "كلمة مرور الإعدادات" : "Password for Settings"));
        // The title belongs to the window frame and does not widen the dialog's layout, so the
        // dialog itself has to allow for it.
        EXPECT_GE(d->width(), dialogTitleWidth(d->windowTitle())) << locale;
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("okButton"))->property("quvKind").toString(),
            QStringLiteral("filled"));
        d->reject();
        // The flow is finished before the pass ends, while the screen it was started on still
        // exists.
        EXPECT_EQ(await(asked), std::nullopt);
    }
}

TEST_F(SettingsLockTest, RecoveryCodesAreThreeGroupsOfTheAlphabetAndDiffer)
{
    // The classes leave out I, O, 0 and 1, which are easily misread when copied by hand. That
    // leaves 24 letters and 8 digits, 32 characters for each of the 12 places.
    const QRegularExpression form(QStringLiteral("^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString code = SettingsLock::makeRecoveryCode();
        EXPECT_TRUE(form.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
    }
    // A set drops duplicates, so 50 entries means that no code came twice. With 32 to the power of
    // 12 possible codes, a chance repeat in 50 even draws is practically impossible.
    EXPECT_EQ(seen.size(), 50);
}

TEST_F(SettingsLockTest, SetAdminRefusesShortOrUnconfirmedPasswords)
{
    struct Case {
        QString first, second, snack;
    };
    // "abc" is both too short and unconfirmed, and the message shows that the length is judged
    // first. "abcd" has the least allowed length of 4, so its row gets as far as the comparison
    // with "abce".
    const Case cases[] = {
        { "abc", "xyz", "Password must be at least 4 characters" },
        { "abcd", "abce", "Passwords do not match" },
    };
    for (const Case& c : cases) {
        host.snacks.clear();
        auto done = SettingsLock::setAdmin(screen->screen);
        QDialog* d = dialog(QStringLiteral("setAdminDialog"));
        ASSERT_NE(d, nullptr);
        fill(d, QStringLiteral("adminPassword"), c.first);
        fill(d, QStringLiteral("adminConfirm"), c.second);
        d->accept();
        // Refusal ends the flow with false instead of opening the dialog again, and nothing is
        // stored.
        EXPECT_FALSE(await(done));
        EXPECT_EQ(host.snacks, QStringList { c.snack });
        EXPECT_FALSE(settings->hasAdmin());
    }
}

TEST_F(SettingsLockTest, FirstAdminPasswordShowsARecoveryCodeThenThePicker)
{
    auto done = SettingsLock::setAdmin(screen->screen);
    QDialog* d = dialog(QStringLiteral("setAdminDialog"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Set admin password"));
    fill(d, QStringLiteral("adminPassword"), "boss");
    fill(d, QStringLiteral("adminConfirm"), "boss");
    d->accept();
    // The code dialog opens in a later turn of the event loop after the first is accepted, so it
    // has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("recoveryCodeDialog")) != nullptr; }));
    QDialog* codeDialog = dialog(QStringLiteral("recoveryCodeDialog"));
    // The plain code is taken from the label to be tried against the settings below.
    const QString code = codeDialog->findChild<QLabel*>(QStringLiteral("recoveryCode"))->text();
    codeDialog->reject(); // a tap outside does not close it
    EXPECT_FALSE(codeDialog->isHidden() && dialog(QStringLiteral("pickLocksDialog")));
    press(codeDialog, QStringLiteral("copyButton"));
    EXPECT_EQ(host.snacks, QStringList { "Copied" });
    press(codeDialog, QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("pickLocksDialog")) != nullptr; }));
    // Dismissing the picker does not undo the password: the flow still answers true, because the
    // password was stored before.
    dialog(QStringLiteral("pickLocksDialog"))->reject();
    EXPECT_TRUE(await(done));
    EXPECT_TRUE(settings->checkAdmin("boss"));
    // The check overlooks case and separators: a code shown as "ABCD-EFGH-JKLM" is also accepted
    // as "abcd efgh jklm".
    EXPECT_TRUE(settings->checkRecovery(code.toLower().replace(u'-', u' ')));

    // Changing it later makes a new code and no picker.
    host.dialogs.clear();
    auto again = SettingsLock::setAdmin(screen->screen);
    d = dialog(QStringLiteral("setAdminDialog"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Change admin password"));
    fill(d, QStringLiteral("adminPassword"), "boss2");
    fill(d, QStringLiteral("adminConfirm"), "boss2");
    d->accept();
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("recoveryCodeDialog")) != nullptr; }));
    press(dialog(QStringLiteral("recoveryCodeDialog")), QStringLiteral("okButton"));
    EXPECT_TRUE(await(again));
    // The recorded dialogs were cleared before this second run, so null here means that no picker
    // was opened by it.
    EXPECT_EQ(dialog(QStringLiteral("pickLocksDialog")), nullptr);
    // The new code replaces the old one, which must no longer open anything.
    EXPECT_FALSE(settings->checkRecovery(code));
}

TEST_F(SettingsLockTest, WrongRecoveryCodeSetsNothing)
{
    settings->setAdmin("boss1");
    auto done = SettingsLock::recover(screen->screen);
    QDialog* d = dialog(QStringLiteral("recoverDialog"));
    // Has the right form of three groups of four, so it is the comparison that refuses it.
    fill(d, QStringLiteral("recoveryField"), "AAAA-BBBB-CCCC");
    d->accept();
    EXPECT_FALSE(await(done));
    EXPECT_EQ(host.snacks, QStringList { "Wrong recovery code" });
    // A failed recovery leaves the existing admin password in force.
    EXPECT_TRUE(settings->checkAdmin("boss1"));
}

// A prompt whose screen goes answers "no" at once, unless the admin password was already set.
TEST_F(SettingsLockTest, AScreenThatGoesWithAPromptOpenGetsItsFlowsAnswer)
{
    // "answer" is what the flow's future has to give once the calling widget is gone, and
    // "adminAfter" whether an admin password is then set.
    struct Case {
        const char* name;
        bool adminBefore;
        std::function<QFuture<bool>(QWidget*)> start;
        std::function<void()> before; // what the user did before the screen went
        bool answer;
        bool adminAfter;
    };
    // Goes past the password dialog until the recovery code is shown. ASSERT works here because
    // the lambda returns nothing, though it leaves the lambda alone and not the test.
    auto typeNewPassword = [this] {
        QDialog* d = dialog(QStringLiteral("setAdminDialog"));
        ASSERT_NE(d, nullptr);
        fill(d, QStringLiteral("adminPassword"), "boss");
        fill(d, QStringLiteral("adminConfirm"), "boss");
        d->accept();
        ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("recoveryCodeDialog")) != nullptr; }));
    };
    // The third row is the one that answers true: by the time the code is on show the password has
    // been stored, so losing the screen cannot make the answer "no". In the others nothing was
    // decided yet, and the password state stays as it was before.
    const Case cases[] = {
        { "the admin prompt", true, [](QWidget* w) { return SettingsLock::askAdmin(w); }, {}, false, true },
        { "the new password", false, [](QWidget* w) { return SettingsLock::setAdmin(w); }, {}, false, false },
        { "the recovery code shown", false, [](QWidget* w) { return SettingsLock::setAdmin(w); },
            typeNewPassword, true, true },
        { "the recovery prompt", true, [](QWidget* w) { return SettingsLock::recover(w); }, {}, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->clearAdmin();
        if (c.adminBefore)
            settings->setAdmin("boss1");
        host.dialogs.clear();
        // A widget of its own stands for the calling screen, so it can be deleted while the
        // fixture's screen lives on for the next row.
        auto* caller = new QWidget(screen->screen);
        QFuture<bool> asked = c.start(caller);
        // The prompt has to be open before the widget goes; otherwise the row would test a flow
        // that never asked.
        ASSERT_FALSE(host.dialogs.isEmpty());
        if (c.before)
            c.before();
        delete caller;
        // The await also proves that the future is finished at all: a flow that forgot its caller
        // would leave it pending.
        EXPECT_EQ(await(asked), c.answer);
        EXPECT_EQ(settings->hasAdmin(), c.adminAfter);
    }
}

TEST_F(SettingsLockTest, PickerWritesOnlyOnSave)
{
    const QSet<QString> before = settings->lockedSections();
    auto cancelled = SettingsLock::pickLocks(screen->screen);
    QDialog* d = dialog(QStringLiteral("pickLocksDialog"));
    d->findChild<QCheckBox*>(QStringLiteral("lock.theme"))->setChecked(true);
    // Two kinds of change are made before cancelling, a single tick and a chip, so that neither
    // may write early.
    press(d, QStringLiteral("lockNone"));
    d->reject();
    await(cancelled);
    EXPECT_EQ(settings->lockedSections(), before);

    auto saved = SettingsLock::pickLocks(screen->screen);
    d = dialog(QStringLiteral("pickLocksDialog"));
    press(d, QStringLiteral("lockAll"));
    // "about" is outside the suggested set, so its tick shows that the chip reaches beyond the
    // suggestion.
    EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("lock.about"))->isChecked());
    d->accept();
    await(saved);
    // The number of sections that the All chip ticks; it has to be changed here when a section is
    // added or removed.
    EXPECT_EQ(settings->lockedSections().size(), 31);
}

// The picker says in words what Save locks, whichever way the set was chosen: a chip (tapped,
// or reached with Tab and pressed with Space) changes ticks far below the list's fold, and the
// first admin password shows the picker with the suggested set already ticked.
TEST_F(SettingsLockTest, ThePickerNamesWhatSaveLocks)
{
    // An empty "act" leaves the dialog as it is, and an empty "whole" means that the sentence is
    // checked by the labels it contains or lacks.
    struct Step {
        const char* what;
        std::function<void(QDialog*)> act;
        QStringList named; // labels the sentence names (English, Arabic)
        QStringList unnamed;
        QString whole; // the whole sentence, when it is a fixed one
    };
    struct Lang {
        const char* locale;
        QString shop, stores, tax, login, theme, about, nothing, everything;
    };
    const Lang langs[] = {
        { "en", "Shop name", "Stores", "Tax", "Login", "Appearance", "About",
            "Save locks nothing but the admin password's own section", "Save locks every section" },
        { "ar", "اسم المحل", "المستودعات", "الضريبة", "تسجيل الدخول", "المظهر", "حول",
            "الحفظ لا يقفل شيئاً غير قسم كلمة مرور المدير نفسه", "الحفظ يقفل كل الأقسام" },
    };
    // Makes an action for a step. The chip is clicked at its place on the screen, so a chip that
    // is covered or scrolled out of reach fails the test.
    const auto tapChip = [](const char* key) {
        return [key](QDialog* d) {
            auto* chip = d->findChild<QPushButton*>(QString::fromLatin1(key));
            ASSERT_NE(chip, nullptr) << key;
            ASSERT_TRUE(clickAt(chip)) << coveredBy(chip).toStdString();
        };
    };
    const auto keyChip = [](const char* key) {
        return [key](QDialog* d) {
            auto* chip = d->findChild<QPushButton*>(QString::fromLatin1(key));
            ASSERT_NE(chip, nullptr) << key;
            // Starts from a fixed chip so that the count of Tab presses does not depend on where
            // the previous step left the focus.
            QWidget* start = d->findChild<QPushButton*>(QStringLiteral("lockSuggested"));
            start->setFocus(Qt::TabFocusReason);
            // At most four Tabs, so a chip outside the tab order fails instead of looping. For
            // "lockSuggested" itself the loop ends before the first press.
            for (int i = 0; i < 4 && QApplication::focusWidget() != chip; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), chip) << "Tab does not reach " << key;
            QTest::keyClick(chip, Qt::Key_Space);
        };
    };
    const auto tick = [](const char* key) {
        return [key](QDialog* d) {
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("lock.") + QString::fromLatin1(key));
            ASSERT_NE(box, nullptr) << key;
            // On its box and label, where a row's check box takes a click.
            QStyleOptionButton option;
            // The check box can be wider than its box and label, and a click on the empty rest
            // would not toggle it; the style is asked for the part that responds.
            option.initFrom(box);
            const QRect hit = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
            ASSERT_TRUE(clickAt(box, hit.center())) << coveredBy(box).toStdString();
        };
    };
    for (const Lang& lang : langs) {
        SCOPED_TRACE(lang.locale);
        settings->setLocale(QString::fromLatin1(lang.locale));
        settings->clearAdmin();
        settings->setAdmin("boss1");
        // Needed for the second language: the first pass ends by saving "theme" alone, which the
        // picker would otherwise open with.
        settings->setLockedSections(SettingsLock::suggested());
        const QStringList suggestedNamed { lang.shop, lang.stores, lang.tax, lang.login };
        const QStringList suggestedUnnamed { lang.theme, lang.about };
        // The steps run in order on one open dialog and build on each other. The last one ticks
        // "theme" on the empty set left by the None before it, so the sentence may name Appearance
        // but neither the shop name nor the tax.
        const Step steps[] = {
            { "as it opens, the suggested set", nullptr, suggestedNamed, suggestedUnnamed, {} },
            { "None tapped", tapChip("lockNone"), {}, {}, lang.nothing },
            { "All tapped", tapChip("lockAll"), {}, {}, lang.everything },
            { "Suggested by the keyboard", keyChip("lockSuggested"), suggestedNamed, suggestedUnnamed, {} },
            { "None by the keyboard", keyChip("lockNone"), {}, {}, lang.nothing },
            { "Appearance ticked", tick("theme"), { lang.theme }, { lang.shop, lang.tax }, {} },
        };
        // Started after the language and the locked set are in place, since the dialog shows both
        // as it opens.
        auto picked = SettingsLock::pickLocks(screen->screen);
        QDialog* d = dialog(QStringLiteral("pickLocksDialog"));
        ASSERT_NE(d, nullptr);
        // The keyboard steps need the focus, which goes to widgets of the active window.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        auto* summary = d->findChild<QLabel*>(QStringLiteral("lockSummary"));
        ASSERT_NE(summary, nullptr);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.act)
                step.act(d);
            QApplication::processEvents();
            // Read after the events have run, so that a sentence updated by a queued signal is
            // already the new one.
            const QString said = summary->text();
            if (!step.whole.isEmpty()) {
                EXPECT_EQ(said, step.whole);
            }
            for (const QString& name : step.named)
                EXPECT_TRUE(said.contains(name)) << said.toStdString() << " lacks " << name.toStdString();
            for (const QString& name : step.unnamed)
                EXPECT_FALSE(said.contains(name)) << said.toStdString() << " names " << name.toStdString();
            // Shown whole, where nothing covers it.
            EXPECT_EQ(widgetAtCentre(summary), summary) << coveredBy(summary).toStdString();
            // The sentence wraps, so its length changes the height it needs; a label lower than
            // that height would cut off its last line.
            EXPECT_LE(summary->heightForWidth(summary->width()), summary->height());
        }
        press(d, QStringLiteral("okButton"));
        await(picked);
        // What is saved is the state after the last step; the sets chosen by the earlier steps
        // leave no trace.
        EXPECT_EQ(settings->lockedSections(), QSet<QString> { QStringLiteral("theme") });
    }
}

} // namespace

} // namespace tavlo::test
