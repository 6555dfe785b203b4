#include "tavlo/ui/shell/stand_in/devices.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

CustDisplay& CustDisplay::instance()
{
    static CustDisplay service;
    return service;
}

void CustDisplay::bind(Settings* settings)
{
    _settings = settings;
}

void CustDisplay::post(const CartSnapshot& cart)
{
    const QString text = cart.toJsonText();
    if (text == _lastCart)
        return;
    _lastCart = text;
}

CustomerDisplayApp::CustomerDisplayApp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerDisplayApp"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("QUV Tavlo"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(40);
    title->setFont(font);
    column->addWidget(title);
}

QString HwText::notice(const L& l, const HwNotice& notice)
{
    return l.isEnglish() ? QStringLiteral("Device problem: %1").arg(notice.kind)
                         : QStringLiteral("مشكلة في جهاز: %1").arg(notice.kind);
}

HwWatch& HwWatch::instance()
{
    static HwWatch watch;
    return watch;
}

QFuture<void> HwWatch::atStart(Settings*)
{
    return QtFuture::makeReadyFuture();
}

QFuture<void> HardwareCheckPage::openFrom(const ControlContext&)
{
    return QtFuture::makeReadyFuture();
}

TouchKeyboard& TouchKeyboard::instance()
{
    static TouchKeyboard policy;
    return policy;
}

void TouchKeyboard::bind(Settings* settings)
{
    _settings = settings;
}

TouchKeyboardInset::TouchKeyboardInset(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _child(child)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
}

} // namespace tavlo
