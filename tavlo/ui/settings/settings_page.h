#pragma once

#include "tavlo/ui/page.h"
#include "tavlo/ui/shell/settings_lock.h"

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class PdfService;

// Stands in for the settings page: its title, the level it was entered at, and its "theme",
// "currencies", stores, pay methods, expenses, opening stock, "xcenter", print preview, test print,
// margin test and "about" entries.
class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(LockLevel level, QWidget* parent = nullptr);

    LockLevel level() const { return _level; }
    quv::QuvAppBar* appBar() const { return _bar; }

private:
    // For one print, over the current settings and the program's print service.
    PdfService _pdf();

    LockLevel _level;
    quv::QuvAppBar* _bar;
};

} // namespace tavlo
