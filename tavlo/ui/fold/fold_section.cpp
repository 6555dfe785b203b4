/*
 * Builds a section as a header over a clipped body and runs it from one open state. The
 * constructor lays it out closed; the first polish calls decide(), which settles the state and
 * starts following the page's controller. Taps, fold-alls and count changes then end in _render(),
 * which restyles the header and, when the drawn state flips, moves the maximum height of the body
 * clip. A body from the builder is made on opening and deleted once closing is over.
 */
#include "tavlo/ui/fold/fold_section.h"

#include "quv_ui/src/card_tile.h"
#include "quv_ui/src/colour_ops.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/shadow_effect.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/rounded_fill.h"
#include "tavlo/ui/controls/shown_part.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_scope.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <array>
#include <optional>
#include <utility>

namespace tavlo {

namespace {

constexpr char32_t foldChevronOpen = 0xE5CE;
constexpr char32_t foldChevronClosed = 0xE5CF;
constexpr double foldCardRadius = 14;

int& foldAnimationMs()
{
    static int ms = 160;
    return ms;
}

// The header: taps over its whole width, with an ink highlight under the pointer.
class FoldSectionHeader : public QAbstractButton {
public:
    explicit FoldSectionHeader(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("foldHeader"));
        // Makes Qt repaint the header as the pointer enters and leaves; paintEvent() reads
        // underMouse() and would otherwise show a stale highlight.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!isEnabled() || !(isDown() || underMouse()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, quv::withOpacity(quv::C::ink(), isDown() ? 0.10 : 0.04));
    }
};

// The card under a section in card style: curved corners, a thin outline and a soft shadow.
class FoldSectionCard : public QWidget {
public:
    FoldSectionCard(bool card, QWidget* parent)
        : QWidget(parent)
        , _card(card)
    {
        if (_card) {
            // fromRgba() takes the alpha from the top byte, here 0x1A, or 26 of 255 (about 10%). A
            // plain section gets no effect, since Qt draws a widget with all its children through
            // one.
            setGraphicsEffect(new quv::BoxShadowEffect(
                { { QColor::fromRgba(0x1A10201C), QPointF(0, 2), 8, 0 } }, foldCardRadius, this));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!_card)
            return;
        QPainter painter(this);
        _tile.paint(painter, rect(), quv::tavloTheme().components.card.colour, quv::C::line());
    }

private:
    bool _card;
    // A list of cards that moves repaints every card on each frame: each from the kept tile.
    quv::QuvCardTile _tile { foldCardRadius };
};

// The body's clip: it shows the top of the body, as high as the fold lets it be, while the
// body under it keeps the height of its content. A fold's frames then change the clip alone;
// the body, however many wrapped texts it holds, is not laid out again on each of them.
class FoldBodyClip : public QWidget {
public:
    explicit FoldBodyClip(QWidget* parent)
        : QWidget(parent)
        , _content(new QWidget(this))
    {
    }

    QWidget* content() const { return _content; }

    bool hasHeightForWidth() const override
    {
        return _content->layout() && _content->layout()->hasHeightForWidth();
    }
    // Layouts ask at more than one width in a pass (the column's own and its least width), so a
    // single remembered answer would measure the whole content again on every frame.
    int heightForWidth(int width) const override
    {
        for (const auto& [at, height] : _hfw) {
            if (at == width)
                return height;
        }
        const int height
            = hasHeightForWidth() ? _content->layout()->totalHeightForWidth(width) : sizeHint().height();
        // The four slots are used in turn: widths 300 and 120 asked by turns both stay cached, and
        // a fifth distinct width overwrites the oldest entry.
        _hfw[_hfwNext] = { width, height };
        _hfwNext = (_hfwNext + 1) % int(_hfw.size());
        return height;
    }
    QSize sizeHint() const override
    {
        if (!_hint)
            _hint = _content->sizeHint();
        return *_hint;
    }
    QSize minimumSizeHint() const override
    {
        // Layouts cap this minimum with the maximum height, so the clip can still shrink to 0
        // during a fold.
        if (!_least)
            _least = _content->minimumSizeHint();
        return *_least;
    }
    // The content's height at the clip's width, measured anew.
    int contentHeight()
    {
        // The order matters: the cache is dropped first, then activate() applies pending layout
        // changes, and only then is the height read. A clip with no width yet falls back on the
        // size hint.
        _forget();
        if (QLayout* column = _content->layout())
            column->activate();
        return width() > 0 ? heightForWidth(width()) : sizeHint().height();
    }

protected:
    bool event(QEvent* event) override
    {
        // The content's layout changed: its new height shows and the fold's layout hears of it.
        if (event->type() == QEvent::LayoutRequest) {
            // The clip has no layout of its own, so Qt posts the content's request to the clip
            // itself. The cached sizes must go before _place() reads them, and updateGeometry()
            // passes the change on to the column.
            _forget();
            _place();
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A fold frame changes only the clip's height, so the width is found in the cache, the
        // wanted geometry stays the same and the content is not laid out again.
        _place();
    }
    void showEvent(QShowEvent* event) override
    {
        // What changed while closed was not heard.
        _forget();
        _place();
        QWidget::showEvent(event);
    }

private:
    void _forget()
    {
        // A width of -1 marks an empty slot, as no real width is negative.
        _hfw.fill({ -1, 0 });
        _hint.reset();
        _least.reset();
    }
    void _place()
    {
        // The clip's own height plays no part: a clip of 300 by 40 over content 220 high still
        // gives the content 300 by 220, of which the top 40 show.
        const QRect wanted(0, 0, width(), std::max(heightForWidth(width()), minimumSizeHint().height()));
        if (_content->geometry() != wanted)
            _content->setGeometry(wanted);
    }

    QWidget* _content;
    mutable std::array<std::pair<int, int>, 4> _hfw { { { -1, 0 }, { -1, 0 }, { -1, 0 }, { -1, 0 } } };
    mutable int _hfwNext = 0;
    mutable std::optional<QSize> _hint;
    mutable std::optional<QSize> _least;
};

} // namespace

int FoldSection::animationMs()
{
    return foldAnimationMs();
}

void FoldSection::setAnimationMs(int ms)
{
    // A negative value becomes 0, which switches the animation off.
    foldAnimationMs() = std::max(0, ms);
}

FoldSection::FoldSection(FoldSectionSpec spec, QWidget* parent)
    : QWidget(parent)
    , _spec(std::move(spec))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(_spec.margin);
    outer->setSpacing(0);
    auto* frame = new FoldSectionCard(_spec.card, this);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new FoldSectionHeader(frame);
    auto* row = new QHBoxLayout(_header);
    const int side = _spec.card ? 12 : 4;
    const int high = _spec.dense ? 6 : 12;
    row->setContentsMargins(side, high, side, high);
    row->setSpacing(0);
    _chevron = new quv::QuvGlyph(foldChevronClosed, ThemeText::primary(), 22);
    _chevron->setObjectName(QStringLiteral("foldChevron"));
    row->addWidget(_chevron, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    _title = new OneLineLabel(_spec.title);
    _title->setObjectName(QStringLiteral("foldTitle"));
    texts->addWidget(_title);
    _subtitle = new OneLineLabel;
    _subtitle->setObjectName(QStringLiteral("foldSubtitle"));
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    // Made also without an icon, hidden then: a section's icon can come later.
    _iconGap = new QWidget;
    _iconGap->setFixedWidth(8);
    row->addWidget(_iconGap);
    _icon = new quv::QuvGlyph(_spec.icon, ThemeText::outline(), 18);
    _icon->setObjectName(QStringLiteral("foldIcon"));
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    _trailing = new QLabel;
    _trailing->setObjectName(QStringLiteral("foldTrailing"));
    quv::QuvTextStyle trailingStyle = ThemeText::titleSmall();
    trailingStyle.weight = 700;
    trailingStyle.applyTo(_trailing);
    row->addWidget(_trailing, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    _count = new PillLabel(ThemeText::secondaryContainer(), 9, QMargins(8, 2, 8, 2));
    _count->setObjectName(QStringLiteral("foldCount"));
    _count->setAlignment(Qt::AlignCenter);
    ThemeText::labelSmall().applyTo(_count);
    row->addWidget(_count, 0, Qt::AlignVCenter);
    column->addWidget(_header);
    connect(_header, &QAbstractButton::clicked, this, &FoldSection::toggle);

    auto* clip = new FoldBodyClip(frame);
    _body = clip;
    _body->setObjectName(QStringLiteral("foldBody"));
    // The column sits on the clip's content and not on the clip, so the body widgets keep their
    // full height while the clip shrinks over them.
    _bodyColumn = new QVBoxLayout(clip->content());
    _bodyColumn->setContentsMargins(_spec.card ? _spec.bodyPadding : QMargins());
    _bodyColumn->setSpacing(0);
    // Not hidden here: the body is shown or hidden once the section knows whether it starts open
    // (when it is first styled). Shown then, before the section has its size, it would be laid
    // out at a made-up size first; left to show with the section, it is laid out once, at its own.
    for (QWidget* child : std::as_const(_spec.children)) {
        if (child)
            _bodyColumn->addWidget(child);
    }
    // Keeps the body out of sight until decide() has run, since it is not hidden yet.
    _body->setMaximumHeight(0);
    column->addWidget(_body, 0, Qt::AlignTop);
    column->addStretch(0);

    _anim.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&_anim, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { _body->setMaximumHeight(v.toInt()); });
    connect(&_anim, &QVariantAnimation::finished, this, [this] {
        // _wasShownOpen holds the target of the run that ended. Once open, the cap is lifted so
        // that the body can grow with its content. A run cut short by stop() does not emit
        // finished, so a close that is reversed keeps its built widgets.
        if (_wasShownOpen) {
            _body->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            _body->hide();
            _dropBuilt();
        }
    });
    // Styles the header only: _open is unset, so the section counts as closed, which equals
    // _wasShownOpen, and the body part is skipped.
    _render(false);
}

FoldSection::~FoldSection()
{
    _anim.stop();
}

QString FoldSection::storedKey() const
{
    // Before the decision the scope is looked up through the parents; afterwards the controller
    // kept by decide() is used. Key "tax" under scope "home" gives "home.tax".
    FoldController* controller = _open ? _controller.data() : FoldScope::of(this);
    const QString scope = controller ? controller->scope() : QStringLiteral("misc");
    return scope + QLatin1Char('.') + _spec.sectionKey;
}

// Out of line: the controller's type is complete only here.
FoldController* FoldSection::controller() const
{
    return _controller;
}

bool FoldSection::shownOpen() const
{
    // An absent count compares unequal to 0, so a section without a count can open; only a count
    // of exactly 0 forces it closed, and _open keeps its value meanwhile.
    return _spec.count != 0 && _open.value_or(false);
}

QList<QWidget*> FoldSection::bodyWidgets() const
{
    QList<QWidget*> out;
    if (_builtInUse) {
        for (const QPointer<QWidget>& w : _built) {
            if (w)
                out.append(w);
        }
        return out;
    }
    for (QWidget* w : _spec.children) {
        if (w && _bodyColumn->indexOf(w) >= 0)
            out.append(w);
    }
    return out;
}

bool FoldSection::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The constructor would be too early to decide: the section may have no parent yet, and both
    // scopes are found through the parents.
    if (event->type() == QEvent::Polish)
        decide();
    return handled;
}

void FoldSection::decide()
{
    if (_open)
        return;
    _controller = FoldScope::of(this);
    // Marks earlier fold-alls as seen, so that _follow() reacts only to later ones.
    _seenGeneration = _controller ? _controller->generation() : 0;
    std::optional<bool> open;
    if (_controller)
        open = _controller->remembered(_spec.sectionKey);
    // At generation 0 allOpen() is passed over, which leaves the choice to the stored setting and
    // the defaults.
    if (!open && _controller && _controller->generation() >= 1)
        open = _controller->allOpen();
    if (!open && _spec.persist) {
        if (AppScope* scope = AppScope::find(this))
            open = scope->settings().foldOpen(storedKey());
    }
    if (!open) {
        // With closeAbove at 40, a count of 41 starts closed and 40 does not. A count of 0 is not
        // crowded, so _open can be true while the section is drawn closed.
        const bool crowded = _spec.count && *_spec.count > _spec.closeAbove;
        open = _spec.initiallyOpen && !crowded;
    }
    _open = open;
    // Must be done here: _render() below sees no change from the closed start and returns before
    // it would hide the body.
    if (!shownOpen())
        _body->hide();
    if (_controller)
        connect(_controller, &FoldController::changed, this, &FoldSection::_follow, Qt::UniqueConnection);
    _render(false);
}

void FoldSection::_follow()
{
    // A notice without a new generation is no fold-all, so the section keeps its own state.
    if (!_controller || _controller->generation() == _seenGeneration)
        return;
    _seenGeneration = _controller->generation();
    _open = _controller->allOpen();
    if (_spec.persist)
        _store(*_open);
    _render(true);
    emit openChanged(*_open);
}

void FoldSection::toggle()
{
    if (disabled())
        return;
    // A tap may come before the first polish; the state has to be settled before it can be
    // flipped.
    decide();
    _open = !_open.value_or(true);
    // decide() asks for this first, so a section made anew with the same key under this controller
    // starts as the user left it.
    if (_controller)
        _controller->remember(_spec.sectionKey, *_open);
    if (_spec.persist)
        _store(*_open);
    _render(true);
    emit openChanged(*_open);
}

void FoldSection::_store(bool open)
{
    // Not awaited: the store handles its own failures.
    if (AppScope* scope = AppScope::find(this))
        scope->settings().setFoldOpen(storedKey(), open);
}

void FoldSection::setCount(std::optional<int> count)
{
    if (count == _spec.count)
        return;
    _spec.count = count;
    // Crossing 0 flips the drawn state without touching _open: with _open true, going from 0 to 3
    // opens the body and going back to 0 closes it. closeAbove is not looked at again.
    _render(true);
}

void FoldSection::setSubtitle(const std::optional<QString>& subtitle)
{
    _spec.subtitle = subtitle;
    // The drawn state is unchanged, so _render() returns before its body part and a running fold
    // goes on.
    _render(false);
}

void FoldSection::setTitle(const QString& title)
{
    _spec.title = title;
    _title->setText(title);
}

void FoldSection::setIcon(char32_t icon)
{
    if (icon == _spec.icon)
        return;
    _spec.icon = icon;
    _render(false);
}

void FoldSection::setTrailing(const std::optional<QString>& trailing)
{
    _spec.trailing = trailing;
    _render(false);
}

void FoldSection::_fillBody()
{
    std::optional<QList<QWidget*>> built;
    if (_spec.bodyBuilder)
        built = _spec.bodyBuilder();
    // An empty list from the builder still counts as a built body, with nothing in it; only no
    // list at all falls back on the children.
    _builtInUse = built.has_value();
    if (_builtInUse) {
        for (QWidget* w : *built) {
            if (!w)
                continue;
            _bodyColumn->addWidget(w);
            // Shown at once because layouts leave out hidden widgets, and _render() may measure
            // the content right after this.
            setShown(w, true);
            _built.append(w);
        }
        return;
    }
    for (QWidget* w : std::as_const(_spec.children)) {
        if (w)
            setShown(w, true);
    }
}

void FoldSection::_dropBuilt()
{
    // The pointers are guarded: a widget already deleted elsewhere reads as null, and deleting
    // null does nothing.
    for (const QPointer<QWidget>& w : std::as_const(_built))
        delete w.data();
    _built.clear();
    _builtInUse = false;
}

void FoldSection::_render(bool animate)
{
    const bool off = disabled();
    const bool shown = shownOpen();
    const QColor tone = off ? ThemeText::disabled() : ThemeText::primary();
    _chevron->setCodePoint(shown ? foldChevronOpen : foldChevronClosed);
    _chevron->setColour(tone);
    _header->setEnabled(!off);
    quv::QuvTextStyle titleStyle = _spec.dense ? ThemeText::titleSmall() : ThemeText::titleMedium();
    if (off)
        titleStyle.colour = ThemeText::disabled();
    titleStyle.applyTo(_title);
    ThemeText::bodySmall().applyTo(_subtitle);
    const QString subtitle = _spec.subtitle.value_or(QString());
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!shown && !subtitle.isEmpty());
    if (_spec.icon)
        _icon->setCodePoint(_spec.icon);
    _icon->setVisible(_spec.icon != 0);
    _iconGap->setVisible(_spec.icon != 0);
    _trailing->setText(_spec.trailing.value_or(QString()));
    _trailing->setVisible(_spec.trailing.has_value());
    _count->setText(_spec.count ? QString::number(*_spec.count) : QString());
    _count->setVisible(_spec.count.has_value());

    // The part below runs only when the drawn state flips, so restyling the header neither
    // rebuilds the body nor restarts the animation.
    if (shown == _wasShownOpen)
        return;
    _wasShownOpen = shown;
    _anim.stop();
    // A fold reversed midway goes on from where it stands: a close caught at 80 of 200 reopens
    // from 80, over the full duration.
    const int from = _body->isVisible() ? _body->height() : 0;
    if (shown) {
        // Built widgets are still there when a running close is reversed; filling again would add
        // a second set beside them.
        if (_built.isEmpty())
            _fillBody();
        // Comes before the measuring below, and showing the clip drops sizes cached before it was
        // closed.
        setShown(_body, true);
        if (!animate || animationMs() == 0 || !isVisible()) {
            _body->setMaximumHeight(QWIDGETSIZE_MAX);
            return;
        }
        const int to = static_cast<FoldBodyClip*>(_body)->contentHeight();
        _anim.setDuration(animationMs());
        _anim.setStartValue(from);
        _anim.setEndValue(std::max(to, 0));
        _anim.start();
        return;
    }
    if (!animate || animationMs() == 0 || !isVisible()) {
        _body->setMaximumHeight(0);
        // No animation runs on this path, so the hiding and dropping otherwise left to the
        // finished handler happen here.
        _body->hide();
        _dropBuilt();
        return;
    }
    _anim.setDuration(animationMs());
    _anim.setStartValue(from);
    // The body stays visible and filled until the finished handler runs, so its content can be
    // seen sliding shut.
    _anim.setEndValue(0);
    _anim.start();
}

} // namespace tavlo
