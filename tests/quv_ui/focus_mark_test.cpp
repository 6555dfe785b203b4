/*
 * Gives keyboard focus to buttons, fields and tappable components and checks, from rendered
 * pixels, that the focus mark appears on all four sides. Each case brings a factory for the widget
 * and a function naming the mark's colour; the test grabs the widget before and after a Tab press
 * and has markOnSides() judge both pictures. The earlier picture matters as much as the later one,
 * since a plain border or fill of the same colour would otherwise pass as a ring. Theme and
 * palette are set up by the fixture before the widgets are made.
 */
#include "quv_ui/src/dash.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/more.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace quv;

namespace {

class FocusMarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // tavloTheme() answers for the palette in use, so the palette is chosen before the theme
        // is applied to the application.
        TavloThemes::setDefaults();
        QuvTheme::use(QuvPalette::teal());
        tavloTheme().applyTo(*qApp);
    }
    // The test's last round leaves the application right to left, which later tests in the same
    // process would inherit.
    void TearDown() override { qApp->setLayoutDirection(Qt::LeftToRight); }
};

bool nearColour(const QColor& a, const QColor& b)
{
    // The three channel differences are added up and alpha is ignored: 20 off in each channel
    // gives 60 and passes, 21 in each gives 63 and fails.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
        <= 60;
}

// Whether `image` holds `mark` within `band` pixels of each edge, on the line through its middle.
struct Sides {
    bool left = false, right = false, top = false, bottom = false;
    bool all() const { return left && right && top && bottom; }
    bool any() const { return left || right || top || bottom; }
};

// Looks only along the two middle lines, so rounded corners play no part. `band` counts image
// pixels: 7 means the offsets 0 to 6 from each edge, and the image must be at least that large
// both ways.
Sides markOnSides(const QImage& image, const QColor& mark, int band = 7)
{
    Sides s;
    const int midY = image.height() / 2, midX = image.width() / 2;
    for (int d = 0; d < band; ++d) {
        // One matching pixel within the band is enough for a side, wherever in the band the mark's
        // line runs.
        s.left |= nearColour(image.pixelColor(d, midY), mark);
        s.right |= nearColour(image.pixelColor(image.width() - 1 - d, midY), mark);
        s.top |= nearColour(image.pixelColor(midX, d), mark);
        s.bottom |= nearColour(image.pixelColor(midX, image.height() - 1 - d), mark);
    }
    return s;
}

std::string sidesText(const Sides& s)
{
    return std::string("left ") + (s.left ? "y" : "n") + " right " + (s.right ? "y" : "n") + " top "
        + (s.top ? "y" : "n") + " bottom " + (s.bottom ? "y" : "n");
}

QPushButton* kitButton(const char* kind, const QString& text, const QIcon& icon = {})
{
    auto* button = new QPushButton(icon, text);
    // A null kind leaves the property unset, which is the elevated case. It is set before the
    // button is first shown, because Qt style sheets do not follow a later property change by
    // themselves.
    if (kind)
        button->setProperty("quvKind", QString::fromLatin1(kind));
    return button;
}

// The keyboard focus mark of the kit's buttons, fields and tappable components lies whole inside
// the widget, on all four sides, in both writing directions.
TEST_F(FocusMarkTest, KeyboardFocusRingIsWholeInsideTheWidget)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        // The colour of the mark on that widget.
        std::function<QColor(QWidget*)> mark;
    };
    const auto label = [](QWidget* w) { return w->palette().color(QPalette::ButtonText); };
    const auto accent = [](QWidget*) { return QuvTheme::p().accent; };
    const Case cases[] = {
        { "elevated button", [] { return kitButton(nullptr, QStringLiteral("Save")); }, label },
        { "filled button", [] { return kitButton("filled", QStringLiteral("حفظ")); }, label },
        { "filled button with icon",
            [] { return kitButton("filled", QStringLiteral("Login"), QuvSymbols::icon(0xEA77, Qt::white)); },
            label },
        { "outlined button", [] { return kitButton("outlined", QStringLiteral("Cancel")); }, label },
        { "text button", [] { return kitButton("text", QStringLiteral("إلغاء")); }, label },
        { "tool button",
            [] {
                auto* tool = new QToolButton;
                tool->setIcon(QuvSymbols::icon(0xE5CD, Qt::black));
                return tool;
            },
            label },
        { "line edit", [] { return new QLineEdit(QStringLiteral("1234")); }, accent },
        { "tappable card",
            [] { return new CoatCard(new QLabel(QStringLiteral("Card")), CoatCardSpec().withOnTap([] {})); },
            accent },
        { "details toggle",
            [] {
                auto* more = new MoreText(
                    QStringLiteral("Short"), QStringLiteral("Long text"), QStringLiteral("Details"));
                return more->toggleButton();
            },
            accent },
    };
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        qApp->setLayoutDirection(direction);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            QWidget page;
            auto* row = new QHBoxLayout(&page);
            row->setContentsMargins(0, 0, 0, 0);
            auto* before = new QPushButton(QStringLiteral("Before"));
            row->addWidget(before);
            // Each round makes a new widget, which the layout hands over to `page`, so it is
            // destroyed with the page.
            QWidget* target = c.make();
            // A widget taken out of a component keeps its parent; the component goes in the row.
            row->addWidget(target->parentWidget() ? target->window() : target);
            page.show();
            // A widget reports focus only while its window is the active one.
            QApplication::setActiveWindow(&page);
            // Focus starts on the neighbour, so the target is still unfocused in the first picture
            // and one Tab reaches it.
            before->setFocus(Qt::MouseFocusReason);
            // Asked for after show(), when the style sheet has been applied and the widget's
            // palette can be read as it is drawn.
            const QColor mark = c.mark(target);
            const Sides unfocused = markOnSides(target->grab().toImage(), mark);

            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(target->hasFocus());
            const QImage focused = target->grab().toImage();
            const Sides ring = markOnSides(focused, mark);
            EXPECT_TRUE(ring.all()) << sidesText(ring);
            // The mark is the focus's own, not the widget's plain border or fill.
            EXPECT_FALSE(unfocused.all()) << sidesText(unfocused);
        }
    }
}

} // namespace
