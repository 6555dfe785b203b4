#pragma once

#include "ui/page_fixture.h"

#include "quv_ui/src/look.h"
#include "support/screen_input.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/settings/settings_lock_body.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/navigator.h"
#include "ui/controls/fake_ui_host.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QStyle>
#include <QTest>

#include <algorithm>

namespace tavlo::test {

// The settings page on a real temporary database, under a navigator on screen.
class SettingsPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        FoldSection::setAnimationMs(0);
    }
    void TearDown() override
    {
        delete nav;
        nav = nullptr;
        FoldSection::setAnimationMs(160);
        PageTest::TearDown();
    }

    SettingsPage* open(LockLevel level)
    {
        page = new SettingsPage(level, root());
        nav = new Navigator(page, root());
        nav->resize(root()->size());
        nav->show();
        root()->activateWindow();
        EXPECT_TRUE(spinUntil([&] { return page->units().has_value() && page->stores().has_value(); }));
        return page;
    }

    // A click where `w` stands on the screen, the page scrolled to it first: at its middle, or for
    // a switch at the middle of its switch and text, where a person presses it.
    void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        if (page && page->isAncestorOf(w)) {
            // The layouts an opened section asked for settle over a few rounds, more on a busy
            // machine: the page is scrolled to it again after each until it can be reached.
            spinUntil([&] {
                spinFor(10);
                page->scroll()->ensureWidgetVisible(w, 8, 120);
                spinFor(5);
                return reachable(w);
            });
        }
        QPoint at = w->rect().center();
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const QRect used(0, 0, std::min(box->sizeHint().width(), box->width()), box->height());
            at = QStyle::visualRect(box->layoutDirection(), box->rect(), used).center();
        }
        ASSERT_TRUE(clickAt(w, at)) << coveredBy(w).toStdString();
    }

    // Opens a section as a tap on its heading does.
    void unfold(const QString& key)
    {
        FoldSection* s = page->section(key);
        ASSERT_NE(s, nullptr) << key.toStdString();
        if (!s->shownOpen())
            tap(s->header());
        ASSERT_TRUE(s->shownOpen());
    }

    template <typename W = QWidget> W* find(const QString& name) const { return page->findChild<W*>(name); }

    SettingsLockBody* lockBody(const QString& key) const { return find<SettingsLockBody>("lockBody." + key); }

    // Types into the shown dialog's focused field, then presses Enter there.
    static void typeAndEnter(QWidget* field, const QString& text)
    {
        FakeUiHost::type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    SettingsPage* page = nullptr;
    Navigator* nav = nullptr;
};

} // namespace tavlo::test
