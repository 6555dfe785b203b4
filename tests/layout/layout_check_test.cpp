/*
 * Tests checkWindow by planting faults: a small sound window is built, a probe's spoil function
 * adds a widget that breaks one rule, and the faults returned must name that rule and widget, or
 * be none for a probe that should pass. The window is spoiled first, then shown and waited for,
 * and checked last, since the check needs a laid-out window. A second test does the same with the
 * open list of a combo box, whose popup is a window of its own. The last two tests cover the
 * contrast formula and the catalogue's matching of texts with values.
 */
#include "layout_check.h"

#include "quv_ui/src/type.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace tavlo::shots {

namespace {

// A window of 400 x 300 with a few well-placed, readable widgets; each probe adds one fault.
std::unique_ptr<QWidget> cleanWindow(Qt::LayoutDirection direction)
{
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(direction);
    // The colours are set here rather than taken from the desktop's theme, so the contrast of the
    // title and the probes does not change from machine to machine.
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xEE, 0xEE, 0xEE));
    window->setPalette(palette);
    window->setGeometry(20, 20, 400, 300);
    // The layout belongs to the window and gives it the title and the button as children, so
    // deleting the window frees them all.
    auto* column = new QVBoxLayout(window.get());
    auto* title
        = new QLabel(direction == Qt::RightToLeft ? QStringLiteral("المبيعات") : QStringLiteral("Sales"));
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    auto* save
        = new QPushButton(direction == Qt::RightToLeft ? QStringLiteral("حفظ") : QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("save"));
    // Large enough for the touch check too: CleanArabic runs this same window with touch set and
    // must come back without a fault.
    save->setMinimumSize(120, 44);
    column->addWidget(save);
    // The stretch takes the spare height and holds the title and the button at the top, which
    // leaves the lower part free for what the probes add.
    column->addStretch();
    return window;
}

QPixmap iconPixmap()
{
    QPixmap icon(24, 24);
    // A new pixmap's content is undefined until it is filled.
    icon.fill(Qt::black);
    return icon;
}

// The kit's font and a colour, as the program's small hints and badges have them.
void smallText(QLabel* label, const QColor& colour, double px)
{
    quv::T::reg(colour, px).applyTo(label);
}

// Black in its palette, but it writes in a light grey of its own.
class FaintLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // QLabel's own painting is not called, so the palette's ink never reaches the screen and the
    // two colours really differ.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // About 2.2:1 on the white window, while the palette's black would give 21:1.
        painter.setPen(QColor(0xB0, 0xB0, 0xB0));
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Paints an icon at the left and the text after it, whatever the direction.
class LeftToRightRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Positions count from the left edge of the row and option.direction is not consulted, which
    // makes the row wrong in a right-to-left list. The icon fills 8 to 32 and the text starts at
    // 40.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->fillRect(QRect(option.rect.left() + 8, option.rect.top() + 8, 24, 24), Qt::black);
        painter->setPen(Qt::black);
        // Without AlignAbsolute, Qt would turn AlignLeft into right alignment under a
        // right-to-left painter, and the text would no longer sit beside the icon.
        painter->drawText(option.rect.adjusted(40, 0, 0, 0),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, index.data().toString());
    }
    // A height of 40 holds the 24 pixel icon with 8 above and below it.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 300, 40 }; }
};

// A table of one line: "Total", then `figure` in a column `width` wide.
QTableView* figureTable(QWidget* parent, const QString& figure, int width, int totalWidth = 80)
{
    // setModel does not take ownership, so the model is given the same parent as the table and
    // goes when that parent does.
    auto* model = new QStandardItemModel(1, 2, parent);
    model->setItem(0, 0, new QStandardItem(QStringLiteral("Total")));
    model->setItem(0, 1, new QStandardItem(figure));
    auto* table = new QTableView(parent);
    table->setObjectName(QStringLiteral("probe"));
    table->setModel(model);
    // With both headers hidden the cells begin at the table's own corner, so the column widths
    // alone decide where the figure lies.
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setColumnWidth(0, totalWidth);
    table->setColumnWidth(1, width);
    // The table starts at the parent's corner; callers that want it clear of the title move it
    // afterwards.
    table->setGeometry(0, 0, 300, 60);
    return table;
}

// One row of the parameterized test. A probe with a null rule must produce no fault at all, and
// its widget is then not read.
struct Probe {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    Qt::LayoutDirection direction;
    bool touch;
    std::function<void(QWidget*)> spoil; // null: the clean window
    const char* rule; // the fault expected, or null for none
    // The object name of the widget to be blamed, which is why the spoil functions call theirs
    // "probe".
    const char* widget;
};

class LayoutCheckTest : public ::testing::TestWithParam<Probe> { };

TEST_P(LayoutCheckTest, EachProbeFailsWithItsRuleAndTheCleanWindowPasses)
{
    const Probe& probe = GetParam();
    std::unique_ptr<QWidget> window = cleanWindow(probe.direction);
    // This must come before show: children present at that time are shown with the window, while a
    // child added to a visible window stays hidden until it is shown itself.
    if (probe.spoil)
        probe.spoil(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();

    LayoutCheckOptions options;
    options.arabic = probe.direction == Qt::RightToLeft;
    options.touch = probe.touch;
    // The language probes depend on these pairs. "Total" on an Arabic screen is caught because it
    // is listed here, and "Coca Cola" passes because it is not. The pattern with {0} is what the
    // Arabic card text with 1,500.00 matches.
    options.catalogue = std::make_shared<TextCatalogue>(
        QList<QPair<QString, QString>> { { QStringLiteral("Total"), QStringLiteral("المجموع") },
            { QStringLiteral("Sales"), QStringLiteral("المبيعات") },
            { QStringLiteral("{0} items"), QStringLiteral("{0} مواد") },
            { QStringLiteral("Paid by card: {0}"), QStringLiteral("مدفوع بالبطاقة: {0}") } });
    const QList<LayoutFault> faults = checkWindow(window.get(), options);
    // All faults go into one text, so a failing probe shows what was reported instead.
    QString all;
    for (const LayoutFault& f : faults)
        all += f.rule + QStringLiteral(" ") + f.widget + QStringLiteral(": ") + f.detail + u'\n';
    if (!probe.rule) {
        EXPECT_TRUE(faults.isEmpty()) << all.toStdString();
        return;
    }
    bool found = false;
    // Rule and widget must match in the same fault. Other faults beside it are tolerated, as one
    // misplaced widget may break more than one rule.
    for (const LayoutFault& f : faults)
        found = found || (f.rule == QLatin1String(probe.rule) && f.widget == QLatin1String(probe.widget));
    EXPECT_TRUE(found) << "expected " << probe.rule << " on " << probe.widget << ", got:\n"
                       << all.toStdString();
}

const Probe probes[] = {
    { "CleanArabic", Qt::RightToLeft, true, nullptr, nullptr, nullptr },
    { "CleanEnglish", Qt::LeftToRight, false, nullptr, nullptr, nullptr },
    { "ClippedLabel", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("Total"), w);
            label->setObjectName(QStringLiteral("probe"));
            // Runs from 360 to 440 in a window 400 wide, so its last 40 pixels are outside.
            label->setGeometry(360, 100, 80, 20);
        },
        rules::clipped, "probe" },
    { "OverlappingButtons", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* a = new QPushButton(QStringLiteral("Pay"), w);
            a->setObjectName(QStringLiteral("probe"));
            a->setGeometry(20, 200, 120, 44);
            auto* b = new QPushButton(QStringLiteral("Hold"), w);
            b->setObjectName(QStringLiteral("other"));
            // The first button covers x 20 to 140 and y 200 to 244, so the two share an area of 40
            // by 34 pixels.
            b->setGeometry(100, 210, 120, 44);
        },
        rules::overlap, "probe" },
    { "CoveredFloatingButton", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* fab = new QPushButton(QStringLiteral("Add"), w);
            fab->setObjectName(QStringLiteral("probe"));
            fab->setProperty("quvKind", QStringLiteral("fab"));
            fab->setGeometry(300, 220, 80, 56);
            auto* page = new QWidget(w);
            page->setObjectName(QStringLiteral("page"));
            // Created after the button, the page lies above it in the stacking order; it fills y
            // 180 to 300, and the button's 220 to 276 falls wholly inside. Its filled background
            // is what hides the button.
            page->setGeometry(0, 180, 400, 120);
            page->setAutoFillBackground(true);
        },
        rules::covered, "probe" },
    { "CutButtonText", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* button = new QPushButton(QStringLiteral("Save and print the receipt"), w);
            button->setObjectName(QStringLiteral("probe"));
            // The button itself lies inside the window and touches nothing, so its text is the
            // only thing cut.
            button->setGeometry(20, 220, 60, 44);
        },
        rules::cutText, "probe" },
    { "CutLabelText", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("A customer name far too long for its place"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 60, 24);
        },
        rules::cutText, "probe" },
    { "MirroredRow", Qt::RightToLeft, false,
        [](QWidget* w) {
            // Placed by hand as in left to right: icon at the left, the text after it.
            auto* row = new QWidget(w);
            row->setObjectName(QStringLiteral("probe"));
            row->setGeometry(0, 200, 400, 48);
            auto* icon = new QLabel(row);
            icon->setPixmap(iconPixmap());
            // Icon and text end at 190 of the row's 400 pixels, leaving the right side, where an
            // Arabic row should begin, empty.
            icon->setGeometry(8, 12, 24, 24);
            auto* text = new QLabel(QStringLiteral("سكر أبيض ناعم"), row);
            text->setGeometry(40, 12, 150, 24);
        },
        rules::mirrored, "probe" },
    { "MirroredListRows", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* list = new QListView(w);
            list->setObjectName(QStringLiteral("probe"));
            list->setGeometry(0, 180, 400, 120);
            list->setModel(
                new QStringListModel({ QStringLiteral("سكر أبيض"), QStringLiteral("رز طويل") }, list));
            // The view does not own its delegate, so the list is made its parent; the model above
            // is handled the same way.
            list->setItemDelegate(new LeftToRightRowDelegate(list));
        },
        rules::mirrored, "probe" },
    { "LowContrastChip", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* chip = new QPushButton(QStringLiteral("الكل"), w);
            chip->setObjectName(QStringLiteral("probe"));
            chip->setGeometry(20, 220, 120, 44);
            // The same pair of colours that ContrastRatioTest measures at about 1.5:1.
            chip->setStyleSheet(QStringLiteral("background: #2F3B45; color: #15191E; border: none;"));
        },
        rules::contrast, "probe" },
    // Small glyphs are smoothed into the ground: the pixels seldom repeat a colour and few reach
    // the full one, so they are read as the palette's colour they were written in.
    { "SmallGreyTextReadsAtItsPaletteColour", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("داكن"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 160, 18);
            smallText(label, QColor(0x5E, 0x66, 0x70), 11.5); // 5.8:1 on white
        },
        nullptr, nullptr },
    { "SmallHintJustAtTheRatio", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("0 = بلا سقف"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 160, 18);
            smallText(label, QColor(0x74, 0x74, 0x74), 12); // 4.7:1 on white
        },
        nullptr, nullptr },
    { "SmallNumberOnABadge", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* badge = new QLabel(QStringLiteral("5"), w);
            badge->setObjectName(QStringLiteral("probe"));
            badge->setGeometry(20, 220, 23, 19);
            badge->setAlignment(Qt::AlignCenter);
            smallText(badge, QColor(0x15, 0x19, 0x1E), 11);
            // The number stands on the badge's light grey, not on the window's white, and the
            // rounded corners let the white show within the label's rectangle.
            badge->setStyleSheet(QStringLiteral("QLabel { background: #EAEBEC; border-radius: 9px; }"));
        },
        nullptr, nullptr },
    { "SmallFaintTextStillFails", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("لا نتائج"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 160, 18);
            // Together with the hint at 4.7:1, which must pass, this holds the limit for small
            // text between the two ratios.
            smallText(label, QColor(0x7E, 0x85, 0x8E), 12); // 3.7:1 on white
        },
        rules::contrast, "probe" },
    // A palette that promises dark ink does not hide the faint colour the widget really paints.
    { "PaintedFainterThanItsPalette", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* label = new FaintLabel(QStringLiteral("Total"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 160, 24);
        },
        rules::contrast, "probe" },
    { "SmallTouchTarget", Qt::RightToLeft, true,
        [](QWidget* w) {
            auto* button = new QPushButton(QStringLiteral("+"), w);
            button->setObjectName(QStringLiteral("probe"));
            // The probe runs with touch set, and 20 by 20 is far below the 44 pixel height of the
            // clean window's button.
            button->setGeometry(20, 220, 20, 20);
        },
        rules::smallTarget, "probe" },
    { "UntranslatedLabel", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("Total"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 100, 24);
        },
        rules::language, "probe" },
    // "&f" of a label with a buddy is an underlined f: the label is as wide as what it draws.
    { "AMnemonicLabelThatFitsPasses", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* field = new QLineEdit(w);
            field->setGeometry(200, 220, 100, 24);
            auto* label = new QLabel(QStringLiteral("Output &file:"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setBuddy(field);
            // The width is measured without the "&" and given 2 pixels to spare, so a check that
            // counted the "&" as a drawn character could report a cut text here.
            label->setGeometry(
                20, 220, label->fontMetrics().horizontalAdvance(QStringLiteral("Output file:")) + 2, 24);
        },
        nullptr, nullptr },
    { "DataInEitherLanguagePasses", Qt::RightToLeft, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("Coca Cola"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 100, 24);
        },
        nullptr, nullptr },
    // A button row left out of the layout lands on the heading.
    { "ButtonOverAText", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* probe = new QPushButton(QStringLiteral("Copy"), w);
            probe->setObjectName(QStringLiteral("probe"));
            // The top left corner is where the layout has put the title, and the layout knows
            // nothing of this button, so it makes no room for it.
            probe->setGeometry(0, 0, 120, 44);
        },
        rules::overlap, "probe" },
    { "ArabicInEnglish", Qt::LeftToRight, false,
        [](QWidget* w) {
            auto* label = new QLabel(QStringLiteral("مدفوع بالبطاقة: 1,500.00"), w);
            label->setObjectName(QStringLiteral("probe"));
            label->setGeometry(20, 220, 200, 24);
        },
        rules::language, "probe" },
    // A figure wider than its column, or cut where the window's part ends, misreads.
    { "FigureWiderThanItsColumn", Qt::LeftToRight, false,
        [](QWidget* w) { figureTable(w, QStringLiteral("1,735,900.00"), 40)->move(20, 150); },
        rules::cutFigure, "probe" },
    { "FigureCutByAnEdge", Qt::LeftToRight, false,
        [](QWidget* w) {
            // The columns take 80 and 120 pixels but this part is only 150 wide, so the figure's
            // column, from 80 to 200, is cut by the parent's edge and not by its own width.
            auto* part = new QWidget(w);
            part->setGeometry(20, 150, 150, 60);
            figureTable(part, QStringLiteral("85,900.00"), 120);
        },
        rules::cutFigure, "probe" },
    // A text may be cut with an ellipsis; a figure with room is whole.
    { "WholeFigureBesideACutText", Qt::RightToLeft, false,
        [](QWidget* w) { figureTable(w, QStringLiteral("-85,900.00"), 200, 30)->move(20, 150); }, nullptr,
        nullptr },
};

// Without this function the tests would be numbered; with it a failure names the probe.
INSTANTIATE_TEST_SUITE_P(Probes, LayoutCheckTest, ::testing::ValuesIn(probes),
    [](const ::testing::TestParamInfo<Probe>& info) { return std::string(info.param.name); });

// A combo box's list, opened as a person opens it, is walked like a window: an entry cut by a
// list narrower than it, a list that scrolls with the screen's room below it, an entry in the
// other language.
TEST(LayoutCheckPopupTest, AComboBoxListFailsWithItsRuleAndACleanOnePasses)
{
    // Unlike Probe, a case names no widget: only the rule is compared.
    struct Case {
        const char* name;
        Qt::LayoutDirection direction;
        QStringList entries;
        std::function<void(QComboBox*)> spoil; // before the list opens
        std::function<void(QWidget*)> squeeze; // on the open list's window
        const char* rule; // null: no fault
    };
    // Thirty entries are far more than a list squeezed to a height of 120 can show, so that list
    // has to scroll.
    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many.append(QStringLiteral("COM%1").arg(i));
    const Case cases[] = {
        { "clean", Qt::RightToLeft, { QStringLiteral("العربية"), QStringLiteral("English") }, nullptr,
            nullptr, nullptr },
        { "an entry wider than the list", Qt::LeftToRight,
            { QStringLiteral("Main store"),
                QStringLiteral("The second store across the road from the bus station") },
            nullptr, [](QWidget* popup) { popup->resize(90, popup->height()); }, rules::cutText },
        { "a list that scrolls with room to grow", Qt::LeftToRight, many, nullptr,
            [](QWidget* popup) { popup->resize(popup->width(), 120); }, rules::cramped },
        { "an Arabic list's entries held at the left", Qt::RightToLeft,
            { QStringLiteral("المستودع الرئيسي"), QStringLiteral("المستودع الثاني") },
            [](QComboBox* combo) {
                // The alignment is set on each entry, and AlignAbsolute keeps it at the left
                // although the list runs right to left.
                for (int i = 0; i < combo->count(); ++i)
                    combo->setItemData(
                        i, int(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter), Qt::TextAlignmentRole);
            },
            nullptr, rules::mirrored },
        { "a list of ports left to right as its field", Qt::RightToLeft,
            { QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0") },
            [](QComboBox* combo) { combo->setLayoutDirection(Qt::LeftToRight); }, nullptr, nullptr },
        { "an English entry in Arabic", Qt::RightToLeft,
            { QStringLiteral("المجموع"), QStringLiteral("Total") }, nullptr, nullptr, rules::language },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setLayoutDirection(c.direction);
        window.resize(400, 300);
        auto* combo = new QComboBox(&window);
        combo->setObjectName(QStringLiteral("probe"));
        combo->addItems(c.entries);
        combo->setGeometry(20, 20, 200, 36);
        // The list drops below the field, as the program's style has it.
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        if (c.spoil)
            c.spoil(combo);
        window.show();
        // An ASSERT leaves the whole test, so a window that does not appear also ends the cases
        // after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
        // The view sits in the popup's own top-level window, so this is the list's window and not
        // the one holding the combo box.
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); })) << "the list did not open";
        // Only after opening: the combo box sets the list's size when it shows it, so an earlier
        // resize would be lost.
        if (c.squeeze)
            c.squeeze(popup);
        // Lets the resized list lay out again before it is measured.
        QApplication::processEvents();
        LayoutCheckOptions options;
        options.arabic = c.direction == Qt::RightToLeft;
        // Only "Total" is listed, so "English" in the clean Arabic case counts as data and passes,
        // while "Total" in the last case is caught.
        options.catalogue = std::make_shared<TextCatalogue>(
            QList<QPair<QString, QString>> { { QStringLiteral("Total"), QStringLiteral("المجموع") } });
        const QList<LayoutFault> faults = checkWindow(popup, options);
        QString all;
        for (const LayoutFault& f : faults)
            all += f.rule + QStringLiteral(" ") + f.widget + QStringLiteral(": ") + f.detail + u'\n';
        if (!c.rule) {
            EXPECT_TRUE(faults.isEmpty()) << all.toStdString();
        } else {
            bool found = false;
            for (const LayoutFault& f : faults)
                found = found || f.rule == QLatin1String(c.rule);
            EXPECT_TRUE(found) << "expected " << c.rule << ", got:\n" << all.toStdString();
        }
        // Closes the popup before its combo box is destroyed at the end of this round and the next
        // case opens another.
        combo->hidePopup();
    }
}

TEST(ContrastRatioTest, FollowsTheWcagFormula)
{
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x15, 0x19, 0x1E), QColor(0x2F, 0x3B, 0x45)), 1.5, 0.1);
    // This grey lies just under the 4.5:1 that WCAG asks of normal text, so a small error in the
    // formula would matter here.
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.02);
}

// The texts with values are matched many to a pattern: one far down a long catalogue, and in
// either language, is still found, and a slot wants a value.
TEST(TextCatalogueTest, FindsATextWithValuesFarDownALongCatalogue)
{
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < 130; ++i) {
        // arg fills only %1, so {0} and {1} stay in the pattern as slots. The stores run from 0 to
        // 129.
        pairs.append({ QStringLiteral("Stock (store %1) on {0}: {1}").arg(i),
            QStringLiteral("مخزون (المستودع %1) في {0}: {1}").arg(i) });
    }
    const TextCatalogue catalogue(pairs);
    // Store 117 is near the end of the 130 patterns; the date fills {0} and 14.5 fills {1}.
    EXPECT_TRUE(catalogue.isEnglishText(QStringLiteral("Stock (store 117) on 2026-12-20: 14.5")));
    EXPECT_TRUE(catalogue.isArabicText(QStringLiteral("مخزون (المستودع 3) في 2026-12-20: 2")));
    // One past the last store, so a matcher that took the number in the fixed part for a slot
    // would fail here.
    EXPECT_FALSE(catalogue.isEnglishText(QStringLiteral("Stock (store 130) on 2026-12-20: 14.5")));
    // The {0} slot is empty, and an empty slot is no match.
    EXPECT_FALSE(catalogue.isEnglishText(QStringLiteral("Stock (store 117) on : 14.5")));
    // Each language has its own side: a text known as English must not count as Arabic.
    EXPECT_FALSE(catalogue.isArabicText(QStringLiteral("Stock (store 117) on 2026-12-20: 14.5")));
}

} // namespace

} // namespace tavlo::shots
