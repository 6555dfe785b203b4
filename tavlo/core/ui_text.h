#pragma once

#include "tavlo/l10n/app_localizations.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tavlo {

// Puts args[n] in place of every "{n}" in one pass, so a value that itself holds "{1}" is never
// filled again. A "{n}" without a matching argument stays as it is.
//
// "{n|one|other}" is the word that goes with the count args[n]: "one" when it reads as 1, else
// "other" ("{0} {0|item|items}" gives "1 item", "0 items", "2 items"). English counts use it;
// Arabic texts keep their one form.
QString fillArgs(QStringView text, const QStringList& args);

// Whether a filled-in count reads as exactly one ("1", "1.0", "1.00").
bool countIsOne(QStringView count);

// One text that a screen shows, in both languages. "{0}", "{1}" and "{2}" mark where the values go;
// integers are passed as QString::number (Western digits).
struct UiText {
    QStringView en;
    QStringView ar;

    QStringView pick(const L& l) const { return l.isEnglish() ? en : ar; }
    QString of(const L& l) const { return pick(l).toString(); }
    QString of(const L& l, const QStringList& args) const { return fillArgs(pick(l), args); }
};

} // namespace tavlo
