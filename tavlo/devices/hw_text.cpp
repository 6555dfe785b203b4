#include "tavlo/devices/hw_text.h"

#include "tavlo/l10n/app_localizations.h"

namespace tavlo {

QString HwText::notice(const L& l, const HwNotice& notice)
{
    return l.isEnglish() ? QStringLiteral("Device problem: %1").arg(notice.kind)
                         : QStringLiteral("مشكلة في جهاز: %1").arg(notice.kind);
}

} // namespace tavlo
