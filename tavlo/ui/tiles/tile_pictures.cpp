#include "tavlo/ui/tiles/tile_pictures.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/run_on.h"
#include "tavlo/services/image_service.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace tavlo {

namespace {

// Thumbnail decoding keeps to two cores, so that the shop's other work goes on beside it.
QThreadPool& tileDecodePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace

TilePictures::TilePictures(QObject* parent)
    : QObject(parent)
{
}

TilePictures::~TilePictures()
{
    // Never waits: running decodings finish into nothing, queued ones skip their work.
    _alive->store(false);
}

void TilePictures::setBytes(std::map<qint64, QByteArray> bytes)
{
    _bytes = std::move(bytes);
    _thumbs.clear();
}

QByteArray TilePictures::bytes(qint64 mid) const
{
    const auto it = _bytes.find(mid);
    return it == _bytes.end() ? QByteArray() : it->second;
}

QImage TilePictures::decodeAt(const QByteArray& bytes, std::optional<int> width)
{
    ImageService::limitDecoding();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Scaled while decoding where the format allows it; never enlarged.
    if (width && stored.isValid() && stored.width() > *width) {
        const int height = std::max(1, int(std::lround(double(stored.height()) * *width / stored.width())));
        reader.setScaledSize(QSize(*width, height));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (width && image.width() > *width)
        image = image.scaledToWidth(*width, Qt::SmoothTransformation);
    return image;
}

TilePictures::Thumb TilePictures::thumb(qint64 mid, std::optional<int> width)
{
    const auto bytesIt = _bytes.find(mid);
    if (bytesIt == _bytes.end())
        return {};
    const Key key(mid, width.value_or(0));
    const auto it = _thumbs.constFind(key);
    if (it != _thumbs.constEnd())
        return *it;
    _thumbs.insert(key, Thumb { State::pending, {} });
    ++_started;
    ++_running;
    QFuture<QImage> decoded = runOn(tileDecodePool(), [alive = _alive, bytes = bytesIt->second, width] {
        return alive->load() ? decodeAt(bytes, width) : QImage();
    });
    auto settle = [this, key](QImage image) {
        --_running;
        const auto slot = _thumbs.find(key);
        // Pictures replaced meanwhile: this thumbnail is of the old ones.
        if (slot == _thumbs.end() || slot->state != State::pending)
            return;
        slot->state = image.isNull() ? State::broken : State::ready;
        slot->image = std::move(image);
        emit ready(key.first);
    };
    // A decode that failed, or gave no answer, is a broken picture: nothing more to say of it.
    Flow(this, nullptr)
        .then([decoded] { return Flow::sole(decoded); })
        .then(settle)
        .finally([settle](FlowBase::Ending how) {
            if (how != FlowBase::Ending::done)
                settle(QImage());
        })
        .start();
    return _thumbs.value(key);
}

} // namespace tavlo
