#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

namespace tavlo {

// The question before a bulk delete: `title` above the body `text` (shown with the point chips and
// long explanation of the short-text entry `shortKey`), "Cancel" and a filled `deleteText` button
// in the error colour. True only when that button closed it; a tap outside or Esc is a cancel.
QFuture<bool> askDelete(const ControlContext& ctx, const QString& title, const QString& text,
    const QString& shortKey, const QString& deleteText);

} // namespace tavlo
