#include "tavlo/ui/shell/stand_in/devices.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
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

bool CustDisplay::wanted(const Settings& settings)
{
    return settings.custDispEnabled() || settings.poleEnabled();
}

QFuture<void> CustDisplay::acquire(Settings* settings)
{
    ++_users;
    bind(settings);
    return QtFuture::makeReadyFuture();
}

void CustDisplay::release()
{
    if (_users == 0)
        return;
    if (--_users == 0)
        _lastCart = CartSnapshot().toJsonText();
}

void CustDisplay::saleDone(const QString&, const QString&)
{
    ++_salesDone;
    _lastCart = CartSnapshot().toJsonText();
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

void HwWatch::saleOpened(Settings*)
{
    ++_salesOpened;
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
