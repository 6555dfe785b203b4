#pragma once

#include <QString>

namespace tavlo {

// The toolkit's own texts (its print and file dialogs, its context menus) in the program's
// language, from the translations the system installs beside the toolkit. English is the
// toolkit's own language and needs none. UI thread only.
class ToolkitTranslation {
public:
    // Installs the toolkit's translation for `locale`, or removes the one installed when the
    // locale is English or has none on this system. Returns whether one is in force afterwards.
    static bool use(const QString& locale);
    // The locale whose translation is in force, empty when none is.
    static QString current();
    // From now on follows the application's layout direction, which the program sets from its
    // language whenever that changes: right to left is Arabic, left to right English.
    static void followApplicationDirection();
};

} // namespace tavlo
