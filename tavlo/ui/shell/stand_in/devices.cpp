#include "tavlo/ui/shell/stand_in/devices.h"

#include "tavlo/ui/controls/ui_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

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

void CustomerDisplayApp::take(const QString& json)
{
    _lastMessage = json;
    emit taken(json);
}

QFuture<void> HardwareCheckPage::openFrom(const ControlContext&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
