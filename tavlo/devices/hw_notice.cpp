/*
 * Keeps a notice one level deep by rebuilding each extra from its device and issue alone, so the
 * recursion in sig ends after one step. Extras in another order give another signature.
 */
#include "tavlo/devices/hw_notice.h"

namespace tavlo {

HwNotice::HwNotice(HwDevice device, HwIssue issue, QList<HwNotice> extras)
    : _device(device)
    , _issue(std::move(issue))
{
    for (const HwNotice& extra : extras)
        _extras.append(HwNotice(extra._device, extra._issue));
}

QString HwNotice::sig() const
{
    QString out = hwDeviceName(_device) + u':' + _issue.sig();
    for (const HwNotice& extra : _extras)
        out += QStringLiteral(" + ") + extra.sig();
    return out;
}

QList<HwDevice> HwNotice::devices() const
{
    QList<HwDevice> out { _device };
    for (const HwNotice& extra : _extras)
        out.append(extra._device);
    return out;
}

} // namespace tavlo
