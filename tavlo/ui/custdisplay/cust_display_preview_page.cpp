#include "tavlo/ui/custdisplay/cust_display_preview_page.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/l10n/cust_display_texts.h"
#include "tavlo/ui/custdisplay/cust_display_look.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/shell/navigator.h"

#include <QKeyEvent>
#include <QPromise>
#include <QToolButton>
#include <QVBoxLayout>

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
    _close->setIconSize(QSize(28, 28));
    _close->setFixedSize(48, 48);
    _close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }"
                                         "QToolButton:hover, QToolButton:focus { background: %2; }")
                              .arg(look.bar.name(), look.seed.name()));
    connect(_close, &QToolButton::clicked, this, [this] { closeIfTop(); });
    _view->setOverlay(_close);

    connect(_display, &CustDisplay::changed, this, [this] { _follow(); });
    _follow();
}

QFuture<void> CustomerDisplayPreviewPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* page = new CustomerDisplayPreviewPage(nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

void CustomerDisplayPreviewPage::_follow()
{
    _view->setInputs(_display->style(), _display->cart(), _display->live());
    _close->setToolTip(CustDisplayTexts::closePreview.of(_view->l()));
    _close->setAccessibleName(_close->toolTip());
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
