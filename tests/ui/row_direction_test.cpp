#include "ui/page_fixture.h"

#include "support/ink.h"
#include "support/text_order.h"

#include "quv_ui/src/type.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/documents/touch_sale_state.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/attributes/x_center_page.h"
#include "tavlo/ui/controls/doc_amount.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/currencies/currencies_page.h"
#include "tavlo/ui/dashboard/rates_card.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/doc_list/doc_list_delegate.h"
#include "tavlo/ui/doc_list/doc_list_model.h"
#include "tavlo/ui/grid/grid_paint.h"
#include "tavlo/ui/items/groups_page.h"
#include "tavlo/ui/items/item_row_delegate.h"
#include "tavlo/ui/items/item_rows_model.h"
#include "tavlo/ui/maintenance/finding_list.h"
#include "tavlo/ui/reports/reports_page.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_count/count_row_delegate.h"
#include "tavlo/ui/stock_count/count_rows_model.h"
#include "tavlo/ui/stores/stores_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <functional>
#include <map>

namespace tavlo::test {
namespace {

const char* rowDirectionName(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? "right to left" : "left to right";
}

// A row's option as a view of `direction` gives it.
QStyleOptionViewItem rowDirectionOption(const QRect& rect, Qt::LayoutDirection direction)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.direction = direction;
    option.font = QFont();
    return option;
}

// Paints one row of `delegate` on white, through a painter in the view's direction as a view's is.
QImage rowDirectionPainted(
    const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(option.direction);
    delegate.paint(&painter, option, index);
    return image;
}

// A row's title and second line sit right beside its icon, on the start side of the row, in both
// directions: the texts' ink starts a short gap after the icon's ink and keeps away from the far side.
TEST(RowDirection, TheTextsOfARowStartRightBesideItsIconOnTheStartSide)
{
    const std::unique_ptr<L> ar = LDelegate::load(QLocale(QStringLiteral("ar")));
    const ItemRowDelegate items;
    const CountRowDelegate counts(ar.get());
    struct RowCase {
        const char* what;
        const TwoLineDelegate* delegate;
        int height;
        bool icon;
        std::map<int, QVariant> data;
    };
    const RowCase cases[] = {
        { "weighed item", &items, ItemRowDelegate::rowHeight, true,
            { { Qt::DisplayRole, QStringLiteral("جبنة بيضاء") },
                { ItemRowsModel::subtitleRole, QStringLiteral("سعر البيع: 1.00") },
                { ItemRowsModel::trailingRole, QStringLiteral("5.000") },
                { ItemRowsModel::weighedRole, true } } },
        { "weighed item, Latin name", &items, ItemRowDelegate::rowHeight, true,
            { { Qt::DisplayRole, QStringLiteral("Edam 1kg") },
                { ItemRowsModel::subtitleRole, QStringLiteral("1002") },
                { ItemRowsModel::trailingRole, QStringLiteral("-1") },
                { ItemRowsModel::weighedRole, true } } },
        { "count row, no icon", &counts, CountRowDelegate::rowHeight, false,
            { { Qt::DisplayRole, QStringLiteral("ماء") },
                { CountRowsModel::bookRole, QStringLiteral("الدفتري: 5") },
                { CountRowsModel::diffRole, QStringLiteral("-1") } } },
    };
    for (const RowCase& c : cases) {
        for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << rowDirectionName(direction));
            QStandardItemModel model(1, 1);
            for (const auto& [role, value] : c.data)
                model.setData(model.index(0, 0), value, role);
            const QStyleOptionViewItem option = rowDirectionOption(QRect(0, 0, 480, c.height), direction);
            const QModelIndex index = model.index(0, 0);
            const QImage image = rowDirectionPainted(*c.delegate, option, index);
            const TwoLineDelegate::Layout parts = c.delegate->layout(option, index);
            const bool rtl = direction == Qt::RightToLeft;
            // The edge the texts start from: after the icon, else the content's own edge.
            int start = rtl ? parts.title.right() : parts.title.left();
            if (c.icon) {
                const auto [iconFirst, iconLast] = inkColumns(image, parts.icon);
                ASSERT_GE(iconFirst, 0) << "no icon drawn";
                EXPECT_EQ(rtl, parts.icon.center().x() > parts.title.center().x())
                    << "the icon is not at the start";
                start = rtl ? iconFirst : iconLast;
            }
            for (const QRect& place : { parts.title, parts.subtitle }) {
                const auto [first, last] = inkColumns(image, place);
                ASSERT_GE(first, 0) << "a text is not drawn";
                const int gap = rtl ? start - last : first - start;
                EXPECT_GE(gap, c.icon ? 1 : -1);
                EXPECT_LE(gap, 24) << "the text does not start beside the icon";
                // And it leaves the far half of its place free.
                if (rtl)
                    EXPECT_GT(first, place.center().x());
                else
                    EXPECT_LT(last, place.center().x());
            }
        }
    }
}

// The same on the lists as they are shown, in Arabic and in English: the first row of each list
// page with an icon or a handle, painted by its view, has its texts right beside the icon.
class RowDirectionPagesTest : public PageTest {
protected:
    // Checks row 0 of the list of `page` once it has rows.
    void checkFirstRow(QWidget* page, const QString& listName, Qt::LayoutDirection direction)
    {
        page->resize(520, 420);
        page->show();
        QListView* view = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            view = page->findChild<QListView*>(listName);
            return view && view->model() && view->model()->rowCount() > 0 && view->isVisible();
        })) << "the list shows no rows";
        EXPECT_EQ(view->layoutDirection(), direction);
        const auto* delegate = dynamic_cast<const TwoLineDelegate*>(view->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        const QModelIndex index = view->model()->index(0, 0);
        QStyleOptionViewItem option = rowDirectionOption(view->visualRect(index), view->layoutDirection());
        option.font = view->font();
        option.widget = view;
        const TwoLineDelegate::Layout parts = delegate->layout(option, index);
        const QImage image = view->viewport()->grab().toImage();
        // The row's own ground: the top of the title's place, above its letters, half way along.
        const QRgb ground = image.pixel(parts.title.center().x(), parts.title.top());
        const bool rtl = direction == Qt::RightToLeft;
        EXPECT_EQ(rtl, parts.icon.center().x() > parts.title.center().x()) << "the icon is not at the start";
        const auto [iconFirst, iconLast] = inkColumns(image, parts.icon, ground);
        ASSERT_GE(iconFirst, 0) << "no icon drawn";
        const auto [first, last] = inkColumns(image, parts.title, ground);
        ASSERT_GE(first, 0) << "no title drawn";
        const int gap = rtl ? iconFirst - last : first - iconLast;
        EXPECT_GE(gap, 1);
        EXPECT_LE(gap, 24) << "the title does not start beside the icon";
        if (rtl)
            EXPECT_GT(first, parts.title.center().x());
        else
            EXPECT_LT(last, parts.title.center().x());
        delete page;
    }
};

TEST_F(RowDirectionPagesTest, ListRowsWithAnIconOrAHandlePutTheirTextsBesideItInBothLanguages)
{
    db::MatCategoriesCompanion group;
    group.aNa = QStringLiteral("مشروبات");
    group.eNa = QStringLiteral("Drinks");
    await(database->catalogue().saveGroup(group));
    db::XCentersCompanion attribute;
    attribute.aNa = QStringLiteral("اللون");
    attribute.type = 3;
    await(database->catalogue().saveXCenter(attribute, { QStringLiteral("أحمر") }));
    for (const char* locale : { "ar", "en" }) {
        SCOPED_TRACE(locale);
        settings->setLocale(QString::fromLatin1(locale));
        const Qt::LayoutDirection direction = QByteArray(locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        {
            SCOPED_TRACE("item groups");
            checkFirstRow(add<GroupsPage>(), QStringLiteral("groups.list"), direction);
        }
        {
            SCOPED_TRACE("currencies");
            checkFirstRow(add<CurrenciesPage>(), QStringLiteral("currencies.list"), direction);
        }
        {
            SCOPED_TRACE("stores");
            checkFirstRow(add<StoresPage>(), QStringLiteral("stores.list"), direction);
        }
        {
            SCOPED_TRACE("attributes");
            checkFirstRow(add<XCenterPage>(), QStringLiteral("xCenter.list"), direction);
        }
    }
}

// Every chevron that leads on from a row or a card points forward, to the end side, in Arabic
// (to the left) and in English (to the right): the lists and menus whose rows open something
// (settings tiles, the reports menu, a data-check finding, a day of the document lists) and
// the home cards. The item, party, store, currency, pay-method and held-ticket lists draw none.
TEST_F(RowDirectionPagesTest, EveryChevronPointsForwardInBothLanguages)
{
    // Each case shows its widget under `holder`, in the holder's direction, and gives the picture
    // of its chevron alone.
    using Chevron = std::function<QImage(QWidget * holder, Qt::LayoutDirection direction)>;
    const auto lastDirectedGlyph = [](QWidget* in) -> QImage {
        const QList<DirectedGlyph*> glyphs = in->findChildren<DirectedGlyph*>();
        return glyphs.isEmpty() ? QImage() : glyphs.last()->grab().toImage();
    };
    // A delegate's row painted on white, cut to the chevron's square (placed left to right).
    const auto paintedRow = [](const QAbstractItemDelegate& delegate, const QStandardItemModel& model,
                                int height, Qt::LayoutDirection direction, const QRect& chevronLtr) {
        const QStyleOptionViewItem option = rowDirectionOption(QRect(0, 0, 480, height), direction);
        const QImage row = rowDirectionPainted(delegate, option, model.index(0, 0));
        return row.copy(QStyle::visualRect(direction, option.rect, chevronLtr));
    };
    const struct {
        const char* what;
        Chevron chevron;
    } cases[] = {
        { "settings tile",
            [](QWidget* holder, Qt::LayoutDirection) {
                auto* tile = new SettingsTile(0xE8B8, QStringLiteral("Tax"), holder);
                tile->resize(420, 56);
                tile->show();
                auto* glyph = tile->findChild<QWidget*>(QStringLiteral("tileTrailing"));
                return glyph ? glyph->grab().toImage() : QImage();
            } },
        { "reports menu entry",
            [this, lastDirectedGlyph](QWidget* holder, Qt::LayoutDirection) {
                auto* nav = new Navigator(new QWidget, holder);
                nav->resize(900, 800);
                nav->show();
                auto* page = new ReportsPage(nav);
                nav->push(page);
                for (QAbstractButton* row : page->findChildren<QAbstractButton*>()) {
                    if (row->objectName().startsWith(QStringLiteral("rep.")))
                        return lastDirectedGlyph(row);
                }
                return QImage();
            } },
        { "today card",
            [lastDirectedGlyph](QWidget* holder, Qt::LayoutDirection) {
                auto* card = new TodayCard(holder);
                card->resize(600, 200);
                card->show();
                return lastDirectedGlyph(card);
            } },
        { "rates card",
            [lastDirectedGlyph](QWidget* holder, Qt::LayoutDirection) {
                auto* card = new RatesCard(holder);
                card->resize(600, 200);
                card->show();
                return lastDirectedGlyph(card);
            } },
        { "a closed day of a document list",
            [paintedRow](QWidget*, Qt::LayoutDirection direction) {
                const DocListDelegate delegate;
                QStandardItemModel model(1, 1);
                const QModelIndex index = model.index(0, 0);
                model.setData(index, int(DocListEntry::Kind::Header), DocListModel::KindRole);
                model.setData(index, false, DocListModel::OpenRole);
                model.setData(index, int(DocListPiece::Whole), DocListModel::PieceRole);
                model.setData(index, QStringLiteral("2025-03-10"), DocListModel::DateRole);
                model.setData(index, QStringLiteral("1,250.00"), DocListModel::TotalRole);
                model.setData(index, QStringLiteral("3"), DocListModel::CountRole);
                const int height = delegate.sizeHint(QStyleOptionViewItem(), index).height();
                const QRect card
                    = DocListDelegate::cardRect(QRect(0, 0, 480, height), index).adjusted(12, 6, -12, -6);
                return paintedRow(
                    delegate, model, height, direction, QRect(card.left(), card.center().y() - 11, 22, 22));
            } },
        { "a data-check finding that opens its item",
            [paintedRow](QWidget* holder, Qt::LayoutDirection direction) {
                auto* list = new FindingList(new FindingModel(nullptr, nullptr, {}), holder);
                QStandardItemModel model(1, 1);
                const QModelIndex index = model.index(0, 0);
                model.setData(index, QStringLiteral("Tea"), Qt::DisplayRole);
                model.setData(index, QStringLiteral("1002"), FindingModel::subtitleRole);
                model.setData(index, true, FindingModel::chevronRole);
                // The end of the row less its margin.
                const QRect content
                    = QRect(0, 0, 480, FindingList::rowHeight).marginsRemoved(QMargins(12, 4, 12, 4));
                return paintedRow(*list->itemDelegate(), model, FindingList::rowHeight, direction,
                    QRect(content.right() - 19, content.center().y() - 10, 20, 20));
            } },
    };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << rowDirectionName(direction));
            settings->setLocale(direction == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en"));
            auto* holder = new QWidget(root());
            // As the program sets it for the language.
            holder->setLayoutDirection(direction);
            holder->resize(root()->size());
            holder->show();
            const QImage chevron = c.chevron(holder, direction);
            ASSERT_FALSE(chevron.isNull()) << "no chevron";
            EXPECT_EQ(chevronPoints(chevron, chevron.pixel(0, 0)), direction == Qt::RightToLeft ? -1 : 1);
            delete holder;
        }
    }
}

// One rule for a signed figure in every painter: the minus stays before its number, on the left,
// whichever way the screen runs. "7" shows it: its leftmost ink is its top bar, a minus's is low.
TEST(RowDirection, AMinusStaysBeforeItsNumberInEveryPainter)
{
    const std::unique_ptr<L> ar = LDelegate::load(QLocale(QStringLiteral("ar")));
    const ItemRowDelegate items;
    const CountRowDelegate counts(ar.get());
    // Each case paints "-7" its way on `image` (white) and names the place the figure went to.
    using Paint = std::function<QRect(QImage & image, Qt::LayoutDirection direction)>;
    const auto delegateCase
        = [](const QAbstractItemDelegate& delegate, int height, std::map<int, QVariant> data,
              std::function<QRect(const QRect&, bool)> place) {
              return Paint([&delegate, height, data, place](QImage& image, Qt::LayoutDirection direction) {
                  QStandardItemModel model(1, 1);
                  for (const auto& [role, value] : data)
                      model.setData(model.index(0, 0), value, role);
                  const QStyleOptionViewItem option
                      = rowDirectionOption(QRect(0, 0, image.width(), height), direction);
                  QPainter painter(&image);
                  painter.setLayoutDirection(direction);
                  delegate.paint(&painter, option, model.index(0, 0));
                  return place(option.rect, direction == Qt::RightToLeft);
              });
          };
    const struct {
        const char* what;
        Paint paint;
    } cases[] = {
        { "item row stock",
            delegateCase(items, ItemRowDelegate::rowHeight,
                { { Qt::DisplayRole, QStringLiteral("ماء") },
                    { ItemRowsModel::trailingRole, QStringLiteral("-7") },
                    { ItemRowsModel::negativeRole, true } },
                [](const QRect& row, bool rtl) {
                    // The stock's end of the row, clear of the texts.
                    return rtl ? QRect(row.left(), row.top(), 120, row.height())
                               : QRect(row.right() - 119, row.top(), 120, row.height());
                }) },
        { "stock count difference",
            delegateCase(counts, CountRowDelegate::rowHeight,
                { { Qt::DisplayRole, QStringLiteral("ماء") },
                    { CountRowsModel::diffRole, QStringLiteral("-7") }, { CountRowsModel::diffSignRole, -1 },
                    { CountRowsModel::countedRole, QStringLiteral("4") } },
                [](const QRect& row, bool rtl) {
                    // Inside the difference's column, clear of the field and of the divider.
                    const QRect inner = row.adjusted(12, 2, -12, -3);
                    const int width = CountRowDelegate::diffWidth - 4;
                    return rtl ? QRect(inner.left(), inner.top(), width, inner.height())
                               : QRect(inner.right() - width + 1, inner.top(), width, inner.height());
                }) },
        { "document amount in a list row",
            [](QImage& image, Qt::LayoutDirection direction) {
                QPainter painter(&image);
                painter.setLayoutDirection(direction);
                const QRect box(10, 10, 200, 40);
                DocAmount::paint(painter, box, QStringLiteral("-7"), QString(), quv::T::bold(16), direction);
                return box;
            } },
        { "grid text cell",
            [](QImage& image, Qt::LayoutDirection direction) {
                QPainter painter(&image);
                painter.setLayoutDirection(direction);
                const QRect box(10, 10, 200, 30);
                gridPaintText(painter, box, QStringLiteral("-7"), false, direction == Qt::RightToLeft);
                return box;
            } },
        { "grid number cell",
            [](QImage& image, Qt::LayoutDirection direction) {
                QPainter painter(&image);
                painter.setLayoutDirection(direction);
                const QRect box(10, 10, 200, 30);
                gridPaintText(painter, box, QStringLiteral("-7"), true, direction == Qt::RightToLeft);
                return box;
            } },
    };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << rowDirectionName(direction));
            QImage image(480, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            const QRect place = c.paint(image, direction);
            ASSERT_GE(inkColumns(image, place).first, 0) << "nothing drawn";
            EXPECT_TRUE(minusLeads(image, place)) << "the minus is not before its number";
        }
    }
}

// A grid's text cell starts at the start side of its cell (the right in Arabic) and its number cell
// at the end side, whichever way the painter runs.
TEST(RowDirection, GridCellsPutTextAtTheStartAndNumbersAtTheEnd)
{
    const QRect box(40, 5, 300, 30);
    const struct {
        QString text;
        bool numeric;
    } cases[] = { { QStringLiteral("مواد غذائية"), false }, { QStringLiteral("Drinks"), false },
        { QStringLiteral("1,250.00"), true } };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
            SCOPED_TRACE(testing::Message() << c.text.toStdString() << ", " << rowDirectionName(direction));
            QImage image(380, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setLayoutDirection(direction);
                gridPaintText(painter, box, c.text, c.numeric, direction == Qt::RightToLeft);
            }
            const auto [first, last] = inkColumns(image, box);
            ASSERT_GE(first, 0);
            // Text at the start, numbers at the end: the right edge for one of them in each direction.
            const bool atRight = (direction == Qt::RightToLeft) != c.numeric;
            if (atRight)
                EXPECT_GT(first, box.center().x()) << "at the left of the cell";
            else
                EXPECT_LT(last, box.center().x()) << "at the right of the cell";
        }
    }
}

// Labels built of a number and words: the signed figure reads left to right with its sign before
// it, in Arabic and in English.
TEST(RowDirection, ASignedAmountInALabelKeepsItsSignBeforeItsNumber)
{
    const struct {
        const char* what;
        QString text;
        QString number;
    } cases[] = {
        { "home cash, Arabic symbol", TodayCard::amountText(-1500, QStringLiteral("ل.س")),
            QStringLiteral("-1,500.00") },
        { "home cash, Latin symbol", TodayCard::amountText(-2.5, QStringLiteral("USD")),
            QStringLiteral("-2.50") },
        { "a figure after an Arabic word", ltrSignedNumbers(QStringLiteral("الرصيد: -40.00 ل.س")),
            QStringLiteral("-40.00") },
        { "a rise", ltrSignedNumbers(QStringLiteral("الفرق +3")), QStringLiteral("+3") },
    };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << rowDirectionName(direction));
            EXPECT_TRUE(readsLeftToRight(c.text, c.number, direction));
        }
    }
    // Without the rule, an Arabic screen puts the minus after the number: what the rule is for.
    EXPECT_FALSE(
        readsLeftToRight(QStringLiteral("الرصيد: -40.00 ل.س"), QStringLiteral("-40.00"), Qt::RightToLeft));
}

// A row's second line of Arabic and Latin parts: each part keeps its place in the reading order
// ("مشروبات" group: "Drinks", then the count "0 مادة"), from the right in Arabic, from the left in
// English.
TEST(RowDirection, AGroupsSecondLineKeepsItsPartsInReadingOrder)
{
    db::ItemGroup drinks;
    drinks.catId = 4;
    drinks.aNa = QStringLiteral("مشروبات");
    drinks.eNa = QStringLiteral("Drinks");
    const std::map<qint64, qint64> none;
    const struct {
        const char* locale;
        Qt::LayoutDirection direction;
        QStringList parts; // in reading order
    } cases[] = {
        { "ar", Qt::RightToLeft, { QStringLiteral("Drinks"), QStringLiteral("0"), QStringLiteral("مادة") } },
        { "en", Qt::LeftToRight, { QStringLiteral("Drinks"), QStringLiteral("0"), QStringLiteral("items") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::unique_ptr<L> l = LDelegate::load(QLocale(QString::fromLatin1(c.locale)));
        const QString line = GroupsPage::rowSubtitle(*l, drinks, &none);
        double previous = c.direction == Qt::RightToLeft ? 1e9 : -1e9;
        for (const QString& part : c.parts) {
            const double at = partCentre(line, part, c.direction);
            ASSERT_GE(at, 0) << part.toStdString();
            if (c.direction == Qt::RightToLeft)
                EXPECT_LT(at, previous) << part.toStdString() << " is out of the reading order";
            else
                EXPECT_GT(at, previous) << part.toStdString() << " is out of the reading order";
            previous = at;
        }
        EXPECT_TRUE(readsLeftToRight(line, QStringLiteral("Drinks"), c.direction));
    }
}

// A cart chip of the touch sale: the item's name, then its quantity, in either program whatever the
// name's script.
TEST(RowDirection, ACartChipReadsTheNameThenTheQuantity)
{
    const struct {
        QString name;
        Qt::LayoutDirection direction;
    } cases[] = {
        { QStringLiteral("سكر 1 كغ"), Qt::LeftToRight },
        { QStringLiteral("سكر 1 كغ"), Qt::RightToLeft },
        { QStringLiteral("Sugar 1 kg"), Qt::LeftToRight },
        { QStringLiteral("Sugar 1 kg"), Qt::RightToLeft },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.toStdString() << ", " << rowDirectionName(c.direction));
        TouchCartLine line;
        line.item.mat.aNa = c.name;
        line.qty = 2;
        const QString chip = TouchSaleState::chipText(line);
        const double name = partCentre(chip, c.name, c.direction);
        const double qty = partCentre(chip, QStringLiteral("\u00D72"), c.direction);
        ASSERT_GE(name, 0);
        ASSERT_GE(qty, 0);
        if (c.direction == Qt::RightToLeft)
            EXPECT_GT(name, qty) << "the quantity comes first";
        else
            EXPECT_LT(name, qty) << "the quantity comes first";
    }
}

} // namespace
} // namespace tavlo::test

namespace tavlo::test {
namespace {

// A shown list in each direction: every title sits on the start side of its row whatever its
// first letter, a Latin name and a name that starts with a digit as much as an Arabic one.
TEST(RowDirection, ShownListRowsFollowTheListsDirectionNotTheirFirstLetter)
{
    const QStringList names = { QStringLiteral("Cola 330"), QStringLiteral("7Up"), QStringLiteral("كولا") };
    for (Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        SCOPED_TRACE(rowDirectionName(direction));
        QStandardItemModel model;
        for (const QString& name : names)
            model.appendRow(new QStandardItem(name));
        TwoLineDelegate::Look look;
        look.centreLoneTitle = true;
        TwoLineDelegate delegate(look, nullptr);
        QListView view;
        view.setLayoutDirection(direction);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(480, 240);
        view.show();
        const QImage image = view.viewport()->grab().toImage();
        const bool rtl = direction == Qt::RightToLeft;
        for (int row = 0; row < names.size(); ++row) {
            SCOPED_TRACE(names[row].toStdString());
            const QModelIndex index = model.index(row, 0);
            QStyleOptionViewItem option = rowDirectionOption(view.visualRect(index), direction);
            option.font = view.font();
            option.widget = &view;
            const TwoLineDelegate::Layout parts = delegate.layout(option, index);
            const QRgb ground = image.pixel(parts.title.center().x(), parts.title.top());
            const auto [first, last] = inkColumns(image, parts.title, ground);
            ASSERT_GE(first, 0) << "no title drawn";
            if (rtl) {
                EXPECT_GT(first, parts.title.center().x());
                EXPECT_GE(last, parts.title.right() - 4);
            } else {
                EXPECT_LT(last, parts.title.center().x());
                EXPECT_LE(first, parts.title.left() + 4);
            }
        }
    }
}

} // namespace
} // namespace tavlo::test
