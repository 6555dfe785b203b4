/*
 * Shows one numbered card for each kind of data with what deleting it would remove, and runs the
 * delete, the undo of the last one and the way to the page for chosen items. load() reads the
 * counts and the pending undo, and _render() turns them, together with the busy flag, into what
 * the page shows and allows. A delete or an undo runs as a flow: ask, check that the page is still
 * visible, go busy, do the work, tell the result. Both flows end in _endAction(), which reads the
 * counts again if work had begun.
 */
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/bulk_delete_texts.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/undo_restore.h"
#include "tavlo/ui/bulk_delete/danger_button.h"
#include "tavlo/ui/bulk_delete/delete_items_page.h"
#include "tavlo/ui/bulk_delete/delete_question.h"
#include "tavlo/ui/bulk_delete/wipe_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/waiting_panel.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/centred_column.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

namespace {

namespace WipeT = BulkDeleteTexts;

constexpr char32_t wipeUndoGlyph = 0xE166; // undo
constexpr char32_t wipeDeleteGlyph = 0xE872; // delete
constexpr char32_t wipeChecklistGlyph = 0xE6B1; // checklist
constexpr int wipeColumnWidth = 760;
constexpr int wipeNumberSize = 28;

// The order of the cards from top to bottom. A kind's own value is also its index in _cards and,
// plus one, the number on its card, so the values must stay within 0 to kindCount - 1, and this
// order must follow them for the numbers to rise down the page.
constexpr db::WipeKind wipeKinds[DeleteTransactionsPage::kindCount]
    = { db::WipeKind::sales, db::WipeKind::purchases, db::WipeKind::warehouse, db::WipeKind::accounting,
          db::WipeKind::suppliers, db::WipeKind::customers, db::WipeKind::items };

// True for suppliers, customers and items, which get a different confirmation text in _delete()
// from the other four kinds.
bool wipeMastersKind(db::WipeKind kind)
{
    return kind == db::WipeKind::suppliers || kind == db::WipeKind::customers || kind == db::WipeKind::items;
}

QString wipeCardKey(db::WipeKind kind)
{
    return db::wipeKindName(kind);
}

} // namespace

DeleteTransactionsPage::DeleteTransactionsPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("deleteTransactionsPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(texts.deleteTransactions());
    _bar->setObjectName(QStringLiteral("deleteTransactionsAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _busyBar = thinBusyBar(QStringLiteral("wipe.busy"));
    column->addWidget(_busyBar);

    _stack = new QStackedWidget;
    column->addWidget(_stack, 1);
    // The waiting panel must be added first and the body second, because _render() switches
    // between them by index 0 and 1.
    _stack->addWidget(waitingPanel(QStringLiteral("wipe.loading")));

    _body = new QWidget;
    _body->setObjectName(QStringLiteral("wipe.body"));
    _stack->addWidget(_body);
    QVBoxLayout* list = centredColumn(_body, wipeColumnWidth, 16);
    list->setSpacing(12);

    auto* hint = new HintText(&texts, UiTexts::deleteTransactionsHint.of(texts));
    hint->setObjectName(QStringLiteral("wipe.hint"));
    list->addWidget(hint);

    // Made without a text, because the label names the deleted kind and its time, which _render()
    // fills in when there is something to undo.
    _undo = new QPushButton(quv::QuvSymbols::icon(wipeUndoGlyph, quv::C::accent()), QString());
    _undo->setObjectName(QStringLiteral("wipe.undo"));
    _undo->setProperty("quvKind", QStringLiteral("outlined"));
    connect(_undo, &QPushButton::clicked, this, &DeleteTransactionsPage::_undoLast);
    _undo->hide();
    list->addWidget(_undo);

    _deleting = new QLabel(WipeT::deleting.of(texts));
    _deleting->setObjectName(QStringLiteral("wipe.deleting"));
    ThemeText::bodyLarge().applyTo(_deleting);
    _deleting->hide();
    list->addWidget(_deleting);

    for (db::WipeKind kind : wipeKinds)
        list->addWidget(_card(kind));
    list->addStretch(1);

    // Counts on screen belong to the database they were read from, so a change of database has to
    // read them again. With this page as the receiver, the connection ends when the page is
    // destroyed.
    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &DeleteTransactionsPage::refresh);
}

void DeleteTransactionsPage::open(QWidget* from)
{
    // Without a navigator around the given widget no page is made and nothing opens.
    if (Navigator* nav = Navigator::of(from))
        nav->push(new DeleteTransactionsPage(nav));
}

// Builds the fixed parts of one card and keeps pointers to the changing ones in _cards, so that
// _render() only updates them and never builds a card again.
QWidget* DeleteTransactionsPage::_card(db::WipeKind kind)
{
    const L& texts = l();
    const int index = int(kind);
    Card& card = _cards[size_t(index)];
    const QString key = wipeCardKey(kind);

    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* number = new QLabel(QString::number(index + 1));
    number->setObjectName(QStringLiteral("wipe.number.") + key);
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(wipeNumberSize, wipeNumberSize);
    // Half the side as corner radius makes the square label a circle: 28 / 2 gives 14 px.
    number->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: %3px; }")
                              .arg(quv::C::accentSoft().name(), quv::C::accentDeep().name())
                              .arg(wipeNumberSize / 2));
    row->addWidget(number, 0, Qt::AlignTop);

    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    auto* title = new QLabel(wipeTitle(texts, kind));
    title->setObjectName(QStringLiteral("wipe.title.") + key);
    quv::T::semi(16, quv::C::ink()).applyTo(title);
    block->addWidget(title);
    card.what = new QLabel;
    card.what->setObjectName(QStringLiteral("wipe.what.") + key);
    card.what->setWordWrap(true);
    block->addWidget(card.what);
    card.kept = new QLabel;
    card.kept->setObjectName(QStringLiteral("wipe.kept.") + key);
    card.kept->setWordWrap(true);
    quv::T::reg(quv::C::muted(), 13).applyTo(card.kept);
    card.kept->hide();
    block->addWidget(card.kept);
    // Only the items card has this button, so _choose is set only when the constructor's loop
    // reaches that kind. _render() uses _choose without a null check, so items must stay in
    // wipeKinds.
    if (kind == db::WipeKind::items) {
        _choose = new QPushButton(
            quv::QuvSymbols::icon(wipeChecklistGlyph, quv::C::accent()), WipeT::chooseItems.of(texts));
        _choose->setObjectName(QStringLiteral("wipe.chooseItems"));
        _choose->setProperty("quvKind", QStringLiteral("text"));
        _choose->hide();
        connect(_choose, &QPushButton::clicked, this, &DeleteTransactionsPage::_chooseItems);
        block->addWidget(_choose, 0, Qt::AlignLeading);
    }
    row->addLayout(block, 1);

    card.remove = new DangerButton(wipeDeleteGlyph, WipeT::deleteButton.of(texts), DangerButton::Look::tonal);
    card.remove->setObjectName(QStringLiteral("wipe.delete.") + key);
    // Stays off until _render() has counts that show something to delete.
    card.remove->setEnabled(false);
    connect(card.remove, &QPushButton::clicked, this, [this, kind] { _delete(kind); });
    row->addWidget(card.remove, 0, Qt::AlignVCenter);

    auto* coat = new quv::CoatCard(face, quv::CoatCardSpec().withInset(QMargins(16, 14, 16, 14)));
    coat->setObjectName(QStringLiteral("wipe.card.") + key);
    return coat;
}

// The kind is used as an index with no range check, here and in the two label getters below.
QPushButton* DeleteTransactionsPage::deleteButton(db::WipeKind kind) const
{
    return _cards[size_t(kind)].remove;
}

QLabel* DeleteTransactionsPage::whatLabel(db::WipeKind kind) const
{
    return _cards[size_t(kind)].what;
}

QLabel* DeleteTransactionsPage::keptLabel(db::WipeKind kind) const
{
    return _cards[size_t(kind)].kept;
}

void DeleteTransactionsPage::load()
{
    // The second read starts when the first has answered, and both results are stored before one
    // _render(), so new counts are not drawn beside an old undo. The inner callback copies the
    // counts, as it can run after the reference has ended.
    fetch(db().health().wipeCounts(), [this](const db::WipeCounts& counts) {
        fetch(DeleteUndo::pending(settings()), [this, counts](const std::optional<db::WipeKind>& pending) {
            _counts = counts;
            _pending = pending;
            _render();
        });
    });
}

// An undo needs the pending kind, the time of the delete and a path in the settings; if one is
// missing, none is offered. Callers read *_pending and *deleteUndoAt() only after this has
// returned true.
bool DeleteTransactionsPage::_undoOffered() const
{
    return _pending && settings().deleteUndoAt() && !settings().deleteUndoPath().isEmpty();
}

void DeleteTransactionsPage::_render()
{
    // _setBusy() can also lead here, so the counts are checked before the code below reads them;
    // until they arrive the waiting panel stays.
    if (!_counts) {
        _stack->setCurrentIndex(0);
        return;
    }
    const L& texts = l();
    _stack->setCurrentIndex(1);
    _busyBar->setVisible(_busy);
    _deleting->setVisible(_busy);
    // While busy the body takes no taps at all; the buttons say so too.
    _body->setAttribute(Qt::WA_TransparentForMouseEvents, _busy);

    if (_undoOffered()) {
        // The date and time are isolated so that a right-to-left sentence does not reorder their
        // parts.
        const QString when = ltrIsolate(Fmt::dateTime(*settings().deleteUndoAt()));
        _undo->setText(WipeT::undoLast.of(texts, { wipeTitle(texts, *_pending), when }));
        _undo->setEnabled(!_busy);
        _undo->show();
    } else {
        _undo->hide();
    }

    for (db::WipeKind kind : wipeKinds) {
        Card& card = _cards[size_t(kind)];
        const QString what = wipeWhat(texts, *_counts, kind);
        if (what.isEmpty()) {
            card.what->setText(WipeT::nothingToDelete.of(texts));
            quv::T::reg(quv::C::muted(), 14).applyTo(card.what);
        } else {
            card.what->setText(what);
            quv::T::reg(quv::C::ink(), 14).applyTo(card.what);
        }
        // The rows of this kind that a delete would leave in place. With 3 the label shows the
        // sentence with that number; with 0 it is hidden.
        const qint64 kept = db::wipeKeptCount(*_counts, kind);
        if (kept > 0) {
            const UiText& stay = kind == db::WipeKind::items ? WipeT::itemsStay : WipeT::partiesStay;
            card.kept->setText(stay.of(texts, { QString::number(kept) }));
            card.kept->show();
        } else {
            card.kept->hide();
        }
        // The same row total decides here and in _delete(), so the button is not enabled for a
        // kind that _delete() would turn down.
        card.remove->setEnabled(!_busy && db::wipeRowTotal(*_counts, kind) != 0);
    }
    _choose->setVisible(_counts->items > 0);
    _choose->setEnabled(!_busy);
}

void DeleteTransactionsPage::_setBusy(bool on)
{
    _busy = on;
    _render();
}

// Asks first, then deletes under the undo guard. The title and the description are taken from the
// counts on screen when the button is pressed, and the flow keeps its own copies of them.
void DeleteTransactionsPage::_delete(db::WipeKind kind)
{
    if (_refused() || !_counts || db::wipeRowTotal(*_counts, kind) == 0)
        return;
    const L& texts = l();
    const QString what = wipeWhat(texts, *_counts, kind);
    const QString title = wipeTitle(texts, kind);
    const UiText& body = wipeMastersKind(kind) ? UiTexts::wipeConfirmMasters : UiTexts::wipeConfirmDocs;
    const QString key
        = wipeMastersKind(kind) ? QStringLiteral("wipeConfirmMasters") : QStringLiteral("wipeConfirmDocs");
    // While the question is open _busy is still false, so this flag is what marks the page as
    // taken.
    _asking = true;
    // Shared because the steps run after this function has returned. It turns true only once the
    // page has gone busy, which lets the last step tell a declined question from a delete that was
    // started.
    auto busy = std::make_shared<bool>(false);
    flow()
        .ask([this, what, title, key, &body] {
            const L& texts = l();
            return askDelete(control(), WipeT::deleteTitle.of(texts, { title }), body.of(texts, { what }),
                key, WipeT::deleteButton.of(texts));
        })
        .onlyIf([this] {
            // The question is over, so its flag is cleared before the busy one takes over. If the
            // page was hidden while the question was open, nothing is deleted.
            _asking = false;
            return isVisible();
        })
        .then([this, kind, busy] {
            _setBusy(true);
            *busy = true;
            // The lambda below captures the database object itself and not this page, so running
            // the delete does not touch the page.
            db::AppDatabase& database = db();
            return DeleteUndo::guard<db::WipeCounts>(
                database, settings(), kind, [&database, kind] { return database.health().wipe(kind); });
        })
        .then([this, kind](const db::WipeCounts& removed) {
            // What the delete itself counted: a party or item that gained a use since the counts
            // on screen is not in it.
            const QString done = wipeWhat(l(), removed, kind);
            // An empty description means that no rows were removed, and the message then says
            // there was nothing to delete.
            ContextX::snack(
                this, done.isEmpty() ? WipeT::nothingToDelete.of(l()) : WipeT::deleted.of(l(), { done }));
        })
        .finally([this, busy] { _endAction(*busy); })
        .start();
}

// Last step of both flows. The argument tells whether the work had begun: after a declined
// question only _asking is cleared, and the counts are not read again because nothing has changed.
void DeleteTransactionsPage::_endAction(bool busy)
{
    _asking = false;
    if (!busy)
        return;
    // Busy is taken off before the new read, so the old counts can show for a moment until
    // refresh() brings the new ones.
    _setBusy(false);
    refresh();
}

void DeleteTransactionsPage::_undoLast()
{
    if (_refused() || !_undoOffered())
        return;
    // Time and kind are copied before the flow starts, because a refresh during the restore can
    // replace _pending, and the closing message must still name the kind that was undone.
    const QDateTime at = *settings().deleteUndoAt();
    const db::WipeKind kind = *_pending;
    // Set before the documents are counted, so the page is already marked as taken while the
    // dialog is not yet open.
    _asking = true;
    auto busy = std::make_shared<bool>(false);
    flow()
        .then([this, at] { return db().health().documentsChangedSince(at); })
        .ask([this](int later) {
            // With 0 documents changed since the delete, the plain question is asked; with 3, the
            // other text is used and names that number. The text and its key are chosen by the
            // same test and must stay a pair.
            const L& texts = l();
            const QString text = later < 1
                ? UiTexts::wipeUndoConfirm.of(texts)
                : UiTexts::wipeUndoConfirmDocs.of(texts, { QString::number(later) });
            const QString key
                = later < 1 ? QStringLiteral("wipeUndoConfirm") : QStringLiteral("wipeUndoConfirmDocs");
            return confirm(control(), text, key, WipeT::undoTitle.of(texts));
        })
        .onlyIf([this] {
            _asking = false;
            return isVisible();
        })
        .then([this, busy] {
            // The shell closes the file, and reopens it for every screen once it is swapped.
            QPointer<TavloApp> app(TavloApp::of(this, false));
            // Stopping here, before the page goes busy, leaves *busy false, so _endAction() has no
            // busy state to undo.
            if (!app)
                throw Flow::Stop();
            _setBusy(true);
            *busy = true;
            // Both functions may run much later, so they hold a guarded pointer. If the
            // application widget is gone by then, they return a finished future instead of calling
            // into it.
            const auto close = [app] { return app ? app->closeDatabase() : QtFuture::makeReadyFuture(); };
            const auto reopen = [app] { return app ? app->reopenDatabase() : QtFuture::makeReadyFuture(); };
            return UndoRestore::undoDelete(settings(), close, reopen);
        })
        .then([this, kind] { ContextX::snack(this, WipeT::undone.of(l(), { wipeTitle(l(), kind) })); })
        .finally([this, busy] { _endAction(*busy); })
        .start();
}

void DeleteTransactionsPage::_chooseItems()
{
    if (_refused())
        return;
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // The connection below outlives a single visit. Once an earlier page is destroyed its guarded
    // pointer reads null, so it cannot be mistaken for a new page at the same address.
    QPointer<DeleteItemsPage> page(new DeleteItemsPage(nav));
    // Back on this page, the counts are read again whatever the other page did. Taken off the
    // stack, not destroyed: the whole window may be going.
    connect(nav, &Navigator::popped, this, [this, page](QWidget* gone) {
        if (gone == page.data())
            refresh();
    });
    nav->push(page);
}

} // namespace tavlo
