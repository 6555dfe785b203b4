#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPair>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace tavlo {

// The item pictures of one tile panel and their thumbnails. The picture bytes are handed in once;
// each thumbnail is decoded off the UI thread at the asked width (a whole number of physical
// pixels, or full size), once per item and width, and kept. A picture that does not decode is
// remembered as broken. The UI thread never waits: `thumb` answers what is there and starts what
// is missing, and `ready` tells when a thumbnail arrived. UI thread only.
class TilePictures : public QObject {
    Q_OBJECT
public:
    enum class State { none, pending, ready, broken };
    struct Thumb {
        State state = State::none;
        QImage image;
    };

    explicit TilePictures(QObject* parent = nullptr);
    ~TilePictures() override;

    void setBytes(std::map<qint64, QByteArray> bytes);
    bool hasPicture(qint64 mid) const { return _bytes.find(mid) != _bytes.end(); }
    // The item's picture bytes, empty without one.
    QByteArray bytes(qint64 mid) const;
    // The thumbnail of `mid` at `width` (none: full size); starts its decoding when it is missing.
    Thumb thumb(qint64 mid, std::optional<int> width);

    // Decodings started so far (each item and width at most once).
    int decodesStarted() const { return _started; }
    // Decodings still running.
    int decodesRunning() const { return _running; }

    // Decodes picture bytes at `width` (full size when none); a null image when they are no picture.
    static QImage decodeAt(const QByteArray& bytes, std::optional<int> width);

signals:
    void ready(qint64 mid);

private:
    using Key = QPair<qint64, int>;
    std::map<qint64, QByteArray> _bytes;
    QHash<Key, Thumb> _thumbs;
    // Cleared when the pictures go: decodings still queued for them then skip their work.
    std::shared_ptr<std::atomic_bool> _alive = std::make_shared<std::atomic_bool>(true);
    int _started = 0;
    int _running = 0;
};

} // namespace tavlo
