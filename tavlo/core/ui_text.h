#pragma once

#include "tavlo/l10n/app_localizations.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tavlo {

// Puts args[n] in place of every "{n}" in one pass, so a value that itself holds "{1}" is never
// filled again. A "{n}" without a matching argument stays as it is.
QString fillArgs(QStringView text, const QStringList& args);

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
