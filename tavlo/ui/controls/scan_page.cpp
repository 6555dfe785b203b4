#include "tavlo/ui/controls/scan_page.h"

#include "tavlo/ui/controls/lang_text.h"

namespace tavlo {

QFuture<std::optional<QString>> ScanPage::scan(const ControlContext& ctx)
{
    if (ctx.shown() && ctx.host)
        ctx.host->snack(inLang(ctx.l, "Scan or type a code", "امسح أو اكتب الكود"));
    return QtFuture::makeReadyFuture(std::optional<QString>());
}

} // namespace tavlo
