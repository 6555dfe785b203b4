/*
 * Shows a list of picture texts one page at a time and edits that list by dropping a picture or
 * moving one to the front. _at is the chosen page and _pos the place where the pager stands; the
 * two differ while a slide or swipe runs. _build() turns the list into page widgets,
 * _layoutPages() places them from _pos, and _render() sets the bar, arrows and dots from _at, so
 * both values must be right before _build() runs. Arrows, keys and the end of a swipe meet in
 * goTo().
 */
#include "tavlo/ui/pictures/picture_viewer.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/picture_texts.h"
#include "tavlo/ui/pictures/picture_zoom_view.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QBuffer>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t viewerStarGlyph = 0xE83A; // star_border
constexpr char32_t viewerDeleteGlyph = 0xE872; // delete
constexpr char32_t viewerLeftGlyph = 0xE5CB; // chevron_left
constexpr char32_t viewerRightGlyph = 0xE5CC; // chevron_right
// Both the diameter of a dot and the gap between two dots, so dots repeat every 16 px.
constexpr int viewerDot = 8;

// Missing bytes and bytes that cannot be read as an image both give a null image, which the page
// shows as a broken picture.
QImage viewerImageOf(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return {};
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores setData() while open.
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright and
    // with its turned width and height.
    reader.setAutoTransform(true);
    return reader.read();
}

// Made without a parent: the arrows get theirs when the bottom row's layout takes them, and the
// two action buttons are handed to the app bar.
QToolButton* viewerButton(char32_t glyph, const QString& tip, const QString& key)
{
    auto* button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(quv::QuvSymbols::icon(glyph, Qt::white));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 8px; }"));
    return button;
}

// The row of dots, the current one white.
class ViewerDots : public QWidget {
public:
    ViewerDots(const PictureViewer* viewer, QWidget* parent = nullptr)
        : QWidget(parent)
        , _viewer(viewer)
    {
        setObjectName(QStringLiteral("viewer.dots"));
    }
    QSize sizeHint() const override
    {
        const int n = int(_viewer->pictures().size());
        // Five pictures give 5 * 8 + 4 * 8 = 72 px. An empty list would give -8, hence the lower
        // bound of 0.
        return QSize(std::max(0, n * viewerDot + (n - 1) * viewerDot), viewerDot + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int n = int(_viewer->pictures().size());
        const int total = n * viewerDot + (n - 1) * viewerDot;
        const int x0 = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < n; ++i) {
            QColor c(Qt::white);
            if (i != _viewer->at())
                c.setAlphaF(0.4);
            p.setBrush(c);
            // Right to left, the first picture's dot is the rightmost one: with three pictures, i
            // = 0 goes to place 2.
            const int slot = rtl ? n - 1 - i : i;
            p.drawEllipse(QRect(x0 + slot * 2 * viewerDot, (height() - viewerDot) / 2, viewerDot, viewerDot));
        }
    }

private:
    const PictureViewer* _viewer;
};

} // namespace

// The start page is clamped into the list, so 9 with three pictures opens page 2. An empty list is
// handled apart because std::clamp needs its upper bound not to be below the lower one. _at reads
// _pics and _pos reads _at, so the members must stay declared in that order.
PictureViewer::PictureViewer(
    QStringList pictures, int initial, Decode decode, OnChanged onChanged, QWidget* parent)
    : QWidget(parent)
    , _pics(std::move(pictures))
    , _at(_pics.isEmpty() ? 0 : std::clamp(initial, 0, int(_pics.size()) - 1))
    , _pos(_at)
    , _decode(std::move(decode))
    , _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("pictureViewer"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    const L& texts = AppScope::of(this).l();
    // Set before the arrows are made and the pages are placed, since both read the direction.
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);

    _makeMainButton
        = viewerButton(viewerStarGlyph, PictureTexts::makeMain.of(texts), QStringLiteral("viewer.makeMain"));
    connect(_makeMainButton, &QToolButton::clicked, this, &PictureViewer::_makeMain);
    _removeButton
        = viewerButton(viewerDeleteGlyph, PictureTexts::remove.of(texts), QStringLiteral("viewer.remove"));
    connect(_removeButton, &QToolButton::clicked, this, &PictureViewer::_remove);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(QString(),
        quv::QuvAppBarOptions()
            .withActions({ _makeMainButton, _removeButton })
            .withBackgroundColor(Qt::black)
            .withForegroundColor(Qt::white));
    _bar->setObjectName(QStringLiteral("viewer.appBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &PictureViewer::closeRequested);
    column->addWidget(_bar);

    _pager = new QWidget;
    _pager->setObjectName(QStringLiteral("viewer.pager"));
    // Mouse events that a page ignores travel up to the pager, where eventFilter() turns them into
    // swipes.
    _pager->installEventFilter(this);
    column->addWidget(_pager, 1);

    _bottom = new QWidget;
    _bottom->setObjectName(QStringLiteral("viewer.bottom"));
    auto* bottomRow = new QHBoxLayout(_bottom);
    bottomRow->setContentsMargins(16, 8, 16, 16);
    bottomRow->addStretch(1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The arrows point the way the reading goes.
    _prev = viewerButton(rtl ? viewerRightGlyph : viewerLeftGlyph, PictureTexts::previous.of(texts),
        QStringLiteral("viewer.previous"));
    connect(_prev, &QToolButton::clicked, this, &PictureViewer::previous);
    _next = viewerButton(rtl ? viewerLeftGlyph : viewerRightGlyph, PictureTexts::next.of(texts),
        QStringLiteral("viewer.next"));
    connect(_next, &QToolButton::clicked, this, &PictureViewer::next);
    _dots = new ViewerDots(this);
    bottomRow->addWidget(_prev);
    bottomRow->addWidget(_dots);
    bottomRow->addWidget(_next);
    bottomRow->addStretch(1);
    column->addWidget(_bottom);

    _slide.setDuration(slideMs);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the slide moves _pos and the pages alone; goTo() has already set _at and the
    // bars for the target page.
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _pos = v.toDouble();
        _layoutPages();
    });
    setFocusPolicy(Qt::StrongFocus);
    _build();
}

QString PictureViewer::title() const
{
    const L& texts = AppScope::of(this).l();
    QString t = QString::number(_at + 1) + QStringLiteral(" / ") + QString::number(_pics.size());
    if (_at == 0)
        t += QStringLiteral(" · ") + PictureTexts::main.of(texts);
    return t;
}

// Decodes the whole list again and replaces each page, so zoom is lost. Without a decoder the
// pages get null images.
void PictureViewer::_build()
{
    qDeleteAll(_pages);
    _pages.clear();
    for (const QString& text : _pics) {
        auto* view = new PictureZoomView(viewerImageOf(_decode ? _decode(text) : std::nullopt), _pager);
        // A child added to a parent that is already visible stays hidden until it is shown, as
        // happens on a rebuild after a change.
        view->show();
        _pages << view;
    }
    _layoutPages();
    _render();
}

void PictureViewer::_layoutPages()
{
    const int w = _pager->width();
    const int h = _pager->height();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _pages.size(); ++i) {
        // With a width of 400 and _pos 0.25, page 0 lies at -100 and page 1 at 300; right to left
        // the signs turn, to 100 and -300.
        const double along = (i - _pos) * w;
        const int x = int(std::lround(rtl ? -along : along));
        _pages[i]->setGeometry(x, 0, w, h);
    }
}

void PictureViewer::_render()
{
    _bar->setTitle(title());
    _makeMainButton->setVisible(_at > 0);
    _bottom->setVisible(_pics.size() >= 2);
    _prev->setEnabled(_at > 0);
    _next->setEnabled(_at < _pics.size() - 1);
    // The width the dots ask for depends on the number of pictures, so the layout has to ask again
    // after a removal.
    _dots->updateGeometry();
    _dots->update();
}

void PictureViewer::goTo(int i, bool animate)
{
    if (_pics.isEmpty())
        return;
    // Stepping past either end lands on the end page, so next() and previous() need no check of
    // their own.
    i = std::clamp(i, 0, int(_pics.size()) - 1);
    // A page that is left goes back to the fitted size, so it is not found zoomed on return.
    if (i != _at && _at < _pages.size())
        _pages[_at]->resetZoom();
    _at = i;
    _slide.stop();
    if (animate && std::abs(_pos - i) > 1e-9) {
        // Starts from where the pager stands, not from the old page: a step to page 2 during a
        // slide at 0.4 runs from 0.4 to 2 without a jump. Both ends are doubles so that the
        // animation interpolates fractions.
        _slide.setStartValue(_pos);
        _slide.setEndValue(double(i));
        _slide.start();
    } else {
        _pos = i;
        _layoutPages();
    }
    _render();
}

void PictureViewer::_remove()
{
    if (_pics.isEmpty())
        return;
    QStringList copy = _pics;
    copy.removeAt(_at);
    // Called with the shortened list while the viewer still holds the old one. _pics, _at and the
    // pages follow after the call.
    if (_onChanged)
        _onChanged(copy);
    if (copy.isEmpty()) {
        _pics = copy;
        emit closeRequested();
        return;
    }
    _pics = copy;
    // The index stays, so the following picture takes the removed one's place. After removing the
    // last of three, _at goes from 2 to 1.
    if (_at > _pics.size() - 1)
        _at = int(_pics.size()) - 1;
    _slide.stop();
    _pos = _at;
    _build();
}

void PictureViewer::_makeMain()
{
    if (_at <= 0 || _at >= _pics.size())
        return;
    // The others keep their order: A B C D with _at 2 becomes C A B D. The viewer then jumps to
    // page 0 without a slide and so stays on the same picture.
    const QString picked = _pics.takeAt(_at);
    _pics.prepend(picked);
    _at = 0;
    _slide.stop();
    _pos = 0;
    _build();
    // Called after the rebuild, and with a copy of the list, so the callback's reference does not
    // point at _pics.
    if (_onChanged)
        _onChanged(QStringList(_pics));
}

void PictureViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layoutPages();
}

void PictureViewer::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The keys follow the screen: right to left, the next page lies on the left.
    if (event->key() == Qt::Key_Left)
        return rtl ? next() : previous();
    if (event->key() == Qt::Key_Right)
        return rtl ? previous() : next();
    if (event->key() == Qt::Key_Escape)
        return emit closeRequested();
    QWidget::keyPressEvent(event);
}

bool PictureViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _pager) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        switch (event->type()) {
        // The pager can change height while the viewer does not, as when the bottom bar hides
        // because one picture is left.
        case QEvent::Resize:
            _layoutPages();
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A zoomed page accepts the left press for panning, so a swipe starts on a page at its
            // fitted size. Stopping the slide first keeps it from moving _pos under the finger.
            if (mouse->button() == Qt::LeftButton) {
                _slide.stop();
                _dragFrom = mouse->position();
                _dragPos = _pos;
            }
            return true;
        }
        case QEvent::MouseMove:
            if (_dragFrom && _pager->width() > 0) {
                const double dx = static_cast<QMouseEvent*>(event)->position().x() - _dragFrom->x();
                // Measured from the start of the drag, not from the last event, so rounding does
                // not add up. In a pager 1000 px wide, 250 px to the left is 0.25 page forward, or
                // back when right to left.
                const double pages = (rtl ? dx : -dx) / _pager->width();
                _pos = std::clamp(_dragPos + pages, 0.0, double(std::max<qsizetype>(0, _pics.size() - 1)));
                _layoutPages();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (_dragFrom) {
                _dragFrom.reset();
                // A swipe of a fifth of the page turns it.
                const double moved = _pos - _at;
                int target = _at;
                if (moved > 0.2)
                    target = _at + 1;
                else if (moved < -0.2)
                    target = _at - 1;
                // One swipe turns one page at most, however far it went. A shorter one gets target
                // _at and slides back to it.
                goTo(target, true);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavlo
