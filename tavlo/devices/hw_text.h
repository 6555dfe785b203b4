#pragma once

#include "tavlo/devices/hw_check_types.h"
#include "tavlo/devices/hw_notice.h"

#include <QList>
#include <QString>

#include <optional>
#include <set>

namespace tavlo {

class L;

// The device check's findings as text for people: issue sentences, the short phrases of the
// notices, the watcher's one-line notice, device and state names and the page's text report.
// English for the English catalogue, Arabic otherwise. Stateless; UI thread.
//
// Values that read left to right (ports lists, details, weights, paths, scanned codes, times) are
// isolated inside the text so that Arabic around them does not reorder them.
struct HwText {
    // The sentence of `issue` on `device`; `full`: its long explanation where the short-text
    // catalogue has one. An unknown code gives the issue's signature.
    static QString issue(const L& l, HwDevice device, const HwIssue& issue, bool full = false);
    // The phrase that follows "is not working: " (no final dot), for the codes that have one.
    static std::optional<QString> short_(const L& l, const HwIssue& issue);
    // The error bar's line for a notice.
    static QString notice(const L& l, const HwNotice& notice);
    // The clipboard report: the header, then per result its state line, its issues in full and
    // its detail. No line end after the last line.
    static QString report(const L& l, const QList<HwResult>& results, const std::set<HwDevice>& confirmed,
        const QString& header);
    static QString state(const L& l, HwState state);
    static QString device(const L& l, HwDevice device);
    // `text` between LEFT-TO-RIGHT ISOLATE and POP DIRECTIONAL ISOLATE; "" stays "".
    static QString ltr(const QString& text);

    // An ISO-8601 date-time as local "yyyy-MM-dd HH:mm", else the text as it is; isolated.
    static QString when(const QString& text);
    // The name of the device called `name` ("pole"), else `name` itself.
    static QString deviceByName(const L& l, const QString& name);

private:
    // The steps, public for their tests.
    static QString _issue(const L& l, HwDevice device, const HwIssue& issue, bool full);
    // Whether the device's Arabic name takes a feminine verb.
    static bool _feminine(HwDevice device);
    // The state's mark at the start of a report line.
    static QString _mark(HwState state);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // One final "." less.
    static QString _trimDot(const QString& text);
};

} // namespace tavlo
