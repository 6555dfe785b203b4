#include "tavlo/devices/touch_keyboard.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/services/settings.h"

namespace tavlo {

TouchKeyboard& TouchKeyboard::instance()
{
    return DeviceSet::current().keyboard();
}

void TouchKeyboard::bind(Settings* settings)
{
    _settings = settings;
}

QString TouchKeyboard::mode() const
{
    return _settings ? _settings->touchKeyboard() : QStringLiteral("off");
}

void TouchKeyboard::stop()
{
    _settings = nullptr;
    if (_inset != 0) {
        _inset = 0;
        emit insetChanged(0);
    }
}

} // namespace tavlo
