/*
 * Shows one write-off and lets the user delete it. The constructor builds the whole frame from the
 * settlement it is given, so number, date and note are there at once, while load() fetches the
 * lines by the settlement's guid and hands them to _take(), which rebuilds the rows. Deleting runs
 * as a chain of steps: ask, delete in the database, then leave the page. Each way out of that
 * chain passes through _done(), which raises a counter and emits acted() for whoever waits on the
 * page.
 */
#include "tavlo/ui/stock_docs/damaged_view_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

namespace DamagedViewT = DamagedTexts;

constexpr char32_t damagedDeleteGlyph = 0xE872; // delete

} // namespace

// The code below reads _settlement and not the parameter, because the parameter has already been
// moved from.
DamagedViewPage::DamagedViewPage(db::Settlement settlement, QWidget* parent)
    : Page(parent)
    , _settlement(std::move(settlement))
{
    setObjectName(QStringLiteral("damagedViewPage"));
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _delete = new QToolButton;
    _delete->setObjectName(QStringLiteral("damagedView.delete"));
    _delete->setAutoRaise(true);
    _delete->setIconSize(QSize(24, 24));
    _delete->setMinimumSize(48, 48);
    _delete->setAccessibleName(DamagedViewT::askDelete.of(texts));
    connect(_delete, &QToolButton::clicked, this, [this] { _deleteIt(); });
    _bar = new quv::QuvAppBar(
        DamagedViewT::kind.of(texts) + QStringLiteral("  #") + QString::number(_settlement.sNum),
        quv::QuvAppBarOptions().withActions({ _delete }));
    _bar->setObjectName(QStringLiteral("damagedViewAppBar"));
    _bar->setBackVisible(true);
    // The icon is set only now because it is tinted with the bar's foreground colour, and the bar
    // in turn needs the button to exist before it can take it as an action.
    _delete->setIcon(quv::QuvSymbols::icon(damagedDeleteGlyph, _bar->foreground()));
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(16, 12, 16, 16);
    fields->setSpacing(8);
    _dateLabel
        = new QLabel(DamagedViewT::date.of(texts) + QStringLiteral(": ") + Fmt::dateTime(_settlement.sDate));
    _dateLabel->setObjectName(QStringLiteral("damagedView.date"));
    fields->addWidget(_dateLabel);
    // A write-off without a note gets no label at all, so noteLabel() stays null for it and
    // callers must check.
    if (!_settlement.sDoc.isEmpty()) {
        _noteLabel = new QLabel(DamagedViewT::note.of(texts) + QStringLiteral(": ") + _settlement.sDoc);
        _noteLabel->setObjectName(QStringLiteral("damagedView.note"));
        _noteLabel->setWordWrap(true);
        fields->addWidget(_noteLabel);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    fields->addWidget(divider);
    // Stays empty until _take() fills it. The stretch added after it takes up the spare height, so
    // a few lines sit at the top instead of spreading out.
    _linesColumn = new QVBoxLayout;
    _linesColumn->setSpacing(6);
    fields->addLayout(_linesColumn);
    fields->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

void DamagedViewPage::load()
{
    QPointer<DamagedViewPage> self(this);
    fetch(db().stock().settlementLines(_settlement.guid),
        [self](const std::vector<db::SettlementLine>& lines) { self->_take(lines); });
}

// The base class deals with the error first, then the failure is counted as an ended action, so
// someone waiting for acted() is released after a failed delete too. The page stays open, since
// the step that pops it is not reached.
void DamagedViewPage::failed(std::exception_ptr error)
{
    Page::failed(error);
    _done();
}

// Replaces what is shown instead of adding to it, so a second load does not double the rows.
void DamagedViewPage::_take(const std::vector<db::SettlementLine>& lines)
{
    _lines = lines;
    _linesLoaded = true;
    // takeAt() only detaches an item from the layout and returns null once the layout is empty,
    // which ends the loop. Neither the item nor its widget is freed by that, so both are released
    // here, the widget through the event loop.
    while (QLayoutItem* item = _linesColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const auto& [move, mat] : _lines) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("damagedView.line"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* name = new QLabel(mat.aNa);
        name->setWordWrap(true);
        auto* quantity = new QLabel(Fmt::qty(move.quant));
        QFont bold = quantity->font();
        bold.setWeight(QFont::DemiBold);
        quantity->setFont(bold);
        layout->addWidget(name, 1);
        layout->addWidget(quantity);
        _linesColumn->addWidget(row);
    }
}

// Built from _lines and not from the labels, so it is empty until _take() has run and has the same
// order and number format as the rows on screen.
QStringList DamagedViewPage::shownLines() const
{
    QStringList out;
    for (const auto& [move, mat] : _lines)
        out << mat.aNa + QStringLiteral(": ") + Fmt::qty(move.quant);
    return out;
}

void DamagedViewPage::_deleteIt()
{
    flow()
        .then([this] { return confirm(control(), DamagedViewT::askDelete.of(l())); })
        .then([this](bool yes) {
            // A refusal still counts as an ended action. Throwing Stop then ends the chain, so the
            // delete step below is not reached.
            if (!yes) {
                _done();
                throw Flow::Stop();
            }
            return db().stock().deleteSettlement(_settlement.guid);
        })
        .then([this] {
            // Slots connected to acted() run inside _done() and may destroy the page, so it is
            // looked at through a QPointer afterwards. The pop happens only while this page is on
            // top; otherwise a page pushed above it during the delete would be closed in its
            // place.
            QPointer<DamagedViewPage> self(this);
            _done();
            if (Navigator* nav = Navigator::of(self); nav && nav->top() == self)
                nav->pop();
        })
        .start();
}

// The counter goes up before the signal, so a slot that reads actionsDone() sees the new number.
void DamagedViewPage::_done()
{
    ++_actionsDone;
    emit acted();
}

} // namespace tavlo
