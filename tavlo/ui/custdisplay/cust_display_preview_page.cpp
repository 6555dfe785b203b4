/*
 * Shows the customer's screen as a page of the main window and keeps it in step with the display
 * service. The view does the drawing, and the page lends it a round close button as an overlay.
 * Each notice of the service makes the page read the style, cart and live line afresh, pass them
 * to the view and then take the button's texts in the view's language. The opener turns the page's
 * lifetime into a future.
 */
#include "tavlo/ui/custdisplay/cust_display_preview_page.h"

#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/l10n/cust_display_texts.h"
#include "tavlo/ui/custdisplay/cust_display_look.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/shell/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPromise>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavlo {

CustomerDisplayPreviewPage::CustomerDisplayPreviewPage(QWidget* parent, CustDisplay* display)
    : Page(parent)
    , _display(display ? display : &CustDisplay::instance())
{
    setObjectName(QStringLiteral("custDisplayPreviewPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _view = new CustomerDisplayView(this);
    column->addWidget(_view);

    const CustDisplayLook& look = CustDisplayLook::light();
    _close = new QToolButton;
    _close->setObjectName(QStringLiteral("custDisplayPreview.close"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setIcon(quv::QuvSymbols::icon(quv::Sym::close, look.onBar));
    // The view announced its first bar height while it was being built, before this page could
    // connect, so the button is sized by hand here.
    _fitClose(_view->barHeight());
    connect(_close, &QToolButton::clicked, this, [this] { closeIfTop(); });
    // A round button as tall as the bar allows, so it never hangs over the screen below.
    connect(_view, &CustomerDisplayView::barHeightChanged, this, [this](int height) { _fitClose(height); });
    // Handed over once sized, because the view keeps room in its bar by the overlay's size.
    _view->setOverlay(_close);

    connect(_display, &CustDisplay::changed, this, [this] { _follow(); });
    _follow();
}

QFuture<void> CustomerDisplayPreviewPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    // Shared between this call and the lambda, which needs the promise after the call has
    // returned.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new CustomerDisplayPreviewPage(nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

void CustomerDisplayPreviewPage::_fitClose(int barHeight)
{
    const CustDisplayLook& look = CustDisplayLook::light();
    // Leaves 4 pixels above and below in the bar, with a floor of 24: a bar of 56 gives a side of
    // 48, an icon of 28 and a radius of 24.
    const int side = std::max(24, barHeight - 8);
    _close->setFixedSize(side, side);
    _close->setIconSize(QSize(side * 3 / 5, side * 3 / 5));
    _close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %3px; }"
                                         "QToolButton:hover, QToolButton:focus { background: %2; }")
                              .arg(quv::lerp(look.bar, Qt::white, 0.14).name(), look.seed.name())
                              .arg(side / 2));
}

void CustomerDisplayPreviewPage::_follow()
{
    _view->setInputs(_display->style(), _display->cart(), _display->live());
    // Read after setInputs, whose rebuild may replace the texts that l() refers to.
    _close->setToolTip(CustDisplayTexts::closePreview.of(_view->l()));
    _close->setAccessibleName(_close->toolTip());
}

void CustomerDisplayPreviewPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The keys go to the page from the start: Esc closes it without a click first.
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void CustomerDisplayPreviewPage::keyPressEvent(QKeyEvent* event)
{
    // No app bar whose back the navigator could press: Esc closes the page here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        closeIfTop();
        return;
    }
    Page::keyPressEvent(event);
}

} // namespace tavlo
