/*
 * Shows the damaged-goods write-offs as a list and leads from there to a single one or to a new
 * one. load() sets up a watch on the settlements, and each answer goes through _take, which swaps
 * the model's rows and switches the empty note. The model puts date, number and note of a
 * settlement into one cell under different roles, and the row delegate reads them back by the same
 * roles. Nothing here reloads after the entry page closes: changes reach the list through the
 * watch.
 */
#include "tavlo/ui/stock_docs/damaged_list_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stock_docs/damaged_entry_page.h"
#include "tavlo/ui/stock_docs/damaged_view_page.h"

#include <QLabel>
#include <QListView>
#include <QPainter>

namespace tavlo {

namespace {

namespace DamagedListT = DamagedTexts;

constexpr int damagedRowHeight = 64;

// A write-off row: the number in a round badge, the date, the note under it, a thin divider.
class DamagedRowDelegate : public TwoLineDelegate {
public:
    explicit DamagedRowDelegate(QObject* parent)
        : TwoLineDelegate(damagedRowLook(), parent)
    {
    }

protected:
    // The row marks the hover itself, never the selection.
    void paintUnder(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The hover fill comes first, since it covers the whole row and would paint over the
        // divider.
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, quv::C::coatShade());
        painter->setPen(quv::C::line());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        // The model delivers the number as text under this role; it is not part of the title or
        // the note.
        paintBadge(painter, icon, index.data(DamagedListPage::numberRole).toString(), option.font);
    }

private:
    // Static because it runs while the base class is still being constructed, before the
    // delegate's own members may be used.
    static Look damagedRowLook()
    {
        Look look;
        // The sizes depend on each other: a height of 64 less 8 above and below leaves 48 for the
        // badge of 40, and the indent of 56 is the badge plus a gap of 16. Change them together.
        look.height = damagedRowHeight;
        look.margins = QMargins(16, 8, 16, 8);
        look.iconSize = 40;
        look.textIndent = 56;
        look.subtitleRole = DamagedListPage::noteRole;
        look.boldTitle = false;
        return look;
    }
};

} // namespace

// The texts are looked up through the parent, because the page's own l() cannot be called before
// its base is built.
DamagedListPage::DamagedListPage(QWidget* parent)
    : ListPage(DamagedListT::title.of(ContextX::l(parent)),
        Names { QStringLiteral("damagedListPage"), QStringLiteral("damagedAppBar"),
            QStringLiteral("damaged.list"), QStringLiteral("damaged.add") },
        DamagedListT::add.of(ContextX::l(parent)), parent)
{
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    std::vector<RowColumn<db::Settlement>> columns;
    // One column serves the whole row. Its plain value is the date, and the extra roles carry what
    // DamagedRowDelegate draws as badge and second line, so a role changed here has to change
    // there too.
    columns.emplace_back(
        DamagedListT::title.of(texts),
        [](const db::Settlement& s) { return QVariant(Fmt::dateTime(s.sDate)); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::Settlement>::Cell>> {
            { numberRole, [](const db::Settlement& s) { return QVariant(QString::number(s.sNum)); } },
            { noteRole, [](const db::Settlement& s) { return QVariant(s.sDoc); } },
        });
    _model = new RowModel<db::Settlement>(std::move(columns), this);
    setRows(_model, new DamagedRowDelegate(nullptr));
    // The rows paint their own hover.
    list()->setMouseTracking(true);
    // The viewport fills no background of its own, so the page's background shows behind the rows.
    list()->viewport()->setAutoFillBackground(false);

    _empty = new QLabel(DamagedListT::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("damaged.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    setEmptyNote(_empty);
    labelAddButton();
}

void DamagedListPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new DamagedListPage(nav));
}

void DamagedListPage::load()
{
    // An answer may arrive after the page is gone, so the callback checks this guarded pointer
    // first.
    QPointer<DamagedListPage> self(this);
    keep(db().stock().watchSettlements(
        1, this,
        [self](const std::vector<db::Settlement>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void DamagedListPage::_take(const std::vector<db::Settlement>& rows)
{
    // Becomes true on an empty answer as well, which tells a list without write-offs from one that
    // has not been read yet.
    _answered = true;
    // Replaces the rows as a whole, so each answer has to hold the full list and not just the
    // changes.
    _model->setRows(rows);
    showEmpty(rows.empty());
}

void DamagedListPage::rowClicked(int row)
{
    _openRow(row);
}

void DamagedListPage::addClicked()
{
    _addNew();
}

void DamagedListPage::_openRow(int row)
{
    // The model can answer null for a row it does not have; the click is then ignored. Otherwise
    // the view page gets the settlement straight from the model, with no further read here.
    const db::Settlement* settlement = _model->rowAt(row);
    if (!settlement)
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new DamagedViewPage(*settlement, nav));
}

void DamagedListPage::_addNew()
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new DamagedEntryPage(nav));
}

} // namespace tavlo
