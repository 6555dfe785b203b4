/*
 * Shows the stores as cards and runs adding, editing and deleting them. Rows come in one way only:
 * `load()` watches the stores and `_take()` puts each delivery into the model, so saving and
 * deleting never touch the model themselves. A tap on a card reaches `rowClicked()` and the edit
 * dialog, whose answer `_apply()` writes; a tap on the delete word is caught by the row delegate
 * and goes to `_delete()`. Both signals come from the same mouse release, and `_deleteTapped`
 * keeps the second from opening the dialog.
 */
#include "tavlo/ui/stores/stores_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/stores_page_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/stores/store_edit_dialog.h"

#include <QEvent>
#include <QListView>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include <algorithm>
#include <functional>

namespace tavlo {

namespace {

namespace StoresT = StoresPageTexts;

constexpr char32_t storesStoreGlyph = 0xEBB8; // warehouse
// Used both by the delegate's look and by the list's fixed height in `_take()`; the two must
// agree, or the last cards are cut off or a gap is left below them.
constexpr int storesRowHeight = 76;
constexpr int storesCardGap = 8;

// The card of one row, inside the row's rectangle.
QRect storesCardRect(const QRect& row)
{
    // Half the gap goes above and half below, so neighbouring cards end up 8 apart: a row 76 high
    // holds a card 68 high.
    return row.adjusted(16, storesCardGap / 2, -16, -storesCardGap / 2);
}

// The delete button's place: at the card's end side, centred.
QRect storesDeleteRect(
    const QRect& row, Qt::LayoutDirection direction, const QString& text, const QFont& font)
{
    // Worked out left to right, then mirrored inside the card. For a row at 0,0 of 400 by 76 the
    // card is x 16 to 383; a word 50 wide gives a button 74 wide at x 301, y 19. Right to left,
    // the same button lands at x 25.
    const QRect card = storesCardRect(row);
    const int width = QFontMetrics(font).horizontalAdvance(text) + 24;
    const QRect ltr(card.right() - 8 - width, card.center().y() - 18, width, 36);
    return QStyle::visualRect(direction, card, ltr);
}

// A store card (icon, name, second line, the delete button); taps on the delete button are
// reported instead of a tap on the row.
class StoreRowDelegate : public TwoLineDelegate {
public:
    // The side margin of 32 is the card's own inset of 16 plus 16 inside it; the vertical one is
    // half the gap plus 8.
    StoreRowDelegate(std::function<QString()> deleteText, std::function<void(int)> onDelete, QObject* parent)
        : TwoLineDelegate(
            Look { storesRowHeight, QMargins(32, storesCardGap / 2 + 8, 32, storesCardGap / 2 + 8), 24, 40,
                StoresPage::subtitleRole, true },
            parent)
        , _deleteText(std::move(deleteText))
        , _onDelete(std::move(onDelete))
    {
    }

protected:
    void paintUnder(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // The half-pixel inset puts the one-pixel outline on pixel centres, so its straight sides
        // stay sharp under antialiasing.
        outline.addRoundedRect(QRectF(storesCardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->fillPath(outline, quv::C::coat());
        painter->setPen(quv::C::line());
        painter->drawPath(outline);
    }
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem&,
        const QModelIndex& index) const override
    {
        const bool isMain = index.data(StoresPage::isMainRole).toBool();
        quv::QuvSymbols::paint(*painter, icon, storesStoreGlyph, isMain ? quv::C::accent() : quv::C::muted());
    }
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The main store has no delete button. The same test stands in the painting, the tap
        // handling and `deleteRect()`, and they have to change together.
        if (index.data(StoresPage::isMainRole).toBool())
            return 1;
        return 1
            + storesDeleteRect(option.rect, option.direction, _deleteText(), titleFont(option.font)).width();
    }
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(StoresPage::isMainRole).toBool())
            return;
        const QFont buttonFont = titleFont(option.font);
        const QString text = _deleteText();
        painter->setFont(buttonFont);
        painter->setPen(quv::C::danger());
        painter->drawText(
            storesDeleteRect(option.rect, option.direction, text, buttonFont), Qt::AlignCenter, text);
    }

public:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        // Hit-tests the painted word, since no real button widget exists. The rectangle's width
        // depends on the font, so the one measured here must match the one `paintExtras()` draws
        // with, or the tap area drifts from the word.
        if (event->type() == QEvent::MouseButtonRelease && !index.data(StoresPage::isMainRole).toBool()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QFont buttonFont = option.font;
            buttonFont.setWeight(QFont::DemiBold);
            if (storesDeleteRect(option.rect, option.direction, _deleteText(), buttonFont)
                    .contains(mouse->position().toPoint())) {
                _onDelete(index.row());
                return true;
            }
        }
        return TwoLineDelegate::editorEvent(event, model, option, index);
    }

private:
    // A function rather than a fixed string: the word is asked for at each paint and each hit
    // test, so its width and the tap area follow the current language.
    std::function<QString()> _deleteText;
    std::function<void(int)> _onDelete;
};

} // namespace

// The result follows the table's order, not that of `words`: "drafts", "moves" gives the text for
// moves first. A repeated word counts once, an unknown one is skipped, and no match gives an empty
// string.
QString storeUsesText(const L& l, const QStringList& words)
{
    static const std::pair<const char*, const UiText*> order[] = {
        { "moves", &StoresT::usesMoves },
        { "opening", &StoresT::usesOpening },
        { "drafts", &StoresT::usesDrafts },
        { "pending", &StoresT::usesPending },
    };
    QStringList parts;
    for (const auto& [word, text] : order) {
        if (words.contains(QLatin1String(word)))
            parts << text->of(l);
    }
    return parts.join(StoresT::usesJoin.of(l));
}

// The base class takes its texts from the parent's language because the page's own `l()` belongs
// to an object not yet built at that point.
StoresPage::StoresPage(QWidget* parent)
    : ListPage(StoresT::title.of(ContextX::l(parent)),
        Names { QStringLiteral("storesPage"), QStringLiteral("storesAppBar"), QStringLiteral("stores.list"),
            QStringLiteral("stores.add") },
        StoresT::add.of(ContextX::l(parent)), parent)
{
    // Only the refusals are this page's to tell; everything else is the application's.
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();

    // The model and delegate callbacks go through this guarded pointer, so one that runs after the
    // page is gone returns nothing instead of touching it.
    QPointer<StoresPage> self(this);
    std::vector<RowColumn<db::Store>> columns;
    columns.emplace_back(
        StoresT::title.of(texts), [](const db::Store& s) { return QVariant(s.aNa); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::Store>::Cell>> {
            { subtitleRole,
                [self](
                    const db::Store& s) { return self ? QVariant(rowSubtitle(self->l(), s)) : QVariant(); } },
            { isMainRole, [](const db::Store& s) { return QVariant(s.isMain == 1); } },
        });
    _model = new RowModel<db::Store>(std::move(columns), this);
    setRows(_model,
        new StoreRowDelegate([self] { return self ? StoresT::remove.of(self->l()) : QString(); },
            [self](int row) {
                if (!self)
                    return;
                // The view still emits its click after the delegate has handled the release. This
                // flag makes `rowClicked()` swallow that click; it is set before the row is looked
                // up, so it holds even if the row has vanished.
                self->_deleteTapped = true;
                if (const db::Store* store = self->_model->rowAt(row))
                    self->_delete(*store);
            },
            nullptr));
    QListView* rows = list();
    // A shop has a handful of stores: the list is as tall as its cards and the page scrolls.
    rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No height until the first rows arrive; `_take()` sets the real one.
    rows->setFixedHeight(0);
    rows->viewport()->setAutoFillBackground(false);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("stores.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 8, 0, bottomMargin);
    bodyColumn->setSpacing(8);
    // Starts with the text for a count of 0, which is the same as for one store.
    _hint = new HintText(&texts, hint(texts, 0));
    _hint->setObjectName(QStringLiteral("stores.hint"));
    _hint->setContentsMargins(16, 0, 16, 0);
    bodyColumn->addWidget(_hint);
    bodyColumn->addWidget(rows);
    // Takes the spare height, so that a short list stays directly under the hint.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    setBody(scroll);
    labelAddButton();
}

void StoresPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new StoresPage(nav));
}

// Blank parts are left out before joining, so no separator dangles: number 3 on a main store
// without an English name gives the number and the main mark with one dot between them.
QString StoresPage::rowSubtitle(const L& l, const db::Store& store)
{
    QStringList parts;
    if (!store.wNo.isEmpty())
        parts << StoresT::number.of(l) + QStringLiteral(": ") + store.wNo;
    if (store.isMain == 1)
        parts << StoresT::main.of(l);
    if (!store.eNa.isEmpty())
        parts << store.eNa;
    return parts.join(QStringLiteral("  ·  "));
}

QString StoresPage::hint(const L& l, size_t count)
{
    return count > 1 ? StoresT::manyStores.of(l) : StoresT::oneStore.of(l);
}

// In the coordinates of the list's viewport; empty for a row that does not exist and for the main
// store. The font is set up as in the delegate's hit test, so both give the same place.
QRect StoresPage::deleteRect(int row) const
{
    const db::Store* store = _model->rowAt(row);
    if (!store || store->isMain == 1)
        return {};
    QFont font = list()->font();
    font.setWeight(QFont::DemiBold);
    return storesDeleteRect(
        list()->visualRect(_model->index(row, 0)), list()->layoutDirection(), StoresT::remove.of(l()), font);
}

void StoresPage::load()
{
    QPointer<StoresPage> self(this);
    keep(db().stock().watchStores(
        this,
        [self](const std::vector<db::Store>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void StoresPage::rowClicked(int row)
{
    // Reads and clears the flag in one step, so only the click belonging to the delete tap is
    // dropped.
    if (std::exchange(_deleteTapped, false))
        return;
    if (const db::Store* store = _model->rowAt(row))
        _edit(*store);
}

void StoresPage::addClicked()
{
    _edit(std::nullopt);
}

void StoresPage::_take(const std::vector<db::Store>& rows)
{
    const QString wanted = hint(l(), rows.size());
    // The hint is exchanged as a whole widget, and only when its wording changes: going from 2
    // stores to 3 leaves it alone. The new one takes over the object name and margins, so lookups
    // by name still find it.
    if (_hint->text() != wanted) {
        auto* next = new HintText(&l(), wanted);
        next->setObjectName(_hint->objectName());
        next->setContentsMargins(_hint->contentsMargins());
        // `replaceWidget()` hands back the old layout item, which the caller must delete; the old
        // label itself is not deleted with it and goes separately.
        delete _hint->parentWidget()->layout()->replaceWidget(_hint, next);
        _hint->deleteLater();
        _hint = next;
    }
    _model->setRows(rows);
    // Three stores make a list 228 high. The list never scrolls itself, so this must follow each
    // change of the rows.
    list()->setFixedHeight(_model->rowCount() * storesRowHeight);
}

void StoresPage::_edit(const std::optional<db::Store>& store)
{
    QPointer<StoresPage> self(this);
    editInDialog([&] { return new StoreEditDialog(l(), store, this); },
        [self, store](const StoreEdit& edit) {
            if (self)
                self->_apply(store, edit);
        });
}

void StoresPage::_apply(const std::optional<db::Store>& store, const StoreEdit& edit)
{
    // A cancelled dialog or a page no longer shown ends the action without writing or telling
    // anything.
    if (!edit.saved || !isVisible())
        return done();
    const QString aNa = edit.aNa.trimmed();
    if (aNa.isEmpty()) {
        ContextX::snack(this, StoresT::required.of(l()));
        return done();
    }
    db::StocksCompanion row;
    // Only an edited store carries its `wid`; for a new one the field stays unset.
    if (store)
        row.wid = store->wid;
    row.aNa = aNa;
    // Set even when blank, so clearing the English name is passed on to the save, unlike a blank
    // number.
    row.eNa = edit.eNa.trimmed();
    // Left out, a new store takes the next number and an edited one keeps its own.
    const QString wNo = edit.wNo.trimmed();
    if (!wNo.isEmpty())
        row.wNo = wNo;
    QPointer<StoresPage> self(this);
    act(db().stock().saveStore(row), [self](qint64) { self->done(); });
}

// The end of a refused delete, whether found before the question or after it. The message needs a
// visible page, but `done()` is called either way.
void StoresPage::_refused(const QStringList& uses)
{
    if (isVisible())
        ContextX::snack(this, StoresT::cannotDelete.of(l()) + storeUsesText(l(), uses));
    done();
}

void StoresPage::_delete(const db::Store& store)
{
    // Copied because the steps below run later, when the row behind `store` may have been
    // replaced.
    const qint64 wid = store.wid;
    const QString name = store.aNa;
    flow()
        .then([this, wid] { return db().stock().storeUses(wid); })
        .then([this, name](const QStringList& uses) {
            // Throwing skips the remaining steps, so `done()` has to be called before it, here
            // directly and below through `_refused()`.
            if (!isVisible()) {
                done();
                throw Flow::Stop();
            }
            if (!uses.isEmpty()) {
                _refused(uses);
                throw Flow::Finish();
            }
            const QString question = StoresT::askDelete.of(l()) + name + StoresT::askDeleteEnd.of(l());
            return confirm(control(), question);
        })
        .then([this, wid](bool yes) {
            if (!yes || !isVisible()) {
                done();
                throw Flow::Stop();
            }
            return db().stock().deleteStore(wid);
        })
        .then([this, wid](bool deleted) {
            // The earlier check can be out of date by the time the question is answered, so a
            // false result is not ignored: the uses are read again and the last step reports them.
            if (deleted || !isVisible()) {
                done();
                throw Flow::Finish();
            }
            // Something came to use the store meanwhile: say what.
            return db().stock().storeUses(wid);
        })
        .then([this](const QStringList& now) { _refused(now); })
        .start();
}

} // namespace tavlo
