#pragma once

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/error_text_kind.h"

#include <QString>

namespace tavlo {

// A text longer than textFieldMax that an import or a save refused, with the sentence that says
// where it stands in both languages: ErrorText shows the sentence of the current one. The message
// (for the log) is the English sentence.
class TextTooLongError : public KindedError {
public:
    TextTooLongError(QString english, QString arabic)
        : KindedError(ErrorKind::format, english)
        , _arabic(std::move(arabic))
    {
    }
    QString sentence(const L& l) const { return l.isEnglish() ? message() : _arabic; }

private:
    QString _arabic;
};

} // namespace tavlo
