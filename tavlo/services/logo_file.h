#pragma once

#include "tavlo/core/app_error.h"

#include <QFuture>
#include <QString>
#include <QStringList>

namespace tavlo {

class FileOps;

// A picture the logo may not be: larger than the logo's limits (ShopLogo::maxFileBytes,
// ShopLogo::maxSourcePixels), or a file that does not decode as a picture (truncated, not a
// picture at all).
class LogoRefusedError : public AppError {
public:
    enum class Reason { tooBig, notPicture };
    LogoRefusedError(Reason reason, const QString& path, const QString& detail);
    Reason reason() const noexcept { return _reason; }

private:
    Reason _reason;
};

// The shop logo's own copy in the application-support directory: "logo" and the chosen file's
// extension in lower case ("logo.png", "logo.jpg", ...), so that printing never depends on where
// the original lies.
//
// Taking a new logo never loses the old one: the picture is checked, written whole to a temporary
// name in the directory and flushed, renamed over the target in one step, and only then are the
// other logo names deleted. On any failure before the rename nothing of the old logo changes (and
// the temporary file goes); the caller stores "logoPath" only after success. Choosing the current
// copy itself works: it is read before anything is written.
class LogoFile {
public:
    LogoFile() = delete;

    // The names a logo copy may have, in the order they are cleaned up.
    static QStringList names();
    // Where a copy of `source` goes in `dir`; the empty text when `source` has no extension.
    static QString targetFor(const QString& source, const QString& dir);

    // Blocking; any thread. Copies `source` as the logo of `dir` and answers the target path.
    // Throws LogoRefusedError for a picture the logo may not be, FileSystemError when reading,
    // writing or renaming fails. Names other than the target that cannot be deleted are left.
    static QString adoptSync(const QString& source, const QString& dir, FileOps& files);
    // The same on a thread of its own (the UI thread never waits for the copy).
    static QFuture<QString> adopt(const QString& source, const QString& dir, FileOps& files);
};

} // namespace tavlo
