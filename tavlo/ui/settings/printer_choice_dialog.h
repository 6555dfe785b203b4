#pragma once

#include "tavlo/services/win_printers.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace tavlo {

// The list dialog "printerChoiceDialog" of the printer choice: first "Ask each time (print
// dialog)" (answers the empty text), then "Nothing found" (not choosable) when there is no
// printer, then one option per printer in the given order, its name followed by "  ★" for the
// default printer, left to right; each answers the printer's identifier. None when dismissed.
class PrinterChoiceDialog {
public:
    PrinterChoiceDialog() = delete;

    static QFuture<std::optional<QString>> choose(
        const ControlContext& ctx, const QString& title, const QList<InstalledPrinter>& printers);

    // The option's text of one printer.
    static QString optionText(const InstalledPrinter& printer);
    // The name stored with a chosen identifier: the first listed printer's with it, else empty.
    static QString nameOf(const QList<InstalledPrinter>& printers, const QString& id);
};

} // namespace tavlo
