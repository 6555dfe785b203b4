/*
 * Drives the settings page through its real widgets, by taps and keystrokes, and checks what
 * reaches the settings store, the lock level, the database and the screen. A test usually seeds
 * settings or rows first, then calls open() with a lock level and unfold() for the sections it
 * touches, because the page is built from the state it finds. Settings changes are mostly checked
 * straight after the input, while dialogs, database streams and layout are awaited with spinUntil.
 * Where a test must show that nothing happens, a fixed spinFor gives a wrong reaction time to
 * appear. The settings object outlives a page, so a test that opens several pages deletes nav and
 * resets what the previous round stored.
 */
#include "ui/settings/settings_page_fixture.h"

#include "support/screen_input.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/settings/lists_section.h"
#include "tavlo/ui/settings/settings_lock_body.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/settings/shop_section.h"
#include "tavlo/ui/settings/stores_section.h"
#include "tavlo/ui/shell/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <stdexcept>

namespace tavlo::test {

namespace {

// Pins the number of sections, a few fixed positions among them and the naming: section "shop" is
// the widget "fold:shop", and its fold state is stored under "settings.shop". Renaming a key
// therefore also loses the stored fold state of that section.
TEST_F(SettingsPageTest, TheSectionsStandInTheirOrderAndKeepTheirFoldState)
{
    open(LockLevel::admin);
    const QStringList keys = SettingsPage::sectionKeys();
    // Asserted before first(), mid() and last(), which rely on the list being long enough. mid(14,
    // 2) takes indexes 14 and 15, so a section inserted before "login" breaks the position check
    // as well as the count.
    ASSERT_EQ(keys.size(), 29);
    EXPECT_EQ(keys.first(), QStringLiteral("shop"));
    EXPECT_EQ(keys.mid(14, 2), (QStringList { "login", "admin" }));
    EXPECT_EQ(keys.last(), QStringLiteral("about"));
    for (const QString& key : keys) {
        FoldSection* s = page->section(key);
        ASSERT_NE(s, nullptr) << key.toStdString();
        EXPECT_EQ(s->objectName(), QStringLiteral("fold:") + key);
        // The comparison is with a filled optional, so an empty one, meaning no known state, would
        // fail here just as true would.
        EXPECT_EQ(s->open(), std::optional<bool>(false)) << "closed until opened: " << key.toStdString();
    }
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Settings"));
    EXPECT_FALSE(page->progress()->isVisible()) << "the progress bar stands outside every section";

    unfold(QStringLiteral("shop"));
    EXPECT_EQ(settings->foldOpen(QStringLiteral("settings.shop")), std::optional<bool>(true));

    // A new page shows what the last one left open.
    delete nav;
    // Deleting nav closes the page, and pointers into the old page must not be used past this
    // point. open() then builds a new page, which can know about "shop" only through the stored
    // fold state.
    nav = nullptr;
    open(LockLevel::admin);
    spinFor(10);
    EXPECT_TRUE(page->section(QStringLiteral("shop"))->shownOpen());
    EXPECT_FALSE(page->section(QStringLiteral("theme"))->shownOpen());
}

// The two display sections are laid out while the page stands idle, before anyone opens them;
// opened, they must fill their section as any other body does.
TEST_F(SettingsPageTest, TheDisplaySectionsMeasuredAheadOpenAtTheirFullWidth)
{
    open(LockLevel::admin);
    for (const QString& key : { QStringLiteral("poleDisplay"), QStringLiteral("custDisplay") }) {
        SettingsLockBody* lock = lockBody(key);
        ASSERT_NE(lock, nullptr) << key.toStdString();
        QWidget* body = lock->body();
        ASSERT_NE(body, nullptr);
        // The section is still closed here, so the body is compared with the width of the lock
        // body's parent. After unfolding, the second loop compares it with the lock body itself.
        ASSERT_TRUE(spinUntil([&] {
            return lock->parentWidget() && body->width() == lock->parentWidget()->width();
        })) << "measured at its section's width before it opens: "
            << key.toStdString();
        // Measuring ahead must not make the body visible.
        EXPECT_FALSE(body->isVisible());
    }
    for (const QString& key : { QStringLiteral("poleDisplay"), QStringLiteral("custDisplay") }) {
        unfold(key);
        QWidget* body = lockBody(key)->body();
        // What the body shows that its own area does not hold.
        const auto outside = [body] {
            QStringList names;
            // Looks through nested widgets too, mapping each one's corner into the body's
            // coordinates. With a body 400 wide, a visible child at x 390 that is 20 wide covers
            // 390 to 409 and is reported, since the body ends at 399. A widget without a name
            // still adds an entry, so the list is not empty in that case either.
            for (const QWidget* w : body->findChildren<QWidget*>()) {
                if (w->isVisible() && !body->rect().contains(QRect(w->mapTo(body, QPoint(0, 0)), w->size())))
                    names << w->objectName();
            }
            return names;
        };
        // An opened body's layout settles over a few turns of the event loop.
        EXPECT_TRUE(spinUntil([&] {
            // All three conditions must hold in the same turn: a body can already have its full
            // width while its children still stand where the previous layout put them.
            return body->isVisible() && body->width() == lockBody(key)->width() && outside().isEmpty();
        })) << key.toStdString()
            << ": body " << body->width() << " in " << lockBody(key)->width()
            << ", outside it: " << outside().join(u',').toStdString();
    }
}

// Checks the lock rules against both isLocked() and what the widgets show. Nothing locks without
// an admin password or at admin level. At login level with an admin password, the stored keys
// lock, and "admin" locks too although no row stores it.
TEST_F(SettingsPageTest, TheLockTable)
{
    struct Case {
        const char* what;
        const char* admin; // none: no admin password
        // The keys stored as locked, which differ from the expected result in "locked": row two
        // stores shop, currencies and stores, and expects those three plus admin.
        QSet<QString> lockedSet;
        LockLevel level;
        QStringList locked;
        QStringList open;
    };
    const Case cases[] = {
        { "no admin password: nothing, not even admin", nullptr, { "shop", "groups" }, LockLevel::login, {},
            { "shop", "admin", "lists", "groups", "theme" } },
        { "an admin password at login level", "boss1", { "shop", "currencies", "stores" }, LockLevel::login,
            { "shop", "admin", "currencies", "stores" }, { "theme", "lists", "groups", "deleteItems" } },
        { "the same page at admin level", "boss1", { "shop", "currencies" }, LockLevel::admin, {},
            { "shop", "admin", "currencies", "lists" } },
        { "\"lists\" itself never locks, its tiles do", "boss1", { "groups", "xcenter" }, LockLevel::login,
            { "groups", "xcenter", "admin" }, { "lists", "currencies", "payMethods", "expenses" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings carry over from row to row, so the password of the row before has to go
        // first; a row with a null admin relies on it.
        settings->clearAdmin();
        if (c.admin)
            settings->setAdmin(QString::fromUtf8(c.admin));
        settings->setLockedSections(c.lockedSet);
        open(c.level);
        unfold(QStringLiteral("lists"));
        unfold(QStringLiteral("stores"));
        for (const QString& key : c.locked)
            EXPECT_TRUE(page->isLocked(key)) << key.toStdString();
        for (const QString& key : c.open)
            EXPECT_FALSE(page->isLocked(key)) << key.toStdString();
        // What shows: the heading's lock icon and the locked row, the tiles' lock icon.
        for (const QString& key : SettingsPage::sectionKeys()) {
            // The row's "locked" list has to be complete, because every section key missing from
            // it must show no icon, and every list tile missing from it must be unlocked further
            // down. The "open" list is only a sample.
            const bool locked = c.locked.contains(key);
            EXPECT_EQ(page->section(key)->icon(), locked ? SettingsPage::lockGlyph : char32_t(0))
                << key.toStdString();
        }
        unfold(QStringLiteral("shop"));
        unfold(QStringLiteral("admin"));
        for (const QString& key : { QStringLiteral("shop"), QStringLiteral("admin") }) {
            SettingsLockBody* body = lockBody(key);
            ASSERT_NE(body, nullptr);
            const bool locked = c.locked.contains(key);
            // The locked row and the real body exclude each other: with a lock the unlock button
            // shows and the body is hidden, without one it is the other way round.
            EXPECT_EQ(body->showsLocked(), locked) << key.toStdString();
            EXPECT_EQ(body->unlockButton()->isVisible(), locked);
            EXPECT_EQ(body->body()->isVisible(), !locked);
        }
        EXPECT_FALSE(lockBody(QStringLiteral("lists"))->showsLocked());
        for (const QString& key : ListsSection::tileKeys()) {
            EXPECT_EQ(find<SettingsTile>("settings." + key)->locked(), c.locked.contains(key))
                << key.toStdString();
        }
        // This tile follows the lock of "stores" rather than a key of its own, so row two expects
        // it locked and the other rows expect it open.
        EXPECT_EQ(find<SettingsTile>("settings.openingStock")->locked(), c.locked.contains("stores"));
        delete nav;
        nav = nullptr;
    }
}

// The lock level belongs to the page, not to a section. Only the button in "shop" is used, yet
// "tax" and the "groups" tile must open with it.
TEST_F(SettingsPageTest, UnlockingOnceOpensTheWholePageAndAWrongPasswordLeavesItLocked)
{
    settings->setAdmin(QStringLiteral("boss1"));
    settings->setLockedSections({ QStringLiteral("shop"), QStringLiteral("groups"), QStringLiteral("tax") });
    open(LockLevel::login);
    unfold(QStringLiteral("shop"));
    ASSERT_TRUE(lockBody(QStringLiteral("shop"))->showsLocked());

    // A wrong password: its own message, nothing opens.
    tap(lockBody(QStringLiteral("shop"))->unlockButton());
    QDialog* ask = dialog(QStringLiteral("lockPasswordDialog"));
    ASSERT_NE(ask, nullptr);
    typeAndEnter(ask->findChild<QLineEdit*>(QStringLiteral("lockPassword")), QStringLiteral("nope"));
    // The message marks the moment the refused password has been dealt with; checking the level
    // any earlier would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return host.snacks.contains(QStringLiteral("Wrong password")); }));
    EXPECT_EQ(page->level(), LockLevel::login);
    EXPECT_TRUE(lockBody(QStringLiteral("shop"))->showsLocked());

    tap(lockBody(QStringLiteral("shop"))->unlockButton());
    // The first try used a dialog of the same name, so the latest one is taken from the host and
    // its name checked, which keeps the typing out of the earlier dialog.
    ask = host.last();
    ASSERT_EQ(ask->objectName(), QStringLiteral("lockPasswordDialog"));
    typeAndEnter(ask->findChild<QLineEdit*>(QStringLiteral("lockPassword")), QStringLiteral("boss1"));
    ASSERT_TRUE(spinUntil([&] { return page->level() == LockLevel::admin; }));
    EXPECT_FALSE(lockBody(QStringLiteral("shop"))->showsLocked());
    EXPECT_TRUE(find<ShopSection>("section.shop")->isVisible());
    for (const QString& key : SettingsPage::sectionKeys())
        EXPECT_EQ(page->section(key)->icon(), char32_t(0)) << key.toStdString();
    unfold(QStringLiteral("lists"));
    EXPECT_FALSE(find<SettingsTile>("settings.groups")->locked()) << "every tile opens too";
}

// A locked tile leads through the password dialog and then straight on to its own page, without a
// second tap. Along the way the whole settings page rises to admin level.
TEST_F(SettingsPageTest, ALockedTileAsksAndTheRightPasswordOpensItsPage)
{
    settings->setAdmin(QStringLiteral("boss1"));
    settings->setLockedSections({ QStringLiteral("currencies") });
    open(LockLevel::login);
    unfold(QStringLiteral("lists"));
    auto* tile = find<SettingsTile>("settings.currencies");
    ASSERT_TRUE(tile->locked());
    EXPECT_EQ(tile->trailingGlyph(), SettingsPage::lockGlyph);

    // Cancelled: nothing opens.
    tap(tile);
    ASSERT_NE(host.last(), nullptr);
    QTest::keyClick(host.last(), Qt::Key_Escape);
    // No event marks a cancelled dialog that leads nowhere, so a few turns are run in which a
    // wrongly opened page would reach the top of the navigator.
    spinFor(20);
    EXPECT_EQ(nav->top(), page);

    tap(tile);
    QDialog* ask = host.last();
    typeAndEnter(ask->findChild<QLineEdit*>(QStringLiteral("lockPassword")), QStringLiteral("boss1"));
    ASSERT_TRUE(spinUntil([&] { return nav->top()->objectName() == QStringLiteral("currenciesPage"); }));
    EXPECT_EQ(page->level(), LockLevel::admin);
}

// Without an admin password the admin section is open even at login level, which is how the first
// one can be set. The way there is a chain of three dialogs: the password with its confirmation,
// the recovery code, then the choice of locks. The level is awaited after the last one is
// accepted.
TEST_F(SettingsPageTest, AFirstAdminPasswordSetHereRaisesTheLevel)
{
    settings->setPassword(QStringLiteral("1234"));
    open(LockLevel::login);
    unfold(QStringLiteral("admin"));
    auto* set = find<QPushButton>("set.setAdmin");
    ASSERT_TRUE(set->isVisible());

    // Cancelled: the level stays.
    tap(set);
    QTest::keyClick(dialog(QStringLiteral("setAdminDialog")), Qt::Key_Escape);
    spinFor(20);
    EXPECT_EQ(page->level(), LockLevel::login);
    EXPECT_FALSE(settings->hasAdmin());

    tap(set);
    QDialog* d = host.last();
    ASSERT_EQ(d->objectName(), QStringLiteral("setAdminDialog"));
    auto* first = d->findChild<QLineEdit*>(QStringLiteral("adminPassword"));
    // The focus arrives some turns after the dialog does, and the Tab check below depends on
    // starting from this field.
    ASSERT_TRUE(spinUntil([&] { return first->hasFocus(); }));
    FakeUiHost::type(first, QStringLiteral("boss1"));
    QTest::keyClick(first, Qt::Key_Tab);
    auto* again = d->findChild<QLineEdit*>(QStringLiteral("adminConfirm"));
    EXPECT_TRUE(again->hasFocus()) << "Tab goes on to the confirmation";
    typeAndEnter(again, QStringLiteral("boss1"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("recoveryCodeDialog")) != nullptr; }));
    press(dialog(QStringLiteral("recoveryCodeDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("pickLocksDialog")) != nullptr; }));
    press(dialog(QStringLiteral("pickLocksDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return page->level() == LockLevel::admin; }));
    EXPECT_TRUE(settings->hasAdmin());
    // The section now shows the four buttons, at admin level open.
    EXPECT_FALSE(set->isVisible());
    EXPECT_TRUE(find<QPushButton>("set.removeAdmin")->isVisible());
    EXPECT_FALSE(page->isLocked(QStringLiteral("admin")));

    // Removing it asks, then "Set admin password" is back.
    tap(find<QPushButton>("set.removeAdmin"));
    QDialog* sure = host.last();
    ASSERT_NE(sure, nullptr);
    press(sure, QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] { return !settings->hasAdmin(); }));
    // The same button pointer is read before, during and after the admin password exists, so the
    // section has to hide and show its buttons; rebuilding them would leave this pointer dangling.
    EXPECT_TRUE(set->isVisible());
    EXPECT_FALSE(settings->lockedSections().isEmpty()) << "the choice of locks stays stored";
}

// Covers when the current password is asked for and which message a refusal gives. It is asked for
// when a login password is stored, except on a page at admin level while an admin password exists.
// At admin level without an admin password, as in row two, it is still asked for.
TEST_F(SettingsPageTest, TheChangePasswordCases)
{
    struct Case {
        const char* what;
        const char* login; // the stored login password, or none
        const char* admin;
        LockLevel level;
        // Whether the dialog has a field for the current password. Where this is false, "current"
        // is left empty and never typed.
        bool asksCurrent;
        const char* current;
        const char* password;
        const char* confirmation;
        const char* snack;
        const char* stored; // the login password afterwards, or none
    };
    const Case cases[] = {
        { "no password: two fields", nullptr, nullptr, LockLevel::admin, false, "", "abcd", "abcd", "Saved",
            "abcd" },
        { "a login password and no admin: the current one asked", "1234", nullptr, LockLevel::admin, true,
            "1234", "5678", "5678", "Saved", "5678" },
        { "opened with the admin password: not asked", "1234", "boss1", LockLevel::admin, false, "", "5678",
            "5678", "Saved", "5678" },
        { "opened with the login password: asked", "1234", "boss1", LockLevel::login, true, "1234", "5678",
            "5678", "Saved", "5678" },
        { "3 characters refused, also when confirmed", nullptr, nullptr, LockLevel::admin, false, "", "abc",
            "abc", "Password must be at least 4 characters", nullptr },
        { "an empty password refused", "1234", "boss1", LockLevel::admin, false, "", "", "",
            "Password must be at least 4 characters", "1234" },
        { "a wrong current password shows only its message", "1234", nullptr, LockLevel::admin, true, "9999",
            "ab", "cd", "Wrong user name or password", "1234" },
        { "a confirmation that differs", "1234", nullptr, LockLevel::admin, true, "1234", "5678", "5679",
            "Passwords do not match", "1234" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh settings per case: no password can be removed.
        settings->clearAdmin();
        // Row four leaves "5678" stored and row five expects no password at all. Without this
        // reset the dialog of row five would have a third field, and its final check would find a
        // password.
        settings->set(Settings::passwordHashKey(), QString());
        if (c.login)
            settings->setPassword(QString::fromUtf8(c.login));
        if (c.admin)
            settings->setAdmin(QString::fromUtf8(c.admin));
        // With no section locked, the login section can be used at login level too, which row four
        // needs.
        settings->setLockedSections({});
        open(c.level);
        unfold(QStringLiteral("login"));
        tap(find<QPushButton>("set.changePassword"));
        QDialog* d = dialog(QStringLiteral("changePasswordDialog"));
        ASSERT_NE(d, nullptr);
        auto* current = d->findChild<QLineEdit*>(QStringLiteral("pw.current"));
        // The field is missing altogether when it is not asked for, not just hidden, so the steps
        // below test the pointer before using it.
        EXPECT_EQ(current != nullptr, c.asksCurrent);
        auto* password = d->findChild<QLineEdit*>(QStringLiteral("pw.new"));
        auto* confirmation = d->findChild<QLineEdit*>(QStringLiteral("pw.confirm"));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        // As a person types: the first field has the focus, Tab goes on, Enter saves.
        QWidget* first = current ? static_cast<QWidget*>(current) : password;
        EXPECT_TRUE(spinUntil([&] { return first->hasFocus(); }));
        if (current) {
            FakeUiHost::type(current, QString::fromUtf8(c.current));
            QTest::keyClick(current, Qt::Key_Tab);
        }
        FakeUiHost::type(password, QString::fromUtf8(c.password));
        QTest::keyClick(password, Qt::Key_Tab);
        ASSERT_TRUE(confirmation->hasFocus());
        typeAndEnter(confirmation, QString::fromUtf8(c.confirmation));
        // Saving and refusing both end in a message, so one wait serves every row. It works only
        // if no message is left over from the row before.
        ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
        EXPECT_EQ(snack(), QString::fromUtf8(c.snack));
        if (c.stored) {
            EXPECT_TRUE(settings->checkPassword(QString::fromUtf8(c.stored)));
        } else {
            EXPECT_FALSE(settings->hasPassword());
        }
        // Runs the message's display time out on the test's timers. Otherwise the next row's wait
        // would end at once on the old text.
        timers.advance(SnackBar::showMs);
        delete nav;
        nav = nullptr;
    }
}

// The correct current password is typed before Escape, so what keeps the password unchanged is the
// closing and not a refusal.
TEST_F(SettingsPageTest, EscapeClosesThePasswordDialogAndChangesNothing)
{
    settings->setPassword(QStringLiteral("1234"));
    open(LockLevel::admin);
    unfold(QStringLiteral("login"));
    tap(find<QPushButton>("set.changePassword"));
    QDialog* d = dialog(QStringLiteral("changePasswordDialog"));
    ASSERT_NE(d, nullptr);
    FakeUiHost::type(d->findChild<QLineEdit*>(QStringLiteral("pw.current")), QStringLiteral("1234"));
    QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("pw.current")), Qt::Key_Escape);
    // The pointer turns null if the dialog is destroyed during the wait, so a destroyed dialog
    // counts as closed just like a hidden one.
    QPointer<QDialog> kept(d);
    ASSERT_TRUE(spinUntil([&] { return !kept || !kept->isVisible(); }));
    spinFor(20);
    // A save attempt, accepted or refused, shows a message, so silence means that none was made.
    EXPECT_TRUE(snack().isEmpty());
    EXPECT_TRUE(settings->checkPassword(QStringLiteral("1234")));
}

// The store is read right after the keys, with no turn of the event loop between. Writing must
// therefore happen while the key is handled; a delayed write would fail here and could be lost
// when the page closes.
TEST_F(SettingsPageTest, TheShopFieldsStoreEachKeystrokeAndTheLastOneSurvivesTheClose)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("shop"));
    QLineEdit* shop = find<ShopSection>("section.shop")->shopField();
    tap(shop);
    QTest::keyClicks(shop, QStringLiteral("Dar"));
    EXPECT_EQ(settings->shopName(), QStringLiteral("Dar"));
    QTest::keyClick(shop, Qt::Key_Tab);
    QLineEdit* phone = find<ShopSection>("section.shop")->phoneField();
    EXPECT_TRUE(phone->hasFocus()) << "Tab goes from the name to the phone";
    EXPECT_EQ(phone->layoutDirection(), Qt::LeftToRight);
    QTest::keyClicks(phone, QStringLiteral("0944 1"));
    EXPECT_EQ(settings->phone(), QStringLiteral("0944 1"));

    // Untrimmed; clearing stores the empty name at once.
    tap(shop);
    QTest::keyClicks(shop, QStringLiteral(" "));
    EXPECT_EQ(settings->shopName(), QStringLiteral("Dar "));
    shop->selectAll();
    QTest::keyClick(shop, Qt::Key_Backspace);
    EXPECT_EQ(settings->shopName(), QString());

    // Typed, then the page goes at once: nothing waits to be stored.
    QTest::keyClicks(shop, QStringLiteral("Souk"));
    delete nav;
    nav = nullptr;
    EXPECT_EQ(settings->shopName(), QStringLiteral("Souk"));
}

// Widgets fetched before the switch, such as the language box, are read again after it, so the
// texts have to change in place. The sections that stay closed must follow as well, since every
// fold title is compared.
TEST_F(SettingsPageTest, ALanguageSwitchTurnsTheTextsOfEverySection)
{
    settings->setAdmin(QStringLiteral("boss1"));
    // A locked section at login level puts the text of the locked row on the page, so its
    // translation can be checked too.
    settings->setLockedSections({ QStringLiteral("tax") });
    open(LockLevel::login);
    unfold(QStringLiteral("shop"));
    unfold(QStringLiteral("tax"));
    unfold(QStringLiteral("lists"));
    EXPECT_EQ(page->footerText(1), QStringLiteral("Thank you"));
    QComboBox* language = find<ShopSection>("section.shop")->languageBox();
    EXPECT_EQ(language->currentText(), QStringLiteral("English"));
    // The keyboard's way through the closed list: Up picks Arabic.
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Up);
    EXPECT_EQ(settings->locale(), QStringLiteral("ar"));

    EXPECT_EQ(page->appBar()->title(), QStringLiteral("الإعدادات"));
    const QStringList keys = SettingsPage::sectionKeys();
    for (const QString& key : keys) {
        // The title is read through its "text" property, so the check does not depend on the
        // widget's class.
        auto* title = page->section(key)->findChild<QWidget*>(QStringLiteral("foldTitle"));
        EXPECT_EQ(title->property("text").toString(), SettingsPage::sectionTitle(*scope->texts(), key))
            << key.toStdString();
    }
    EXPECT_EQ(page->section(QStringLiteral("shop"))
                  ->findChild<QLabel*>(QStringLiteral("set.shopNameCaption"))
                  ->text(),
        QStringLiteral("اسم المحل"));
    EXPECT_EQ(language->currentText(), QStringLiteral("العربية"));
    EXPECT_EQ(lockBody(QStringLiteral("tax"))->findChild<QLabel*>(QStringLiteral("lockedText"))->text(),
        SettingsTexts::locked.ar.toString());
    EXPECT_EQ(find<SettingsTile>("settings.groups")->title(), QStringLiteral("مجموعات المواد"));
    // Footer line 1, never stored, follows after the frame.
    ASSERT_TRUE(spinUntil([&] { return page->footerText(1) == QStringLiteral("شكراً لكم"); }));

    // Once stored it stays.
    settings->setPrintFooter(1, QStringLiteral("Visit again"));
    page->setFooterText(1, QStringLiteral("Visit again"));
    settings->setLocale(QStringLiteral("en"));
    // Gives the later footer update time to run. A default text wrongly applied over the stored
    // line would show up after it.
    spinFor(20);
    EXPECT_EQ(page->footerText(1), QStringLiteral("Visit again"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Settings"));
}

// The dashboard is created before the style changes and stays alive, so the tile has to appear on
// a page that is already built, not on one made afterwards.
TEST_F(SettingsPageTest, TheTouchInvoiceStyleBringsTheTileHome)
{
    auto* home = new DashboardPage(root());
    home->show();
    open(LockLevel::admin);
    EXPECT_EQ(home->findChild<QWidget*>(QStringLiteral("dash.tile.touchSale")), nullptr);
    unfold(QStringLiteral("invoiceStyle"));
    auto* touch = find<QPushButton>("set.styleTouch");
    tap(touch);
    EXPECT_EQ(settings->invoiceStyle(), QStringLiteral("touch"));
    EXPECT_TRUE(touch->isChecked());
    EXPECT_FALSE(find<QPushButton>("set.styleNormal")->isChecked());
    // The setting is stored at once, but the dashboard follows later and has to be awaited.
    ASSERT_TRUE(spinUntil([&] { return home->findChild<QWidget*>(QStringLiteral("dash.tile.touchSale")); }));
    tap(find<QPushButton>("set.styleNormal"));
    EXPECT_EQ(settings->invoiceStyle(), QStringLiteral("normal"));
    delete home;
}

TEST_F(SettingsPageTest, TheSwitchesAndTheDefaultUnitStoreAtOnce)
{
    db::UnitsCompanion piece;
    piece.aNa = QStringLiteral("قطعة");
    await(database->catalogue().saveUnit(piece));
    db::UnitsCompanion kg;
    kg.aNa = QStringLiteral("كغ");
    const qint64 kgId = await(database->catalogue().saveUnit(kg));
    settings->setDefaultUnit(999); // a unit that is gone
    open(LockLevel::admin);
    unfold(QStringLiteral("theme"));
    auto* today = find<QCheckBox>("set.showToday");
    EXPECT_TRUE(today->isChecked());
    tap(today);
    EXPECT_FALSE(settings->showToday());
    tap(find<QCheckBox>("set.showRates"));
    EXPECT_FALSE(settings->showRates());

    unfold(QStringLiteral("shop"));
    QComboBox* unit = find<ShopSection>("section.shop")->unitBox();
    ASSERT_TRUE(unit->isVisible());
    ASSERT_EQ(unit->count(), 2);
    EXPECT_EQ(unit->currentIndex(), 0) << "the first unit shows";
    EXPECT_EQ(settings->defaultUnit(), 999) << "and is not stored until chosen";
    const int at = unit->findData(QVariant::fromValue<qint64>(kgId));
    // The list is sorted by name: the first unit begins with qaf, which comes before the kaf of
    // the second, so the second stands at index 1 and one press of Down reaches it.
    ASSERT_EQ(at, 1) << "by name";
    unit->setFocus();
    while (unit->currentIndex() < at)
        QTest::keyClick(unit, Qt::Key_Down);
    EXPECT_EQ(settings->defaultUnit(), kgId);
}

// With one store there is nothing to choose, so a hint takes the place of the fields. The second
// store is saved while the page is open, and the page must switch over by itself through its
// database stream.
TEST_F(SettingsPageTest, TheStoreDefaultsShowWithASecondStore)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("stores"));
    auto* section = find<StoresSection>("section.stores");
    EXPECT_TRUE(section->oneStoreHint()->isVisible());
    EXPECT_EQ(section->oneStoreHint()->text(), SettingsTexts::oneStore.en.toString());

    db::StocksCompanion branch;
    branch.aNa = QStringLiteral("فرع");
    const qint64 second = await(database->stock().saveStore(branch));
    // stores() can be empty of a value until a read has arrived, so it is tested before its size
    // is asked.
    ASSERT_TRUE(spinUntil([&] { return page->stores() && page->stores()->size() == 2; }));
    EXPECT_FALSE(section->oneStoreHint()->isVisible());
    StoreField* sale = section->field(0);
    ASSERT_TRUE(sale->isVisible());
    EXPECT_EQ(sale->shownValue(), page->stores()->front().wid) << "0 shows the first store";
    EXPECT_EQ(settings->saleStore(), 0) << "and is not written back";
    // A stored 0 means different things in the two fields: the sale field shows the first store
    // for it, while the return field has an entry of its own with the value 0.
    StoreField* saleReturn = section->field(1);
    EXPECT_EQ(saleReturn->shownValue(), std::optional<qint64>(0)) << "the empty entry";

    sale->combo()->setFocus();
    QTest::keyClick(sale->combo(), Qt::Key_Down);
    EXPECT_EQ(settings->saleStore(), second);
    // The field already stands on the empty entry, so Down moves to a store first. Up then makes a
    // real change back, which has to store 0.
    QTest::keyClick(section->field(1)->combo(), Qt::Key_Down);
    QTest::keyClick(section->field(1)->combo(), Qt::Key_Up);
    EXPECT_EQ(settings->saleReturnStore(), 0) << "the empty entry stores 0";

    auto* two = find<QPushButton>("set.twoStages");
    tap(two);
    EXPECT_TRUE(settings->transferTwoStage());
    EXPECT_EQ(find<QLabel>("set.transferHint")->text(), SettingsTexts::twoStageHint.en.toString());
}

TEST_F(SettingsPageTest, DeliveryChipsAddToggleAndDelete)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("delivery"));
    // Gives 0 while the list has not been read, so the waits below can call it at any time.
    const auto methods = [&] { return page->deliveries() ? page->deliveries()->size() : size_t(0); };
    const size_t before = methods();

    // Only spaces: nothing saved, the dialog closes.
    tap(find<QPushButton>("delivery.add"));
    QDialog* d = dialog(QStringLiteral("deliveryAddDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add - Delivery"));
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("deliveryName"));
    EXPECT_TRUE(spinUntil([&] { return name->hasFocus(); }));
    typeAndEnter(name, QStringLiteral("   "));
    // Nothing is saved for a blank name, so there is no change to wait for, only time in which a
    // wrong row would arrive.
    spinFor(50);
    EXPECT_EQ(methods(), before);

    tap(find<QPushButton>("delivery.add"));
    name = host.last()->findChild<QLineEdit*>(QStringLiteral("deliveryName"));
    typeAndEnter(name, QStringLiteral("  Courier "));
    ASSERT_TRUE(spinUntil([&] { return methods() == before + 1; }));
    // Copied out of the list, because the toggle and the delete below make the page read the
    // methods again. The number in it names the chip for the rest of the test.
    const db::PayMethod added = page->deliveries()->back();
    EXPECT_EQ(added.aNa, QStringLiteral("Courier"));
    EXPECT_EQ(added.tp, 50);
    EXPECT_EQ(added.isActive, 1);
    const QString chipName = QStringLiteral("delivery.") + QString::number(added.natId);
    ASSERT_TRUE(spinUntil([&] { return find(chipName) != nullptr; }));
    auto* pick = find(chipName)->findChild<QPushButton*>(QStringLiteral("delivery.pick"));
    EXPECT_TRUE(pick->isChecked());

    tap(pick);
    ASSERT_TRUE(spinUntil([&] { return page->deliveries()->back().isActive == 0; }));
    // The chip is looked up again by name instead of reusing "pick", since the changed row may
    // have brought a new chip.
    ASSERT_TRUE(spinUntil([&] { return find(chipName) != nullptr; }));
    EXPECT_FALSE(find(chipName)->findChild<QPushButton*>(QStringLiteral("delivery.pick"))->isChecked())
        << "unselected, still listed";

    tap(find(chipName)->findChild<QWidget*>(QStringLiteral("delivery.delete")));
    ASSERT_TRUE(spinUntil([&] { return methods() == before; }));
    spinFor(10);
    EXPECT_EQ(find(chipName), nullptr);
}

// Swapping the database must move the page's streams to the new file with exactly one more round
// of reads. The second file ends up with one store more than the first, so the sizes 2 and 1 tell
// which file the page shows.
TEST_F(SettingsPageTest, ADatabaseSwapMakesTheReadsAgain)
{
    open(LockLevel::admin);
    const int reads = page->readsMade();
    ASSERT_EQ(page->stores()->size(), 1u);

    QTemporaryDir other;
    // Declared after the directory, so it is destroyed before the directory is removed.
    db::AppDatabase second(other.filePath(QStringLiteral("tavlo.sqlite")));
    await(db::probeOpen(second));
    db::StocksCompanion store;
    store.aNa = QStringLiteral("فرع");
    await(second.stock().saveStore(store));
    scope->setDb(&second);
    ASSERT_TRUE(spinUntil([&] { return page->stores() && page->stores()->size() == 2; }));
    EXPECT_EQ(page->readsMade(), reads + 1);
    // Writes to the new file reach the page's streams.
    db::StocksCompanion third;
    third.aNa = QStringLiteral("مخزن");
    await(second.stock().saveStore(third));
    ASSERT_TRUE(spinUntil([&] { return page->stores()->size() == 3; }));
    // Going back has to bring the first file's single store again, although the page last held
    // three from the other file.
    scope->setDb(database.get());
    ASSERT_TRUE(spinUntil([&] { return page->stores()->size() == 1; }));
    // The page goes while both databases are still open, so none of its streams is left when the
    // second one closes.
    delete nav;
    nav = nullptr;
    await(second.close());
}

// The page counts as busy from the call of run() until the future finishes, and it reads again
// after a failure as well as after a success, since a job that failed may still have changed
// something.
TEST_F(SettingsPageTest, TheBusyRunnerShowsAFailureAndReadsAgain)
{
    open(LockLevel::admin);
    const int reads = page->readsMade();
    // Shared, because a QPromise cannot be copied into the lambda, and the test has to finish the
    // same promise after run() has taken it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    page->run([promise] { return promise->future(); });
    EXPECT_TRUE(page->busy());
    EXPECT_TRUE(page->progress()->isVisible());
    // The exception has to be set before finish(); a promise that is already finished ignores it.
    promise->setException(std::make_exception_ptr(std::runtime_error("disk gone")));
    promise->finish();
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_FALSE(page->progress()->isVisible());
    // The user gets a sentence, while the exception's own text has to appear in the log.
    EXPECT_FALSE(snack().isEmpty()) << "the failure's sentence";
    EXPECT_TRUE(log().contains(QStringLiteral("disk gone")));
    ASSERT_TRUE(spinUntil([&] { return page->readsMade() == reads + 1; }));

    // One that succeeds reads again too, and the page stays usable.
    page->run([] { return QtFuture::makeReadyFuture(); });
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && page->readsMade() == reads + 2; }));
}

// The worker is held before the page is built, so its reads are still waiting when it is deleted.
// They finish only after releaseWorker(), and the turns that follow deliver any late result.
// Passing means getting to the end without a callback touching the deleted page.
TEST_F(SettingsPageTest, APageClosedWhileReadingCallsNothing)
{
    holdWorker();
    page = new SettingsPage(LockLevel::admin, root());
    page->show();
    delete page;
    page = nullptr;
    releaseWorker();
    spinFor(30);
    SUCCEED();
}

// A comma is accepted only as a group mark: "1,500" gives 1500, but "1,5" is no valid grouping and
// gives the fallback 10, not 1.5 or 15. Spaces around the number and Arabic digits are accepted,
// and an empty text counts as unreadable.
TEST_F(SettingsPageTest, NumberFieldsReadTheTextOrTheirFallback)
{
    const struct {
        const char* text;
        double fallback;
        double stored;
    } cases[] = {
        { "2.5", 0, 2.5 },
        { "abc", 0, 0 },
        { "1,5", 10, 10 }, // a comma is no decimal mark
        { "1,500", 0, 1500 },
        { " ٣ ", 0, 3 },
        { "", 10, 10 },
    };
    // Compared exactly, which works because every expected value can be held by a double without
    // rounding.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsPage::numberOr(QString::fromUtf8(c.text), c.fallback), c.stored) << c.text;
}

} // namespace

} // namespace tavlo::test
