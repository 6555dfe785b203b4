/*
 * Loads the idle picture off the UI thread and paints either it or the welcome text. want()
 * compares the file's path, size and time with the last key and, for a new one, runs read() on the
 * background pool. The result returns through a Flow that drops it once _generation has moved on,
 * and ends as ready or failed with changed() emitted. The view does not know the loader: it is
 * handed an image and a text, and keeps a copy of the image fitted to its own size.
 */
#include "tavlo/ui/custdisplay/cust_display_idle.h"

#include "tavlo/core/background_pool.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/run_on.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/image_service.h"
#include "tavlo/ui/custdisplay/cust_display_look.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace tavlo {

namespace {

struct Decoded {
    QImage image;
    QString why;
};

// Whether the file's last bytes hold the end mark of its format.
bool endsWhole(const QString& path, const QByteArray& format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // A file no longer than the tail is read from its start, where the offset would otherwise be
    // negative.
    if (size > pictureTailBytes)
        file.seek(size - pictureTailBytes);
    return pictureEndsWhole(file.read(pictureTailBytes), format);
}

} // namespace

QImage CustDisplayIdlePicture::read(const QString& path, QString* why)
{
    ImageService::limitDecoding();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Asked before decoding: an empty format rejects the file at once, and the end mark check
    // below needs it again.
    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        *why = QStringLiteral("not a picture");
        return {};
    }
    // The declared size is checked at 4 bytes a pixel before any pixels are decoded: 8000 x 6000
    // counts as 192,000,000 bytes, about 183 MB. Widening to qint64 first keeps the product from
    // overflowing an int. A file that declares no size goes on to the decoder.
    const QSize declared = reader.size();
    if (declared.isValid()
        && qint64(declared.width()) * declared.height() * 4
            > qint64(ImageService::decodeLimitMb) * 1024 * 1024) {
        *why = QStringLiteral("too large (%1 x %2)").arg(declared.width()).arg(declared.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *why = QStringLiteral("cannot be decoded: ") + reader.errorString();
        return {};
    }
    // Some decoders return an image even when the end of the file is missing, so a picture that
    // decoded still has to pass this check.
    if (!endsWhole(path, format)) {
        *why = QStringLiteral("the file is cut short");
        return {};
    }
    // The longer side becomes maxSide and the other follows: 7680 x 4320 becomes 3840 x 2160.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

CustDisplayIdlePicture::CustDisplayIdlePicture(QObject* parent)
    : QObject(parent)
{
}

void CustDisplayIdlePicture::want(const QString& path)
{
    // Size stays -1 and the time stays null until a file is found, so the key of a missing file
    // differs from that of a real file at the same path. A file that appears later is therefore
    // decoded.
    Key key;
    key.path = path;
    const QFileInfo info(path);
    if (path.isEmpty()) {
        _key = key;
        // Moving the generation on makes a decode still under way drop its result instead of
        // bringing the old picture back.
        ++_generation;
        if (_state != State::none) {
            _state = State::none;
            _image = {};
            _failure.clear();
            emit changed();
        }
        return;
    }
    if (!info.isFile()) {
        if (key == _key && _state == State::failed)
            return;
        _key = key;
        ++_generation;
        _fail(key, QStringLiteral("no such file"));
        return;
    }
    key.size = info.size();
    key.modified = info.lastModified();
    // The same file is not started again while it is loading or after it failed; a rebuild may
    // call this as often as it likes.
    if (key == _key && _state != State::none)
        return;
    _key = key;
    const quint64 generation = ++_generation;
    _state = State::loading;
    _image = {};
    _failure.clear();
    emit changed();
    // The job holds its own copy of the path and calls only the static read(), so it touches no
    // member from the worker thread. Exceptions become a reason in `why`, and the caller has a
    // single kind of failure to handle.
    QFuture<Decoded> future = runOn(backgroundPool(), [path] {
        Decoded out;
        try {
            out.image = read(path, &out.why);
        } catch (const std::exception& e) {
            out.why = QString::fromUtf8(e.what());
        } catch (...) {
            out.why = QStringLiteral("unknown error");
        }
        return out;
    });
    // The job answers its own failure, in `why`; a newer picture overtakes this one.
    Flow(this, nullptr)
        .whileCurrent([this, generation] { return generation == _generation; })
        .then([future] { return Flow::sole(future); })
        .then([this, key](Decoded result) {
            // Only the image decides between success and failure.
            if (result.image.isNull()) {
                _fail(key, result.why);
                return;
            }
            _state = State::ready;
            _image = std::move(result.image);
            emit changed();
        })
        .start();
}

void CustDisplayIdlePicture::_fail(const Key& key, const QString& why)
{
    _state = State::failed;
    _image = {};
    _failure = why;
    // A missing file has the same id each time, so it is logged once in this object's life, even
    // if it comes and goes. changed() is emitted whether or not a line is logged.
    const QString id
        = key.path + u'|' + QString::number(key.size) + u'|' + key.modified.toString(Qt::ISODateWithMs);
    if (_logged.insert(id).second)
        Diag::log(
            QStringLiteral("custdisp"), QStringLiteral("idle picture not shown, %1: %2").arg(why, key.path));
    emit changed();
}

CustDisplayIdleView::CustDisplayIdleView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("custDisplay.idle"));
    // paintEvent covers the whole widget in both modes, so Qt need not clear it first. A branch
    // that left pixels unpainted would show stale ones.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CustDisplayIdleView::setWelcome(const QString& text, double scale, Qt::LayoutDirection direction)
{
    if (text == _welcome && scale == _scale && direction == _direction)
        return;
    _welcome = text;
    _scale = scale;
    _direction = direction;
    update();
}

void CustDisplayIdleView::setPicture(const QImage& picture)
{
    // Compares the identity of the shared image data, not the pixels, so setting the same image on
    // every rebuild costs nothing and keeps the fitted copy.
    if (picture.cacheKey() == _picture.cacheKey())
        return;
    _picture = picture;
    _fitted = {};
    update();
}

void CustDisplayIdleView::paintEvent(QPaintEvent*)
{
    const CustDisplayLook& look = CustDisplayLook::light();
    QPainter painter(this);
    if (!_picture.isNull()) {
        // Smooth scaling is costly, so it is done only after a new picture or a change of size. A
        // 1000 x 1000 picture in a 1920 x 1080 view is scaled to 1920 x 1920 and loses 420 rows at
        // the top and 420 at the bottom.
        if (_fitted.size() != size()) {
            // Cover: the smaller overflow is cropped evenly on both sides.
            const QImage scaled
                = _picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            _fitted = scaled.copy(
                (scaled.width() - width()) / 2, (scaled.height() - height()) / 2, width(), height());
        }
        painter.drawImage(0, 0, _fitted);
        return;
    }
    painter.fillRect(rect(), look.welcome);
    const double px = 56 * _scale;
    const QFont font = CustDisplayLook::font(px, 800);
    const double lineHeight = 1.2 * px;
    const double margin = 32 * _scale;
    // Never below 1, so a very narrow window still gives the layout a positive line width.
    const double width = std::max(1.0, double(this->width()) - 2 * margin);
    QTextOption option;
    option.setTextDirection(_direction);
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(_welcome, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The line's own height centred in the taller line box.
        line.setPosition(QPointF(0, count * lineHeight + (lineHeight - line.height()) / 2));
        ++count;
    }
    layout.endLayout();
    painter.setPen(look.onBar);
    // The number of lines is known only after the layout, so they are placed from 0 and shifted as
    // a block. At scale 1 three lines take 3 x 67.2 = 201.6, which in a height of 1080 puts the
    // top at 439.2.
    const double top = (height() - count * lineHeight) / 2;
    layout.draw(&painter, QPointF(margin, top));
}

} // namespace tavlo
