/*
 * Lays out and paints the customer's screen from a style, a cart and an optional live weighing.
 * New inputs, a new overlay or a new scale lead to one rebuild, which derives the language,
 * direction, scale, mode, title and totals, stores them in the view and then refits the parts. The
 * parts keep no copy of that state: they read it back from the view when they paint, so it has to
 * be set before they are measured or repainted. The clock runs apart from this, on a timer that
 * starts when the view is first shown and repaints only the clock.
 */
#include "tavlo/ui/custdisplay/cust_display_view.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/cust_display_texts.h"
#include "tavlo/l10n/weight_texts.h"
#include "tavlo/ui/custdisplay/cust_display_idle.h"
#include "tavlo/ui/custdisplay/cust_display_lines.h"
#include "tavlo/ui/custdisplay/cust_display_look.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t scaleGlyph = 0xEB5F;
constexpr int heavy = 800;

bool hasText(const QString& text)
{
    // Trimming serves the test alone; the callers return the text as it was entered.
    return !text.trimmed().isEmpty();
}

int px(double size)
{
    // Rounded up, so that a measured text is not cut by a fraction of a pixel: 33.2 becomes 34.
    return int(std::ceil(size));
}

// The line height of the kit's family at `size` pixels.
double lineOf(double size, int weight)
{
    return QFontMetricsF(CustDisplayLook::font(size, weight)).height();
}

// `text` on one line in `box`, cut with an ellipsis when it does not fit.
void paintLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
    Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    QTextOption option(alignment | Qt::AlignVCenter);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    painter.setFont(font);
    painter.drawText(box, shown, option);
}

// What the overlay asks for, within its own bounds.
QSize overlaySize(const QWidget& overlay)
{
    // For a widget of fixed size the minimum and maximum are equal, so the result is that size
    // whatever the hint says.
    return overlay.sizeHint().expandedTo(overlay.minimumSize()).boundedTo(overlay.maximumSize());
}

Qt::Alignment startOf(bool rtl)
{
    return rtl ? Qt::AlignRight : Qt::AlignLeft;
}

// A part of the screen that paints all of itself from the view's state.
class CustDisplayPart : public QWidget {
public:
    CustDisplayPart(CustomerDisplayView* view, QWidget* parent, const QString& name)
        : QWidget(parent)
        , _view(view)
    {
        setObjectName(name);
        // Qt does not clear the background first, so a part's paintEvent has to fill its whole
        // rectangle or old pixels stay visible.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Read at paint time, so after a change of the view's state a part of unchanged size needs
    // only update().
    CustomerDisplayView* _view;
};

} // namespace

// The dark bar: the title at the start; the clock, a widget of its own, at the end.
class CustomerDisplayView::TitleBar : public CustDisplayPart {
public:
    explicit TitleBar(CustomerDisplayView* view)
        : CustDisplayPart(view, view, QStringLiteral("custDisplay.title"))
    {
        _row = new QHBoxLayout(this);
        _row->setSpacing(0);
        // The stretch must stay item 0 of the row: titleBox() takes its geometry as the title's
        // room. The clock is added after it.
        _row->addStretch(1);
    }

    QHBoxLayout* row() const { return _row; }
    // The title's room: what the clock and the overlay's place leave of the bar.
    QRect titleBox() const
    {
        // The layout mirrors its items when reading right to left, so the stretch's own left edge
        // is right in both directions. The height is the bar's, not the stretch's.
        return QRect(_row->itemAt(0)->geometry().left(), 0, _row->itemAt(0)->geometry().width(), height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CustDisplayLook& look = CustDisplayLook::light();
        QPainter painter(this);
        painter.fillRect(rect(), look.bar);
        painter.setPen(look.onBar);
        const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
        paintLine(painter, titleBox(), _view->title(), CustDisplayLook::font(24 * _view->scale(), heavy),
            rtl ? Qt::RightToLeft : Qt::LeftToRight, startOf(rtl));
    }

private:
    QHBoxLayout* _row;
};

// The time, opaque on the bar's colour and of a fixed width: its tick repaints it alone.
class CustomerDisplayView::Clock : public CustDisplayPart {
public:
    explicit Clock(CustomerDisplayView* view, QWidget* parent)
        : CustDisplayPart(view, parent, QStringLiteral("custDisplay.clock"))
    {
    }

    // Depends on the scale, so each rebuild calls it. The width is measured on a sample time and
    // not on the current one, so a tick never moves the title's room.
    void fit()
    {
        const QFontMetricsF metrics(CustDisplayLook::font(18 * _view->scale(), 600));
        setFixedSize(px(metrics.horizontalAdvance(QStringLiteral("00:00")) + 16 * _view->scale()),
            px(metrics.height() + 4 * _view->scale()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CustDisplayLook& look = CustDisplayLook::light();
        QPainter painter(this);
        painter.fillRect(rect(), look.bar);
        painter.setPen(look.onBar);
        paintLine(painter, rect(), _view->clockText(), CustDisplayLook::font(18 * _view->scale(), 600),
            Qt::LeftToRight, Qt::AlignHCenter);
    }
};

// The live weighing line: the scale icon, the item and "moving" while the reading moves; under
// them the weight, the price and the total, left to right.
class CustomerDisplayView::Banner : public CustDisplayPart {
public:
    explicit Banner(CustomerDisplayView* view, QWidget* parent)
        : CustDisplayPart(view, parent, QStringLiteral("custDisplay.live"))
    {
    }

    void fit()
    {
        const double s = _view->scale();
        // Adds up the same pieces that paintEvent stacks: padding, first row, a gap of 6, the
        // large line, padding. A change to one needs the same change in the other.
        setFixedHeight(px(2 * pad() + firstRow() + 6 * s + lineOf(44 * s, 900)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const std::optional<LiveWeigh>& live = _view->shownLive();
        if (!live)
            return;
        const CustDisplayLook& look = CustDisplayLook::light();
        const double s = _view->scale();
        const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        QPainter painter(this);
        painter.fillRect(rect(), live->stable ? look.liveStable : look.liveMoving);

        const double p = pad();
        const double row = firstRow();
        // The first row's unused part. The icon takes its piece from the start edge and the moving
        // word from the end edge, and the name gets what is left. At scale 1 and 1366 wide it runs
        // from 14 to 1352; reading left to right, the icon ends at 42 and the name starts at 54.
        QRectF free(p, p, width() - 2 * p, row);
        const double icon = 28 * s;
        const QRectF iconBox(
            rtl ? free.right() - icon : free.left(), free.top() + (row - icon) / 2, icon, icon);
        quv::QuvSymbols::paint(painter, iconBox, scaleGlyph, look.ink);
        const double gap = 12 * s;
        if (rtl)
            free.setRight(iconBox.left() - gap);
        else
            free.setLeft(iconBox.right() + gap);
        if (!live->stable) {
            const QFont small = CustDisplayLook::font(16 * s, 700);
            const QString word = WeightTexts::moving.of(_view->l());
            // The extra 4 is slack: paintLine elides to the box's width, and a box of exactly the
            // measured width could cost the word its last letters.
            const double w = QFontMetricsF(small).horizontalAdvance(word) + 4 * s;
            const QRectF wordBox(rtl ? free.left() : free.right() - w, free.top(), w, row);
            painter.setPen(look.amber);
            paintLine(painter, wordBox, word, small, direction, Qt::AlignHCenter);
            if (rtl)
                free.setLeft(wordBox.right() + gap);
            else
                free.setRight(wordBox.left() - gap);
        }
        painter.setPen(look.ink);
        paintLine(painter, free, live->name, CustDisplayLook::font(26 * s, 700), direction, startOf(rtl));

        const QRectF second(p, p + row + 6 * s, width() - 2 * p, lineOf(44 * s, 900));
        // Each part in an isolate of its own: an Arabic unit would otherwise pull the figures after
        // it into its right-to-left run.
        const auto iso = [](const QString& part) { return QChar(0x2068) + part + QChar(0x2069); };
        const QString shown = iso(live->weight) + u' ' + iso(live->unit) + QStringLiteral("  ×  ")
            + iso(live->price) + QStringLiteral("  =  ") + iso(live->total);
        // The calculation runs left to right in both languages; only the edge it is aligned to
        // follows the direction.
        paintLine(painter, second, shown, CustDisplayLook::font(44 * s, 900), Qt::LeftToRight, startOf(rtl));
    }

private:
    double pad() const { return 14 * _view->scale(); }
    double firstRow() const
    {
        const double s = _view->scale();
        return std::max(28 * s, lineOf(26 * s, 700));
    }
};

// The totals: boxes in a row from the start edge, wrapping onto further rows when short of room.
class CustomerDisplayView::TotalsStrip : public CustDisplayPart {
public:
    explicit TotalsStrip(CustomerDisplayView* view)
        : CustDisplayPart(view, view, QStringLiteral("custDisplay.totals"))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The height follows from how the boxes wrap, so the layout has to ask heightForWidth()
        // for the width it intends to give.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void refit()
    {
        // New totals or a new scale can change the number of rows, so the layout must ask for the
        // height again; a repaint alone would keep the old one.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Runs the same placement as paintEvent, so the height given and the rows drawn agree.
        // Without totals the strip is just one margin high.
        const std::vector<QRectF> boxes = place(width);
        double bottom = 0;
        for (const QRectF& b : boxes)
            bottom = std::max(bottom, b.bottom());
        return px(bottom + margin());
    }
    QSize sizeHint() const override { return QSize(width(), heightForWidth(std::max(width(), 1))); }
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(std::max(width(), 1))); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CustDisplayLook& look = CustDisplayLook::light();
        const double s = _view->scale();
        const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), look.page);
        painter.fillRect(QRectF(0, 0, width(), 1), look.rule);
        // place() yields one box for each total in the same order, which is why both lists can
        // share the index below.
        const std::vector<QRectF> boxes = place(width());
        const std::vector<CustDisplayTotal>& totals = _view->totals();
        const QFont labelFont = CustDisplayLook::font(13 * s, 600);
        const double inner = 12 * s;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const CustDisplayTotal& total = totals[i];
            const QRectF& box = boxes[i];
            QPainterPath shape;
            // The pen is 1 wide and centred on the path, so half a pixel of inset keeps the
            // outline within the box.
            shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10 * s, 10 * s);
            painter.fillPath(shape, look.box);
            painter.setPen(QPen(look.boxLine, 1));
            painter.drawPath(shape);
            // The 6 above and 6 below are the 12 that place() counts in the box height.
            const QRectF text = box.adjusted(inner, 6 * s, -inner, -6 * s);
            const double labelHeight = lineOf(13 * s, 600);
            painter.setPen(look.muted);
            paintLine(painter, QRectF(text.left(), text.top(), text.width(), labelHeight), total.label,
                labelFont, direction, startOf(rtl));
            painter.setPen(total.net ? look.accent : look.ink);
            // These sizes and the weight must match those in place(), which measured the value
            // with them to find the box's width.
            const double size = (total.net ? 28 : 24) * s;
            paintLine(painter,
                QRectF(text.left(), text.top() + labelHeight, text.width(), text.height() - labelHeight),
                total.value, CustDisplayLook::font(size, heavy), Qt::LeftToRight, startOf(rtl));
        }
    }

private:
    double margin() const { return 10 * _view->scale(); }

    // Each box's place in a strip `width` wide.
    std::vector<QRectF> place(int width) const
    {
        const double s = _view->scale();
        const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
        const double m = margin();
        const double gap = 10 * s;
        const double inner = 12 * s;
        // Counted with the net's larger figure for all boxes, so that every row has the same
        // height and boxes line up.
        const double boxHeight = 12 * s + lineOf(13 * s, 600) + lineOf(28 * s, heavy);
        const QFont labelFont = CustDisplayLook::font(13 * s, 600);
        std::vector<QRectF> out;
        double x = m;
        double y = m;
        // Held at 1 or more, so that a strip narrower than its margins still gives boxes of
        // positive width.
        const double room = std::max(1.0, width - 2 * m);
        for (const CustDisplayTotal& total : _view->totals()) {
            const QFont valueFont = CustDisplayLook::font((total.net ? 28 : 24) * s, heavy);
            const double content = std::max(QFontMetricsF(labelFont).horizontalAdvance(total.label),
                QFontMetricsF(valueFont).horizontalAdvance(total.value));
            // Label or value, whichever is wider, plus the padding and 2 of slack. At scale 1 a
            // content of 80 gives 106, raised to 120, and one of 150 gives 176. A box is never
            // wider than the room; its text is then elided.
            const double w = std::min(room, std::max(120 * s, std::ceil(content + 2 * inner + 2)));
            // Wraps only when the row already holds a box, so one as wide as the room does not
            // leave an empty row. At scale 1 and 400 wide, two boxes of 176 start at 10 and 196; a
            // third would start at 382 and pass the limit of 390, so it goes to the next row.
            if (x > m && x + w > m + room) {
                x = m;
                y += boxHeight + gap;
            }
            // The placement counts from the start edge and is mirrored here: in 400, a box of 176
            // at 10 lands at 214 when reading right to left.
            const double left = rtl ? width - x - w : x;
            out.emplace_back(left, y, w, boxHeight);
            x += w + gap;
        }
        return out;
    }
};

CustomerDisplayView::CustomerDisplayView(QWidget* parent)
    : QWidget(parent)
    , _l(lookupL(QLocale(QStringLiteral("ar"))))
    , _now([] { return QTime::currentTime(); })
{
    setObjectName(QStringLiteral("custDisplayView"));
    QPalette ground = palette();
    ground.setColor(QPalette::Window, CustDisplayLook::light().page);
    setPalette(ground);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _titleBar = new TitleBar(this);
    _clock = new Clock(this, _titleBar);
    _titleBar->row()->addWidget(_clock, 0, Qt::AlignVCenter);
    column->addWidget(_titleBar);

    _body = new QStackedWidget(this);
    _cartBody = new QWidget(_body);
    auto* cartColumn = new QVBoxLayout(_cartBody);
    cartColumn->setContentsMargins(0, 0, 0, 0);
    cartColumn->setSpacing(0);
    _banner = new Banner(this, _cartBody);
    cartColumn->addWidget(_banner);
    _lines = new CustDisplayLinesTable(_cartBody);
    // The table takes the height that the banner leaves, also when the banner is hidden.
    cartColumn->addWidget(_lines, 1);
    _body->addWidget(_cartBody);
    _idle = new CustDisplayIdleView(_body);
    _body->addWidget(_idle);
    column->addWidget(_body, 1);

    _totalsStrip = new TotalsStrip(this);
    column->addWidget(_totalsStrip);

    _picture = new CustDisplayIdlePicture(this);
    // A picture that becomes ready after the rebuild that asked for it reaches the idle view this
    // way. In any other state the idle view gets a null image.
    connect(_picture, &CustDisplayIdlePicture::changed, this, [this] {
        _idle->setPicture(
            _picture->state() == CustDisplayIdlePicture::State::ready ? _picture->image() : QImage());
    });
    // Comes last, since a rebuild touches every part created above.
    _rebuild();
}

CustomerDisplayView::~CustomerDisplayView()
{
    // The timer's callback uses this view, so a pending one is withdrawn. A view that was never
    // shown has started none.
    if (_clockStarted)
        ShellTimers::current().cancel(_clockTimer);
}

QWidget* CustomerDisplayView::titleBar() const
{
    // Defined here and not in the header, because only here is the nested class complete and its
    // conversion to QWidget known.
    return _titleBar;
}

QWidget* CustomerDisplayView::clock() const
{
    return _clock;
}

QWidget* CustomerDisplayView::banner() const
{
    return _banner;
}

QWidget* CustomerDisplayView::totalsStrip() const
{
    return _totalsStrip;
}

double CustomerDisplayView::scaleFor(int width)
{
    // 1366 gives 1 and 1920 about 1.41, while 683 would give 0.5 and is held at 0.55.
    return std::clamp(width / 1366.0, 0.55, 1.6);
}

std::vector<int> CustomerDisplayView::visibleColumns(int lines)
{
    std::vector<int> out;
    // A mask of 5 has bits 0 and 2 set and gives columns 0 and 2. Bits past the last column are
    // ignored.
    for (int c = 0; c < CartLineSnap::columns; ++c)
        if (lines & (1 << c))
            out.push_back(c);
    return out;
}

QString CustomerDisplayView::titleOf(const CustDispStyle& style, const L& l)
{
    if (hasText(style.shopName))
        return style.shopName;
    return welcomeOf(style, l);
}

QString CustomerDisplayView::welcomeOf(const CustDispStyle& style, const L& l)
{
    return hasText(style.welcome) ? style.welcome : CustDisplayTexts::welcome.of(l);
}

std::vector<CustDisplayTotal> CustomerDisplayView::totalsOf(
    const CartSnapshot& cart, const CustDispStyle& style, const L& l)
{
    namespace T = CustDisplayTexts;
    // Subtotal, discount, tax and net depend on the style's bits 1, 2, 4 and 8; delivery, paid and
    // change appear when the cart has a text for them. A mask of 9 with none of those three gives
    // subtotal, net and the line count.
    std::vector<CustDisplayTotal> out;
    if (style.totals & 1)
        out.push_back({ T::subtotal.of(l), cart.sub });
    if (style.totals & 2)
        out.push_back({ T::discount.of(l), cart.dis });
    if (style.totals & 4)
        out.push_back({ T::tax.of(l), cart.tax });
    if (!cart.delivery.isEmpty())
        out.push_back({ T::deliveryFee.of(l), cart.delivery });
    if (!cart.paid.isEmpty())
        out.push_back({ T::paid.of(l), cart.paid });
    if (!cart.change.isEmpty())
        out.push_back({ T::change.of(l), cart.change });
    if (style.totals & 8) {
        // The cart's own currency goes before the style's. With neither, the label stays without a
        // trailing space.
        const QString currency = cart.currency.isEmpty() ? style.currency : cart.currency;
        out.push_back({ T::net.of(l) + (currency.isEmpty() ? QString() : u' ' + currency), cart.net, true });
    }
    out.push_back({ T::rows.of(l), QString::number(cart.lines.size()) });
    return out;
}

QString CustomerDisplayView::liveLineOf(const LiveWeigh& live)
{
    // Plain text without the direction isolates that the banner adds when it paints the same
    // sequence.
    return live.weight + u' ' + live.unit + QStringLiteral("  ×  ") + live.price + QStringLiteral("  =  ")
        + live.total;
}

QString CustomerDisplayView::clockTextOf(const QTime& time)
{
    // Both numbers are padded to two digits, so five past nine reads 09:05.
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

void CustomerDisplayView::setInputs(
    const CustDispStyle& style, const CartSnapshot& cart, const std::optional<LiveWeigh>& live)
{
    // All three are stored before the one rebuild, so no part is refitted to a mix of old and new
    // inputs.
    _style = style;
    _cart = cart;
    _live = live;
    _rebuild();
}

void CustomerDisplayView::setOverlay(QWidget* overlay)
{
    // Setting the same overlay again must stop here, or the code below would delete the widget it
    // is about to show.
    if (_overlay == overlay)
        return;
    // Deletion waits for the event loop, so an overlay can be replaced from within its own signal
    // handler.
    if (_overlay)
        _overlay->deleteLater();
    _overlay = overlay;
    if (overlay) {
        // Qt hides a widget when its parent is set, hence the show() that follows.
        overlay->setParent(this);
        overlay->show();
    }
    _rebuild();
}

void CustomerDisplayView::setTimeSource(std::function<QTime()> now)
{
    // Before the first show there is no tick to refresh; the one that showEvent starts will use
    // the new source.
    _now = std::move(now);
    if (_clockStarted)
        _tick();
}

void CustomerDisplayView::_rebuild()
{
    ++_rebuilds;
    const bool english = _style.locale == QStringLiteral("en");
    // Replaced only when the language changes. The old texts are destroyed then, so a reference
    // from l() must not be kept across a rebuild.
    if (_l->isEnglish() != english)
        _l = lookupL(QLocale(english ? QStringLiteral("en") : QStringLiteral("ar")));
    const bool rtl = _style.locale == QStringLiteral("ar");
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    _scale = scaleFor(width());
    const double s = _scale;

    // A live line hidden by the style counts as none below too, so it does not bring up the sale
    // screen. A shown one does so even with an empty cart.
    _shownLive = _style.liveWeight ? _live : std::nullopt;
    _cartMode = !_cart.isEmpty() || _shownLive.has_value();
    _title = titleOf(_style, *_l);

    const int pad = px(16 * s);
    const int barHeight = px(lineOf(24 * s, heavy) + 2 * 10 * s);
    _titleBar->setFixedHeight(barHeight);
    if (barHeight != _barHeight) {
        // Stored before the signal, so a slot that calls barHeight() gets the new value. The
        // signal in turn comes before the overlay is measured, so the room kept for it fits its
        // new size.
        _barHeight = barHeight;
        // The overlay may fit itself to the bar before it is placed.
        emit barHeightChanged(barHeight);
    }
    // The overlay's corner is kept free, so it never covers the clock.
    const int overlayRoom = _overlay ? overlaySize(*_overlay).width() + px(8 * s) : 0;
    // Layout margins are not mirrored: the end is the left when reading right to left.
    if (rtl)
        _titleBar->row()->setContentsMargins(pad + overlayRoom, 0, pad, 0);
    else
        _titleBar->row()->setContentsMargins(pad, 0, pad + overlayRoom, 0);
    _clock->fit();
    _titleBar->update();

    const std::vector<int> visible = visibleColumns(_style.lines);
    QStringList titles;
    for (int c : visible)
        titles.append(CustDisplayTexts::colName(*_l, c));
    // The table is filled in both modes, so it keeps in step with the cart while the idle screen
    // covers it.
    _lines->setColumns(visible, titles, rtl, s);
    _lines->setLines(_cart.lines);

    if (_cartMode) {
        _banner->setVisible(_shownLive.has_value());
        _banner->fit();
        _banner->update();
        // The totals are stored before refit(), whose height is worked out from them and from the
        // scale.
        _totals = totalsOf(_cart, _style, *_l);
        _body->setCurrentWidget(_cartBody);
        _totalsStrip->show();
        _totalsStrip->refit();
    } else {
        _totals.clear();
        // Hidden, the strip gives its height to the body, so the idle screen reaches the bottom
        // edge.
        _totalsStrip->hide();
        _body->setCurrentWidget(_idle);
        // Asked for only here: an image path that changes during a sale is taken up by the next
        // rebuild in idle mode.
        _picture->want(_style.imagePath);
        _idle->setWelcome(welcomeOf(_style, *_l), s, rtl ? Qt::RightToLeft : Qt::LeftToRight);
        _idle->setPicture(
            _picture->state() == CustDisplayIdlePicture::State::ready ? _picture->image() : QImage());
    }
    // Placed last, because it needs the scale, direction and bar height found above.
    _placeOverlay();
}

void CustomerDisplayView::_placeOverlay()
{
    if (!_overlay)
        return;
    // Measured as in the rebuild, so the place matches the room kept. At scale 1 a button of 48
    // covers 8 to 56 from the end edge, while the bar's content stops at 72.
    const QSize size = overlaySize(*_overlay);
    const int margin = px(8 * _scale);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Centred in the bar: 4 for a button of 48 in a bar of 56. An overlay taller than the bar
    // starts at the top edge and hangs below it.
    const int top = std::max(0, (_barHeight - size.height()) / 2);
    _overlay->setGeometry(rtl ? margin : width() - margin - size.width(), top, size.width(), size.height());
    _overlay->raise();
}

void CustomerDisplayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Within the same scale only the overlay has to move, as the layouts handle the rest. That is
    // so for all widths up to 751 and from 2186 on, where the scale is held at its limits.
    if (scaleFor(width()) != _scale)
        _rebuild();
    else
        _placeOverlay();
}

void CustomerDisplayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The clock starts once and goes on while the view is hidden, so showing it again must not
    // start it anew.
    if (_clockStarted)
        return;
    _clockStarted = true;
    _tick();
}

void CustomerDisplayView::_tick()
{
    const QString text = clockTextOf(_now());
    // Checked every 15 seconds but repainted only when the text differs, so a new minute shows up
    // to about 15 seconds late.
    if (text != _clockText) {
        _clockText = text;
        _clock->update();
    }
    // Keeps a single timer pending: setTimeSource() also comes here while one is waiting, and
    // without the cancel each such call would add another chain of ticks.
    ShellTimers::current().cancel(_clockTimer);
    _clockTimer = ShellTimers::current().start(clockMs, this, [this] { _tick(); });
}

} // namespace tavlo
