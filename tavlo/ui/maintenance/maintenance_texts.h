#pragma once

#include "tavlo/services/maintenance_types.h"

#include <QDateTime>
#include <QString>

namespace tavlo {

class L;

// The data check's words for the page and its copied report, in the catalogue's language.
QString mntKindTitle(const L& l, MntKind kind);
QString mntKindHint(const L& l, MntKind kind);
// The short-text key of a kind's hint, empty for the one without an entry.
QString mntKindHintKey(MntKind kind);
// `shown`: as a row shows it, codes and numbers kept left to right and a pattern's name in its own
// direction whatever the text around them, a code without the invisible marks that would turn it;
// else the stored texts as they are (the copied report).
QString mntPlaceText(const L& l, const MntPlace& place, bool shown = false);
// The copied report: a heading with `at`, then each kind (in the order of its first finding) with
// its findings, a line feed after every line.
QString mntReportText(const L& l, const MntReport& report, const QDateTime& at);

} // namespace tavlo
