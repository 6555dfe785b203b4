/*
 * Builds a PDF service from the settings of the page's scope and a system print service whose
 * dialogs use the page's context.
 */
#include "tavlo/ui/settings/settings_print.h"

#include "tavlo/services/print_service.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/shell/access_scope.h"

#include <memory>

namespace tavlo {

PdfService settingsPdf(QWidget* page)
{
    AppScope& scope = AppScope::of(page);
    return PdfService(scope.settings(),
        std::make_shared<SystemPrintService>(std::make_shared<WidgetPrintDialogs>(ContextX::control(page))));
}

} // namespace tavlo
