#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class PictureFilesDialog;

// What `ImageService::pickMany` yields: the new picture texts in the order of the chosen files,
// and how many chosen files were over the limit and ignored.
struct PickResult {
    int extra = 0;
    QList<QString> pictures;
};

// Turns picture files into picture texts (base64 of a small JPEG) and picture texts back into
// picture bytes. Stateless; `decode`, `encode` and `isBig` may be called from any thread, the
// background forms each run on a short-lived worker of their own that gets copies of its input.
class ImageService {
public:
    // Pictures made here are at most this large on their pinned side.
    static constexpr int maxSide = 512;
    static constexpr int jpegQuality = 80;
    // A picture text longer than this many characters is too big.
    static constexpr qsizetype bigLimit = 160000;
    // The most memory, in MB, one decoded picture may take; a file declaring more is refused
    // before anything is allocated.
    static constexpr int decodeLimitMb = 256;

    // The bytes of a picture text: an optional "data:...," prefix dropped, the rest strict base64.
    // Nothing for an empty or invalid text. Never throws.
    static std::optional<QByteArray> decode(const QString& text);

    // The picture text of picture file bytes of any readable kind: its orientation applied, the
    // side chosen by the stored size pinned to 512 when either stored side is over 512
    // (nearest-neighbour), then JPEG at quality 80 in base64. Nothing for bytes that are no picture
    // (also truncated or over the decode limit). Never throws for bad data.
    static std::optional<QString> encode(const QByteArray& bytes);
    static QFuture<std::optional<QString>> encodeInBackground(QByteArray bytes);

    // True when the text is present and longer than 160000 characters.
    static bool isBig(const std::optional<QString>& text);

    // Lets the user choose pictures in `dialog` and encodes the first `max` of them one after the
    // other, each on a worker of its own; files that are no picture are left out quietly. With
    // max < 1 no dialog opens. A file that cannot be read fails the whole pick (FileSystemError).
    static QFuture<PickResult> pickMany(int max, std::shared_ptr<PictureFilesDialog> dialog);
    // The name and patterns of the dialog's one filter.
    static QString filterName();
    static QStringList filterPatterns();

    // A list of the same length and order in which every big text that decodes and re-encodes is
    // replaced by its re-encoding; missing and other texts stay as they are. On the caller's
    // thread (the ERP import's, inside its transaction, which must not wait on another worker).
    static std::vector<std::optional<QString>> shrinkAll(std::vector<std::optional<QString>> texts);
    // As `shrinkAll`, on the picture worker. Without a big text the list comes back at once, with
    // no worker.
    static QFuture<std::vector<std::optional<QString>>> shrinkAllInBackground(
        std::vector<std::optional<QString>> texts);

    // `decode` of every text on one worker; texts that do not decode are left out.
    static QFuture<std::map<qint64, QByteArray>> decodeAllInBackground(std::map<qint64, QString> texts);

    // Bounds the memory any picture decoder of the process may take (process-wide, idempotent).
    static void limitDecoding();
};

// Whether `tail`, the last bytes of a picture file (at least `pictureTailBytes` of them, or the
// whole file), holds the end mark of its format, for JPEG and PNG; other formats pass. A decoder
// fills what a cut file lacks with grey and calls it done, so a cut file is known by this alone.
inline constexpr qsizetype pictureTailBytes = 4096;
bool pictureEndsWhole(const QByteArray& tail, const QByteArray& format);

} // namespace tavlo
