#include "known_layout_faults.h"

#include <vector>

namespace tavlo::shots {

namespace {

struct KnownLayoutFault {
    const char* shot; // "*" for every screen; a trailing "*" matches any screen whose name starts so
    const char* rule;
    const char* widget; // a trailing "*" matches any widget whose name starts so
    const char* reason;
};

// Faults the check reports that a person does not meet; a real fault is mended, never listed.
const std::vector<KnownLayoutFault> knownLayoutFaults = {
    { "pay-method*", "language", "payMethod.name",
        "a method's name is the shop's own text, shown as stored in both languages (the Arabic name, "
        "which a method added on the page alone has); the seeded cash box's is also a caption of home" },
};

bool matches(const char* pattern, const QString& text)
{
    const QString p = QString::fromUtf8(pattern);
    if (p == QLatin1String("*"))
        return true;
    if (p.endsWith(u'*'))
        return text.startsWith(p.chopped(1));
    return text == p;
}

} // namespace

bool isKnownLayoutFault(const QString& shot, const LayoutFault& fault)
{
    for (const KnownLayoutFault& known : knownLayoutFaults) {
        if (matches(known.shot, shot) && fault.rule == QLatin1String(known.rule)
            && matches(known.widget, fault.widget))
            return true;
    }
    return false;
}

} // namespace tavlo::shots
