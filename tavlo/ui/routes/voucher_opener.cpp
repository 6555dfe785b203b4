/*
 * Pushes a voucher page without a preset party and answers with its result, or with false at once
 * when there is no navigator.
 */
#include "tavlo/ui/routes/voucher_opener.h"

#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_page.h"

namespace tavlo {

QFuture<bool> openVoucherEditor(QWidget* from, int type, std::optional<QString> guid)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(false);
    return nav->pushForResult(new VoucherPage(type, std::move(guid), std::nullopt, nav));
}

} // namespace tavlo
