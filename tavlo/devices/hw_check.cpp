#include "tavlo/devices/hw_check.h"

namespace tavlo {

QString HwIssue::sig() const
{
    if (args.empty())
        return code;
    QStringList parts;
    for (const auto& [key, value] : args)
        parts.append(key + u'=' + value);
    return code + u'(' + parts.join(u',') + u')';
}

std::vector<HwDevice> HwCheck::devicesFor()
{
    return { HwDevice::receiptPrinter, HwDevice::a4Printer, HwDevice::custDisplay, HwDevice::pole,
        HwDevice::scale, HwDevice::drawer, HwDevice::scanner, HwDevice::backupFolder };
}

QString HwCheck::name(HwDevice device)
{
    static const char* const names[] = { "receiptPrinter", "a4Printer", "phonePrinter", "custDisplay", "pole",
        "scale", "drawer", "scanner", "camera", "backupFolder" };
    return QString::fromLatin1(names[int(device)]);
}

QFuture<HwResult> HwCheck::check(HwDevice device, const Settings&, bool)
{
    HwResult result;
    result.device = device;
    result.state = HwState::off;
    return QtFuture::makeReadyFuture(result);
}

} // namespace tavlo
