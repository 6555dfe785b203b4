/*
 * Checks what the kit's style does to real buttons: where icon and label sit, which button Enter
 * clicks, and when a button's kind takes effect. The fixture applies the theme to the running
 * application, so ordinary Qt widgets made in a test pick it up. Placement is checked twice, once
 * on the pixels of a grabbed button and once on the rectangles that QuvStyle::buttonLabel computes
 * without painting. The keyboard test needs a shown, active window, because key handling depends
 * on the focus.
 */
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/quv_style.h"
#include "quv_ui/src/symbols.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace quv;

namespace {

class QuvStyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TavloThemes::setDefaults();
        QuvTheme::use(QuvPalette::teal());
        // Works on qApp, so a QApplication must exist before the first test runs.
        tavloTheme().applyTo(*qApp);
    }
    // The layout direction belongs to the application, so a right-to-left case would otherwise
    // carry over into later tests.
    void TearDown() override { qApp->setLayoutDirection(Qt::LeftToRight); }
};

// The columns of a filled button that hold anything but its background, between its rounded ends.
struct Ink {
    // -1 means that no marked column was found. widestGap counts the empty columns between two
    // marked ones, not the margins outside them.
    int first = -1, last = -1, widestGap = 0;
};

Ink inkOf(const QImage& image, const QColor& background)
{
    Ink ink;
    int previous = -1;
    // The margins of 12 and 6 pixels leave out the rounded ends and the edges, which differ from
    // the fill without being icon or label.
    for (int x = 12; x < image.width() - 12; ++x) {
        bool marked = false;
        for (int y = 6; y < image.height() - 6 && !marked; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Sums the differences of the three channels, so faint antialiased pixels do not
            // count: 20 in each channel makes 60 and is still background.
            marked = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60;
        }
        if (!marked)
            continue;
        if (ink.first < 0)
            ink.first = x;
        // Marked columns 20 and 25 have 25 - 20 - 1 = 4 empty ones between them.
        if (previous >= 0)
            ink.widestGap = std::max(ink.widestGap, x - previous - 1);
        previous = ink.last = x;
    }
    return ink;
}

TEST_F(QuvStyleTest, IconAndLabelAreOneCentredGroupInBothDirections)
{
    struct Case {
        Qt::LayoutDirection direction;
        QString text;
    };
    // The last two cases set the script against the layout direction, so the grouping may not
    // depend on the text running the same way as the page.
    const Case cases[] = {
        { Qt::LeftToRight, QStringLiteral("Login") },
        { Qt::RightToLeft, QStringLiteral("تسجيل الدخول") },
        { Qt::RightToLeft, QStringLiteral("Login") },
        { Qt::LeftToRight, QStringLiteral("إعادة المحاولة") },
    };
    const QColor fill = QuvTheme::p().accent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.direction == Qt::RightToLeft ? " rtl" : " ltr"));
        // As on a page: the writing direction comes from the application.
        qApp->setLayoutDirection(c.direction);
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        auto* button = new QPushButton(QuvSymbols::icon(0xEA77, QuvTheme::p().onAccent), c.text);
        button->setProperty("quvKind", QStringLiteral("filled"));
        button->setFixedSize(360, 44);
        row->addWidget(button);
        page.show();
        const Ink ink = inkOf(button->grab().toImage(), fill);
        // With first at -1 the margins below would be meaningless numbers.
        ASSERT_GE(ink.first, 0);
        // Both are counts of empty columns: in a width of 360, ink from 100 to 259 leaves 100 on
        // each side. The 4 pixels allowed below leave room for the blank edges within the glyphs.
        const int before = ink.first, after = button->width() - 1 - ink.last;
        EXPECT_LE(std::abs(before - after), 4) << before << " / " << after;
        // Icon and label side by side: no hole wider than the icon's gap and its side bearings.
        EXPECT_LE(ink.widestGap, 12);
    }
}

TEST_F(QuvStyleTest, IconStandsAtTheStartOfTheLine)
{
    QPushButton button(QuvSymbols::icon(0xEA77, Qt::black), QStringLiteral("Login"));
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = QRect(0, 0, 300, 40);
    option.iconSize = QSize(16, 16);
    option.direction = Qt::RightToLeft;
    // The 80 is the width of the label's text. Right to left, the line starts at the right, so the
    // icon's rectangle follows the text's.
    const QuvStyle::ButtonLabel rtl = QuvStyle::buttonLabel(option, 80);
    // QRect::right() is the last column inside the rectangle, hence the + 1 before the spacing.
    EXPECT_EQ(rtl.icon.left(), rtl.text.right() + 1 + QuvStyle::iconSpacing);
    EXPECT_EQ(rtl.text.left() - option.rect.left(), option.rect.right() - rtl.icon.right());
    option.direction = Qt::LeftToRight;
    const QuvStyle::ButtonLabel ltr = QuvStyle::buttonLabel(option, 80);
    EXPECT_EQ(ltr.text.left(), ltr.icon.right() + 1 + QuvStyle::iconSpacing);
    EXPECT_EQ(ltr.text.width(), 80);
    // A label longer than the button keeps the icon and gives up its own end.
    const QuvStyle::ButtonLabel cut = QuvStyle::buttonLabel(option, 900);
    EXPECT_EQ(cut.icon.size(), QSize(16, 16));
    EXPECT_GE(cut.icon.left(), 0);
    EXPECT_LE(cut.text.right(), option.rect.right());
}

// A shown window with the keyboard focus on `button`.
void focusIn(QWidget& window, QAbstractButton* button)
{
    // The order matters: a widget reports focus only while its window is active, and a window has
    // to be shown before it can be activated.
    window.show();
    QApplication::setActiveWindow(&window);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
}

TEST_F(QuvStyleTest, EnterClicksTheFocusedButtonOnPagesAndInDialogs)
{
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        auto* first = new QPushButton(QStringLiteral("First"));
        auto* second = new QPushButton(QStringLiteral("Second"));
        auto* tool = new QToolButton;
        row->addWidget(first);
        row->addWidget(second);
        row->addWidget(tool);
        int firsts = 0, seconds = 0, tools = 0;
        QObject::connect(first, &QPushButton::clicked, [&] { ++firsts; });
        QObject::connect(second, &QPushButton::clicked, [&] { ++seconds; });
        QObject::connect(tool, &QToolButton::clicked, [&] { ++tools; });
        // The second button gets the focus, so a key that went to the first button of the page
        // would be noticed.
        focusIn(page, second);
        QTest::keyClick(second, Qt::Key(key));
        EXPECT_EQ(seconds, 1);
        EXPECT_EQ(firsts, 0);
        // A tool button is not a QPushButton and has no default-button handling of its own, so it
        // is checked separately.
        tool->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tool, Qt::Key(key));
        EXPECT_EQ(tools, 1);
    }

    // In a dialog, Enter on the focused "Cancel" cancels; it does not press the default button.
    QDialog dialog;
    auto* box = new QDialogButtonBox(&dialog);
    auto* column = new QHBoxLayout(&dialog);
    column->addWidget(box);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Buttons in a dialog are auto-default, and Qt itself clicks such a button on Enter. Switching
    // that off leaves OK as the dialog's default, so the key has to be caught at the focused
    // button to cancel.
    cancel->setAutoDefault(false);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    focusIn(dialog, cancel);
    QTest::keyClick(cancel, Qt::Key_Return);
    // Rejected is also the result of a dialog that nobody has answered, so this line only rules
    // out OK; the hidden window below shows that the dialog was really closed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(QuvStyleTest, KindGivenAfterTheButtonWasPolishedTakesEffect)
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* button = new QPushButton(QStringLiteral("OK"));
    row->addWidget(button);
    page.show();
    button->ensurePolished();
    // Column 6 at half height lies in the button's background, left of the label. The check that
    // it is not the accent yet gives the later comparison its meaning.
    const QColor before = button->grab().toImage().pixelColor(6, button->height() / 2);
    EXPECT_NE(before.rgb(), QuvTheme::p().accent.rgb());
    // Nothing here polishes the button again, so the style has to notice the property by itself or
    // read it when painting.
    button->setProperty("quvKind", QStringLiteral("filled"));
    const QColor after = button->grab().toImage().pixelColor(6, button->height() / 2);
    EXPECT_EQ(after.rgb(), QuvTheme::p().accent.rgb());
}

} // namespace
