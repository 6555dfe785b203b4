#pragma once

#include "tavlo/core/app_error.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tavlo {

class FileOps;

// A file the customer display's idle picture may not be: larger than the limits below, or no
// picture the display can show (not a picture at all, cut short, a kind it does not take).
class CustDispPictureRefused : public AppError {
public:
    enum class Reason { tooBig, notPicture };
    CustDispPictureRefused(Reason reason, const QString& path, const QString& detail);
    Reason reason() const noexcept { return _reason; }

private:
    Reason _reason;
};

// The idle picture's own copy in the application-support directory: "custdisp" and the chosen
// file's extension in lower case ("custdisp.png", "custdisp.jpeg", ...), so that the display never
// depends on where the original lies.
//
// Taking a new picture never loses the old one: the file is checked, written whole to a temporary
// name in the directory and flushed, renamed over the target in one step, and only then are the
// other "custdisp" names deleted. On any failure before the rename nothing of the old picture
// changes (and the temporary file goes); the caller stores "custDispImagePath" only after success.
// Choosing the current copy itself works: it is read whole before anything is written.
class CustDispPicture {
public:
    CustDispPicture() = delete;

    // Bigger files are refused before they are read.
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

    // The names a copy may have, in the order they are cleaned up; their extensions are the kinds
    // taken (and the patterns of the open dialog).
    static QStringList names();
    static QStringList patterns();
    // Where a copy of `source` goes in `dir`; the empty text when its extension is none of the
    // kinds taken.
    static QString targetFor(const QString& source, const QString& dir);

    // Blocking; any thread. Copies `source` as the idle picture of `dir` and answers the target
    // path. Throws CustDispPictureRefused for a file the display would not show (decoded under the
    // picture service's memory limit, a JPEG or PNG also checked for its end), FileSystemError when
    // reading, writing or renaming fails. Other names that cannot be deleted are left.
    static QString adoptSync(const QString& source, const QString& dir, FileOps& files);
    // The same on a thread of its own (the UI thread never waits for the copy).
    static QFuture<QString> adopt(const QString& source, const QString& dir, FileOps& files);

    // Blocking; any thread. The picture at `path` `height` pixels high, decoded small under the
    // picture service's memory limit; a null image, with `why` set, for a file the display would
    // not show.
    static QImage thumbnail(const QString& path, int height, QString* why = nullptr);
};

} // namespace tavlo
