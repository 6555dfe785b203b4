#pragma once

#include "tavlo/core/ui_text.h"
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

// A shared text constant, with the same Arabic default when there is no catalogue.
inline QString inLang(const L* l, const UiText& text)
{
    return (l && l->isEnglish() ? text.en : text.ar).toString();
}

} // namespace tavlo
