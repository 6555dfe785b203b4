#pragma once

#include "tavlo/services/pdf_service.h"

class QWidget;

namespace tavlo {

// One print over the current settings and the program's print service, its dialogs over `page`.
PdfService settingsPdf(QWidget* page);

} // namespace tavlo
