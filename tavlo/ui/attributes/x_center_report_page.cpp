/*
 * Lists quantity and revenue per attribute and answer for a period, at first the current month up
 * to now. A change in the range bar goes through setPeriod(), which stores the dates and
 * refreshes; load() asks the query with the stored dates, and _show() fills the model and picks
 * the list or the "nothing found" note. failed() is the other way out and leaves an empty list.
 * The delegate reads finished texts by role, formed by the static row functions when a cell is
 * asked.
 */
#include "tavlo/ui/attributes/x_center_report_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/l10n/attribute_texts.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr int xReportRowHeight = 52;

// A dense report row: title over subtitle, the bold amount at the end, a 1-pixel divider under
// every row but the last.
class XReportRowDelegate : public TwoLineDelegate {
public:
    explicit XReportRowDelegate(QObject* parent)
        : TwoLineDelegate(xReportRowLook(), parent)
    {
    }

protected:
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Keeps the title and subtitle clear of the amount: a bold text 60 pixels wide takes a box
        // of 68, and 8 more make the gap, 76 in all.
        return xReportAmountWidth(option, index) + 8;
    }
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect r = option.rect.marginsRemoved(look().margins);
        const int amountWidth = xReportAmountWidth(option, index);
        // QRect::right() is the last pixel inside, hence the + 1: with r ending at 383 and a width
        // of 68 the box starts at 316 and ends at 383. visualRect() then mirrors it for
        // right-to-left.
        const QRect amountBox = QStyle::visualRect(
            option.direction, r, QRect(r.right() - amountWidth + 1, r.top(), amountWidth, r.height()));
        painter->setFont(xReportAmountFont(option.font));
        painter->setPen(quv::C::ink());
        // The box is already on its final side, so the alignment is absolute; without that flag Qt
        // would swap left and right once more in a right-to-left layout.
        painter->drawText(amountBox,
            int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight)),
            ltrSignedNumbers(index.data(XCenterReportPage::amountRole).toString()));
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(quv::C::line(), 1));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
    }

private:
    static Look xReportRowLook()
    {
        // Without icon and indent the texts start at the margin, and 44 of the 52 pixels remain
        // for the two lines.
        Look look;
        look.height = xReportRowHeight;
        look.margins = QMargins(16, 4, 16, 4);
        look.iconSize = 0;
        look.textIndent = 0;
        look.subtitleRole = XCenterReportPage::subtitleRole;
        look.boldTitle = false;
        return look;
    }
    static QFont xReportAmountFont(const QFont& base)
    {
        QFont font = base;
        font.setWeight(QFont::Bold);
        return font;
    }
    // Measured in the bold font that paints the amount, since a lighter one can come out narrower
    // and cut the text. trailingRoom() and paintExtras() share this width, so the room kept free
    // and the box drawn agree.
    static int xReportAmountWidth(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        return QFontMetrics(xReportAmountFont(option.font))
                   .horizontalAdvance(index.data(XCenterReportPage::amountRole).toString())
            + 8;
    }
};

} // namespace

XCenterReportPage::XCenterReportPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("xCenterReportPage"));
    setErrorRoute(ErrorRoute::LogOnly, QStringLiteral("attributes report"));
    // One clock reading gives both ends, so a month that turns between two readings cannot put the
    // start after the end. On the 17th at 14:30 the period runs from the 1st at 00:00 to the 17th
    // at 14:30.
    const QDateTime now = QDateTime::currentDateTime();
    _from = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    _to = now;
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(HomeTexts::attributesReport.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    QPointer<XCenterReportPage> self(this);
    _range = new RangeBar(
        _from, _to,
        [self](const QDateTime& from, const QDateTime& to) {
            if (self)
                self->setPeriod(from, to);
        },
        nullptr, {}, this);
    column->addWidget(_range);

    using Cell = RowColumn<db::XCenterReportRow>::Cell;
    std::vector<RowColumn<db::XCenterReportRow>> columns;
    columns.emplace_back(
        HomeTexts::attributesReport.of(texts),
        [](const db::XCenterReportRow& row) { return QVariant(rowTitle(row)); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, Cell>> {
            { subtitleRole,
                [self](const db::XCenterReportRow& row) {
                    return self ? QVariant(rowSubtitle(self->l(), row)) : QVariant();
                } },
            { amountRole,
                [self](const db::XCenterReportRow& row) {
                    // The currency is read when the cell runs; the rows themselves hold the bare
                    // figure.
                    return self ? QVariant(rowAmount(row, self->settings().currency())) : QVariant();
                } },
        });
    _model = new RowModel<db::XCenterReportRow>(std::move(columns), this);
    _list = new QListView;
    _list->setObjectName(QStringLiteral("xReport.list"));
    _list->setModel(_model);
    _list->setItemDelegate(new XReportRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    // Qt then measures one row for the whole list, which holds because the look fixes the height.
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _empty = new QLabel(AttributeTexts::nothingFound.of(texts));
    _empty->setObjectName(QStringLiteral("xReport.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    ThemeText::bodyLarge().applyTo(_empty);
    // A stacked widget shows the first page added, so the screen starts with the empty list and
    // not with the note.
    _stack = new QStackedWidget;
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    column->addWidget(_stack, 1);

    // The settings the rows read (the currency symbol) ask the query again.
    if (AppScope* scope = AppScope::find(this)) {
        // Before the first load nothing has been asked, so there is nothing to renew.
        connect(scope, &AppScope::changed, this, [this] {
            if (loads() > 0)
                refresh();
        });
    }
}

void XCenterReportPage::setPeriod(const QDateTime& from, const QDateTime& to)
{
    // Stored before refresh(), because load() reads the period from these fields. The bar is set
    // as well, since a caller other than the bar may change the period.
    _from = from;
    _to = to;
    _range->setRange(from, to);
    refresh();
}

QString XCenterReportPage::rowTitle(const db::XCenterReportRow& row)
{
    return row.attribute + QStringLiteral(": ") + row.answer;
}

QString XCenterReportPage::rowSubtitle(const L& l, const db::XCenterReportRow& row)
{
    return AttributeTexts::qty.of(l) + QStringLiteral(": ") + Fmt::qty(row.quantity);
}

QString XCenterReportPage::rowAmount(const db::XCenterReportRow& row, const QString& currency)
{
    return Fmt::money(row.revenue) + QLatin1Char(' ') + currency;
}

void XCenterReportPage::load()
{
    QPointer<XCenterReportPage> self(this);
    fetch(db().reports().xCenterReport(_from, _to), [self](const std::vector<db::XCenterReportRow>& rows) {
        if (self)
            self->_show(rows);
    });
}

void XCenterReportPage::failed(std::exception_ptr error)
{
    Page::failed(error);
    // An empty list, not "Nothing found": nothing was answered.
    ++_applied;
    // Back to "no answer", unlike an answer without rows, which leaves an empty vector here and
    // shows the note.
    _shown.reset();
    _model->clear();
    _stack->setCurrentWidget(_list);
}

void XCenterReportPage::_show(std::vector<db::XCenterReportRow> rows)
{
    ++_applied;
    _model->setRows(rows);
    // The casts give both branches one type, as a label and a list pointer have no common one of
    // their own.
    _stack->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(_empty) : static_cast<QWidget*>(_list));
    // Moved last, because the model and the emptiness test above still read the rows.
    _shown = std::move(rows);
}

} // namespace tavlo
