#pragma once

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/count_file_error.h"
#include "tavlo/services/error_text_kind.h"

#include <QString>

#include <exception>
#include <optional>

namespace tavlo {

// Turns a failure into one short sentence a shop keeper can act on, and into a technical text
// for the log. The only place where error kinds are told apart; see KindedError for how an error
// class gets its kind.
//
// Wrappers are looked through first (up to 6 levels): QUnhandledException, in which Qt's futures
// carry a foreign error, and any error made by std::throw_with_nested, whose cause is reported.
//
// A stack is a text with one frame per line, innermost first; a frame names its source file
// ("tavlo/ui/invoice_page.cpp:120"), from which the program area is found.
class ErrorText {
public:
    ErrorText() = delete;

    static QString explain(const L& l, const std::exception_ptr& error);
    static QString explain(const L& l, const std::exception& error);

    // Class name, ": ", message, then the first 8 non-blank stack lines. Scrubbed of addresses
    // and host names unless `raw` (the log scrubs what it writes).
    static QString details(const std::exception_ptr& error,
        const std::optional<QString>& stack = std::nullopt, bool raw = false);
    static QString details(
        const std::exception& error, const std::optional<QString>& stack = std::nullopt, bool raw = false);

    // A database error with primary code 11 (corrupt) or 26 (not a database).
    static bool isDamagedDb(const std::exception_ptr& error);
    static bool isDamagedDb(const std::exception& error);

    // Sentences for the problem codes of one scale reading and of the live weighing worker.
    static QString scale(const L& l, const QString& code);
    static QString scaleLive(const L& l, const QString& code);
    // The sentence for a spreadsheet file that could not be read; explain() gives the same.
    static QString countFile(const L& l, CountFileError error);

    // The program area that raised an error, from its stack: screens first, then services and
    // the database; none when no frame is in a known module.
    static std::optional<QString> placeKey(const std::optional<QString>& stack);
    // The area's name for use inside a sentence; "the program" for none or an unknown key.
    static QString placeName(const L& l, const std::optional<QString>& key);

    // The error with up to 6 wrappers removed.
    static std::exception_ptr unwrap(std::exception_ptr error);
};

} // namespace tavlo
