#pragma once

#include "tavlo/l10n/app_localizations.h"

#include <QString>

namespace tavlo {

// The English text when the catalogue in force is the English one, the Arabic text otherwise.
inline QString inLang(const L* l, const char* en, const char* ar)
{
    return l && l->isEnglish() ? QString::fromUtf8(en) : QString::fromUtf8(ar);
}

inline QString inLang(const L& l, const char* en, const char* ar)
{
    return inLang(&l, en, ar);
}

} // namespace tavlo
