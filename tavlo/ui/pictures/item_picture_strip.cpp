/*
 * Shows an item's pictures in a fixed row of slots and lets the user add, view, remove or reorder
 * them. The list of encoded texts in _pictures is what counts, and the slots are redrawn from it
 * by _render(). Changes made by the user pass through _set(), which also tells the owner. Pictures
 * are decoded on demand and kept in two caches, one for the bytes and one for the thumbnails.
 * While files are being picked, _busy blocks a second pick.
 */
#include "tavlo/ui/pictures/item_picture_strip.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/picture_texts.h"
#include "tavlo/services/image_service.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/controls/widget_picture_files_dialog.h"
#include "tavlo/ui/pictures/picture_slot.h"
#include "tavlo/ui/pictures/picture_viewer.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/tiles/thumb_pixels.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t stripAddGlyph = 0xE43E; // add_photo_alternate

// Picture bytes decoded with the larger side at most `pixels` (none: full size); null when they
// are no picture.
QImage stripImageOf(const QByteArray& bytes, std::optional<int> pixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, so photos taken with a turned camera come out
    // upright.
    reader.setAutoTransform(true);
    // Read from the header before decoding. If the format does not tell its size, or the picture
    // is no larger than asked, it is decoded at its stored size.
    const QSize stored = reader.size();
    if (pixels && stored.isValid() && std::max(stored.width(), stored.height()) > *pixels)
        reader.setScaledSize(stored.scaled(*pixels, *pixels, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

} // namespace

ItemPictureStrip::ItemPictureStrip(QStringList pictures, OnChanged onChanged, QWidget* parent)
    : QWidget(parent)
    , _pictures(std::move(pictures))
    , _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("itemPictures"));
    // A tap on "Add pictures" moves the keyboard to the button or the card around it, and the
    // button is off while the pick runs: the field that had it (a new card's barcode field) is
    // remembered here and gets it back once the pick ends.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only widgets of the same window outside the strip count, and not the containers around
        // it. When the focus leaves the application `now` is null and the remembered field stays.
        if (now && now->window() == window() && !isAncestorOf(now) && now != this && !now->isAncestorOf(this))
            _fieldFocus = now;
    });
    const L& texts = AppScope::of(this).l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(slotGap);
    for (int i = 0; i < maxPictures; ++i) {
        // Slots are created once and reused. The tap handler looks at the list at the moment of
        // the tap, so the same slot opens a picture when filled and starts a pick when empty.
        auto* slot = new PictureSlot(
            texts, i,
            [this, i] {
                if (i < _pictures.size())
                    _view(i);
                else
                    _add();
            },
            [this, i] { _remove(i); }, [this, i] { _makeMain(i); });
        _slots << slot;
        row->addWidget(slot);
    }
    row->addStretch(1);
    column->addLayout(row);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    _addButton
        = new QPushButton(quv::QuvSymbols::icon(stripAddGlyph, quv::C::ink()), PictureTexts::add.of(texts));
    _addButton->setObjectName(QStringLiteral("pictures.add"));
    _addButton->setProperty("quvKind", QStringLiteral("tonal"));
    connect(_addButton, &QPushButton::clicked, this, &ItemPictureStrip::_add);
    actions->addWidget(_addButton);
    _count = new QLabel;
    _count->setObjectName(QStringLiteral("pictures.count"));
    actions->addWidget(_count);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addWidget(new HintText(&texts, UiTexts::picturesHint.of(texts)));
    // Comes last, as it needs the slots, the button and the count label.
    _render();
}

ItemPictureStrip::~ItemPictureStrip()
{
    // The viewer may sit in a navigator or under the window rather than under the strip, so it
    // would not go away with it.
    if (_viewer)
        _viewer->deleteLater();
}

int ItemPictureStrip::slotSize(int width)
{
    // n slots have n - 1 gaps between them. The division rounds down, so the row fits the width
    // unless the minimum size forces it wider.
    return std::clamp((width - (maxPictures - 1) * slotGap) / maxPictures, minSlot, maxSlot);
}

QStringList ItemPictureStrip::madeMain(const QStringList& pictures, int i)
{
    // The first picture is the main one. From a, b, c, index 2 gives c, a, b: the others keep
    // their order. Index 0 or one out of range changes nothing.
    if (i <= 0 || i >= pictures.size())
        return pictures;
    QStringList out { pictures[i] };
    for (int k = 0; k < pictures.size(); ++k) {
        if (k != i)
            out << pictures[k];
    }
    return out;
}

QStringList ItemPictureStrip::removed(const QStringList& pictures, int i)
{
    if (i < 0 || i >= pictures.size())
        return pictures;
    QStringList out = pictures;
    out.removeAt(i);
    return out;
}

PictureSlot* ItemPictureStrip::slotAt(int i) const
{
    return i >= 0 && i < _slots.size() ? _slots[i] : nullptr;
}

void ItemPictureStrip::setPictures(const QStringList& pictures)
{
    // Unlike _set() this does not call _onChanged, so an owner that sets the list hears no echo of
    // it.
    _pictures = pictures;
    _prune();
    _render();
}

void ItemPictureStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int size = slotSize(event->size().width());
    // Thumbnails are made for one slot size and have to be redone for another. The decoded bytes
    // stay cached, so a resize does not decode the texts again.
    if (size != _slotSize) {
        _slotSize = size;
        _thumbs.clear();
        _render();
    }
}

// The caches are keyed by the address of a text's characters, which copies of a QString share.
// Once a text is freed, another may take its address and would get the wrong picture, so entries
// must go as soon as their text leaves the list and before the next _render().
void ItemPictureStrip::_prune()
{
    QSet<const void*> kept;
    for (const QString& text : _pictures)
        kept.insert(text.constData());
    for (auto it = _cache.begin(); it != _cache.end();)
        it = kept.contains(it.key()) ? std::next(it) : _cache.erase(it);
    for (auto it = _thumbs.begin(); it != _thumbs.end();)
        it = kept.contains(it.key()) ? std::next(it) : _thumbs.erase(it);
}

std::optional<QByteArray> ItemPictureStrip::_decoded(const QString& text)
{
    const void* key = text.constData();
    if (auto it = _cache.constFind(key); it != _cache.constEnd())
        return it.value();
    ++_decodes;
    std::optional<QByteArray> bytes = ImageService::decode(text);
    // A failed decoding is stored too, so a broken text is not tried again at every redraw.
    _cache.insert(key, bytes);
    return bytes;
}

QImage ItemPictureStrip::_thumb(int i)
{
    if (i < 0 || i >= _pictures.size())
        return {};
    const void* key = _pictures[i].constData();
    if (auto it = _thumbs.constFind(key); it != _thumbs.constEnd())
        return it.value();
    const std::optional<QByteArray> bytes = _decoded(_pictures[i]);
    const QImage image = bytes ? stripImageOf(*bytes, thumbPixels(this, _slotSize, _slotSize)) : QImage();
    _thumbs.insert(key, image);
    return image;
}

void ItemPictureStrip::_render()
{
    const int count = int(_pictures.size());
    for (int i = 0; i < maxPictures; ++i) {
        PictureSlot* slot = _slots[i];
        slot->setFixedSize(_slotSize, _slotSize);
        // A fresh state for each slot, so nothing is left over from the last pass.
        PictureSlot::State state;
        state.filled = i < count;
        if (state.filled) {
            state.image = _thumb(i);
            state.makeMain = showsMakeMain(_slotSize);
        } else {
            // The spinner shows in the first free slot only: with 2 pictures that is index 2. The
            // other empty slots just ignore taps until the pick ends.
            state.spinning = _busy && i == count;
            state.deaf = _busy;
        }
        slot->setState(state);
    }
    _addButton->setEnabled(!_busy && count < maxPictures);
    _count->setText(QString::number(count) + QStringLiteral(" / ") + QString::number(maxPictures));
}

void ItemPictureStrip::_set(const QStringList& pictures)
{
    _pictures = pictures;
    _prune();
    _render();
    // The owner is told last, when list, caches and slots already agree.
    if (_onChanged)
        _onChanged(pictures);
}

void ItemPictureStrip::_makeMain(int i)
{
    // madeMain() would return the same list here, but _set() would still report it to the owner as
    // a change.
    if (i <= 0 || i >= _pictures.size())
        return;
    _set(madeMain(_pictures, i));
}

void ItemPictureStrip::_remove(int i)
{
    if (i < 0 || i >= _pictures.size())
        return;
    _set(removed(_pictures, i));
}

void ItemPictureStrip::_add()
{
    const int free = maxPictures - int(_pictures.size());
    if (free <= 0) {
        ContextX::snack(this, PictureTexts::allUsed.of(AppScope::of(this).l()));
        return;
    }
    if (_busy)
        return;
    // Taken before _render() switches the button off, since that can move the focus. The
    // remembered field goes first, because the tap may already have put the focus on the button.
    const QPointer<QWidget> hadFocus
        = _fieldFocus ? _fieldFocus : QPointer<QWidget>(QApplication::focusWidget());
    _busy = true;
    _render();
    // The first step of the flow holds a share of the dialog object, which keeps it alive while
    // the files are picked.
    std::shared_ptr<PictureFilesDialog> files
        = _files ? _files : std::make_shared<WidgetPictureFilesDialog>(ContextX::control(this));
    // Runs however the pick ends; otherwise _busy would stay set and block adding. The field may
    // have been deleted, disabled or hidden meanwhile, so it is checked first. `picked` is emitted
    // last, when everything is settled.
    const auto ended = [this, hadFocus] {
        _busy = false;
        _render();
        if (hadFocus && hadFocus->isEnabled() && hadFocus->isVisible())
            hadFocus->setFocus(Qt::OtherFocusReason);
        ++_picksDone;
        emit picked();
    };
    // A pick that failed, or ended without an answer, read no picture: the user is told so, and
    // that is all there is to do about its error.
    Flow(this, nullptr)
        .then([free, files] { return ImageService::pickMany(free, files); })
        .then([this](const PickResult& result) {
            const L& l = AppScope::of(this).l();
            // Appends to the list as it is now, so a picture removed during the pick stays
            // removed. An empty result is not reported as a change.
            if (!result.pictures.isEmpty())
                _set(_pictures + result.pictures);
            if (result.extra > 0)
                ContextX::snack(this, PictureTexts::notAdded.of(l, { QString::number(result.extra) }));
        })
        .finally([this, ended](FlowBase::Ending how) {
            if (how != FlowBase::Ending::done)
                ContextX::snack(this, PictureTexts::unreadable.of(AppScope::of(this).l()));
            ended();
        })
        .start();
}

void ItemPictureStrip::_view(int i)
{
    // One viewer at a time: a second tap does nothing while one is open.
    if (i < 0 || i >= _pictures.size() || _viewer)
        return;
    QPointer<ItemPictureStrip> self(this);
    // The viewer decodes through the strip's cache and sends its edits through _set(). Both
    // callbacks check that the strip still exists.
    auto* viewer = new PictureViewer(
        _pictures, i,
        [self](const QString& text) { return self ? self->_decoded(text) : std::optional<QByteArray>(); },
        [self](const QStringList& list) {
            if (self)
                self->_set(list);
        },
        this);
    _viewer = viewer;
    if (Navigator* nav = Navigator::of(this)) {
        // On a close request the viewer is popped only while it is on top; otherwise some other
        // page would be closed in its place.
        nav->push(viewer);
        // The viewer closes itself by leaving the navigator.
        connect(viewer, &PictureViewer::closeRequested, nav, [nav, viewer] {
            if (nav->top() == viewer)
                nav->pop();
        });
    } else {
        // Without a navigator it is a window of its own over the whole screen.
        viewer->setParent(window(), Qt::Window);
        // No navigator owns the viewer here, so closing the window has to delete it.
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        connect(viewer, &PictureViewer::closeRequested, viewer, &QWidget::close);
        viewer->showFullScreen();
    }
}

PictureViewer* ItemPictureStrip::viewer() const
{
    return _viewer;
}

} // namespace tavlo
