/*
 * Builds the common frame of a list page: an app bar, a stack that shows either the main widget or
 * an empty note, and a floating add button. The built-in list starts as the main widget; setView
 * puts another list in its place and setBody a whole other widget, and _main follows so that
 * showEmpty knows what to return to. Clicks are passed to rowClicked and addClicked, and
 * confirmDelete ends in done, which counts the action and emits acted.
 */
#include "tavlo/ui/list_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/floating_button.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QAbstractItemDelegate>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t listPageAddGlyph = 0xE145; // add
constexpr int listPageAddSide = 56;

} // namespace

ListPage::ListPage(const QString& title, const Names& names, const QString& addText, QWidget* parent)
    : Page(parent)
{
    setObjectName(names.page);
    setLayoutDirection(l().isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(title);
    _bar->setObjectName(names.appBar);
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    _list = new QListView;
    _list->setObjectName(names.list);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
    _main = _list;
    _stack = new QStackedWidget;
    _stack->setObjectName(names.area);
    _stack->addWidget(_list);
    column->addWidget(_stack, 1);
    // The add button floats over this clear band, never over the last row.
    _band = new QSpacerItem(0, 96, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(_band);

    _add = new QPushButton(this);
    _add->setObjectName(names.add);
    _add->setProperty("quvKind", QStringLiteral("fab"));
    _add->setIcon(quv::QuvSymbols::icon(listPageAddGlyph, quv::C::onAccent()));
    _add->setIconSize(QSize(24, 24));
    _add->setToolTip(addText);
    _add->setAccessibleName(addText);
    _add->setCursor(Qt::PointingHandCursor);
    connect(_add, &QPushButton::clicked, this, [this] { addClicked(); });
    _add->raise();

    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &ListPage::refresh);
}

// Needs a list, so it can't follow a setBody whose body does not contain one. The delegate becomes
// the list's child; without one, the current delegate stays.
void ListPage::setRows(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    _list->setModel(model);
    if (delegate) {
        delegate->setParent(_list);
        _list->setItemDelegate(delegate);
    }
}

// The new view takes over the object name and the click handling, but not the model, delegate or
// display settings of the old list. When a body is the main widget, the stack is left alone and
// the caller must have placed the view.
void ListPage::setView(QListView* view)
{
    view->setObjectName(_list ? _list->objectName() : QString());
    connect(view, &QListView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
    if (_main == _list) {
        _stack->insertWidget(0, view);
        _main = view;
    }
    delete _list;
    _list = view;
    dropBand();
}

void ListPage::setBody(QWidget* body)
{
    // A body may wrap the built-in list, which then lives on inside it; otherwise the list is
    // deleted and _list becomes null.
    if (_list && !body->isAncestorOf(_list)) {
        delete _list;
        _list = nullptr;
    }
    // Taken out of the area, the list was hidden with it.
    if (_list)
        _list->show();
    if (_main && _stack->indexOf(_main) >= 0)
        _stack->removeWidget(_main);
    _main = body;
    _stack->insertWidget(0, body);
    _stack->setCurrentWidget(body);
    dropBand();
}

void ListPage::dropBand()
{
    // A height of 0 means the band has already been dropped, so repeated calls do nothing.
    if (!_band || _band->sizeHint().height() == 0)
        return;
    _band->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A layout notices a spacer's changed size only after it is invalidated.
    layout()->invalidate();
}

void ListPage::setEmptyNote(QWidget* note)
{
    if (_empty)
        _stack->removeWidget(_empty);
    _empty = note;
    if (_empty)
        _stack->addWidget(_empty);
}

// Without a note the main widget stays, even for an empty list.
void ListPage::showEmpty(bool empty)
{
    _stack->setCurrentWidget(empty && _empty ? _empty : _main);
}

bool ListPage::showsEmpty() const
{
    return _empty && _stack->currentWidget() == _empty;
}

// Call it once: the visible text is taken from the accessible name, which is then cleared, so a
// second call would blank the button.
void ListPage::labelAddButton()
{
    _labelledAdd = true;
    _add->setText(_add->accessibleName());
    _add->setToolTip(QString());
    _add->setAccessibleName(QString());
    _add->setIconSize(QSize(20, 20));
    placeAdd();
}

void ListPage::rowClicked(int) { }

void ListPage::addClicked() { }

UiHost* ListPage::dialogHost() const
{
    AppScope* scope = AppScope::find(this);
    return scope ? scope->host() : nullptr;
}

void ListPage::confirmDelete(
    const QString& question, std::function<QFuture<bool>()> remove, const QString& inUse)
{
    flow()
        .then([this, question] { return confirm(control(), question); })
        .then([this, remove = std::move(remove)](bool yes) {
            // A page hidden while the question was open counts as a "no". Finishing here skips the
            // last step, so done has to be called first.
            if (!yes || !isVisible()) {
                done();
                throw Flow::Finish();
            }
            return remove();
        })
        .then([this, inUse](bool deleted) {
            // `remove` answering false means nothing was deleted, and the page says why with
            // `inUse`.
            if (!deleted && isVisible())
                ContextX::snack(this, inUse);
            done();
        })
        .start();
}

void ListPage::done()
{
    ++_actionsDone;
    emit acted();
}

void ListPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    placeAdd();
}

void ListPage::placeAdd()
{
    // The label decides the button's width, so its size is brought up to date before it is placed;
    // an unlabelled button is always 56 by 56.
    if (_labelledAdd)
        _add->adjustSize();
    // A page may ask for a taller labelled button than its text needs.
    placeFloatingButton(_add, this,
        _labelledAdd ? _add->sizeHint().expandedTo(_add->minimumSize())
                     : QSize(listPageAddSide, listPageAddSide));
}

} // namespace tavlo
