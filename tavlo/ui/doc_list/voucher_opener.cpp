#include "tavlo/ui/doc_list/voucher_opener.h"

#include "tavlo/app_scope.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/stand_in/coming_page.h"

#include <QPromise>

#include <memory>

namespace tavlo {

QFuture<bool> openVoucherEditor(QWidget* from, int type, std::optional<QString> guid)
{
    Q_UNUSED(guid);
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(false);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* page = new ComingPage(docTypeName(ContextX::l(from), type), nav);
    // The stand-in never saves.
    QObject::connect(page, &QObject::destroyed, [promise] {
        promise->addResult(false);
        promise->finish();
    });
    nav->push(page);
    return promise->future();
}

} // namespace tavlo
