/*
 * Turns two streams, the groups and their item counts, into a scrolling row of chip buttons. Each
 * delivery is stored in _groups or _counts and followed by render(), which takes the full list
 * from wantedChips() and rebuilds or updates the buttons to match. A tap leaves through _onPick
 * and changes the selection only if the owner answers with setSelected(). render() also asks
 * selectionLost() whether the selection still holds and, if not, queues a pick of id 0.
 */
#include "tavlo/ui/tiles/group_chips.h"

#include "quv_ui/src/palette.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/tiles/group_chip_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr int groupStripHeight = 52;
constexpr int groupChipHeight = 36;
// On a touch screen a chip takes a finger.
constexpr int groupTouchChipHeight = 40;

// A choice chip holding a GroupChipLabel; checked while it is the selected one, no check mark.
class GroupChipButton : public QPushButton {
public:
    GroupChipButton(qint64 id, const QString& name, std::optional<qint64> count, QWidget* parent)
        : QPushButton(parent)
        , label(new GroupChipLabel(name, count, this))
    {
        setObjectName(QStringLiteral("groupChip%1").arg(id));
        setProperty("quvKind", QStringLiteral("chip"));
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        auto* inner = new QHBoxLayout(this);
        inner->setContentsMargins(12, 4, 12, 4);
        inner->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::toggled, this, [this] { paintInk(); });
        // The chip's colours come from the theme, not from the palette or the style sheet, whose
        // change events need not follow a change of theme.
        connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, [this] { paintInk(); });
        paintInk();
    }
    QSize sizeHint() const override
    {
        const QSize inner = label->sizeHint();
        // Adds the layout's margins, 12 on either side and 4 above and below, and never goes under
        // `height` in either direction: at 36, a label of 50 by 20 gives 74 by 36, one of 5 by 20
        // gives 36 by 36.
        return { std::max(height, inner.width() + 24), std::max(height, inner.height() + 8) };
    }
    // The full size is also the minimum, so many chips make the strip wider than the viewport and
    // it scrolls instead of squeezing them.
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The least height and width of the chip. It hides QWidget::height() in this class; sizeHint()
    // reads it, so changing it on a chip already laid out needs updateGeometry().
    int height = groupChipHeight;

    // The label is a widget of its own: it takes the chip's text colour for the chip's state.
    void paintInk() { label->setInk(ThemeText::chipLabel(isChecked()), ThemeText::chipFill(isChecked())); }

    GroupChipLabel* label;

protected:
    void changeEvent(QEvent* event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
            paintInk();
    }
};

} // namespace

GroupChips::GroupChips(qint64 selected, Pick onPick, QMargins padding, bool goodsOnly, QWidget* parent)
    : Page(parent)
    , _selected(selected)
    , _onPick(std::move(onPick))
    , _goodsOnly(goodsOnly)
    , _chipHeight(groupChipHeight)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("groupChips"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFixedHeight(groupStripHeight);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _strip = new QWidget(_scroll);
    _row = new QHBoxLayout(_strip);
    _row->setContentsMargins(padding.left(), padding.top(), padding.right(), padding.bottom());
    _row->setSpacing(8);
    // Stays the last item of the row: it pushes the chips to the start edge, and render() inserts
    // new buttons just before it.
    _row->addStretch(1);
    _scroll->setWidget(_strip);
    // Dragged sideways by touch, mouse or pen.
    QScroller::grabGesture(_scroll->viewport(), QScroller::LeftMouseButtonGesture);
    column->addWidget(_scroll);
    _scroll->hide();
}

// Resizes the buttons on the strip and keeps the height for those render() makes later.
void GroupChips::setTouchSized(bool on)
{
    _chipHeight = on ? groupTouchChipHeight : groupChipHeight;
    for (auto& [id, button] : _chips) {
        static_cast<GroupChipButton*>(button)->height = _chipHeight;
        button->updateGeometry();
    }
}

void GroupChips::load()
{
    QPointer<GroupChips> self(this);
    keep(db().catalogue().watchGroups(
        this,
        [self](const std::vector<db::ItemGroup>& groups) {
            if (self)
                self->onGroups(groups);
        },
        streamFailure()));
}

void GroupChips::setSelected(qint64 id)
{
    if (id == _selected)
        return;
    _selected = id;
    render();
}

void GroupChips::onGroups(const std::vector<db::ItemGroup>& groups)
{
    _groups = groups;
    // The flag keeps later group deliveries from starting a second counts stream.
    if (!groups.empty() && !_countsStarted) {
        _countsStarted = true;
        QPointer<GroupChips> self(this);
        keep(db().catalogue().watchGroupItemCounts(
            this,
            [self](const Counts& counts) {
                if (self)
                    self->onCounts(counts);
            },
            _goodsOnly, streamFailure()));
    }
    render();
}

void GroupChips::onCounts(const Counts& counts)
{
    _counts = counts;
    render();
}

// Answers false while it cannot know: before the first group list, and for -1 before the first
// counts. With groups 3 and 5 a selection of 4 is lost; with an empty list any selection but 0 is.
bool GroupChips::selectionLost() const
{
    if (!_groups)
        return false;
    if (_groups->empty())
        return _selected != 0;
    if (_selected > 0) {
        return std::none_of(_groups->begin(), _groups->end(),
            [this](const db::ItemGroup& g) { return g.catId == _selected; });
    }
    if (_selected == -1 && _counts) {
        // A missing entry is the same as zero here, as wantedChips() offers the -1 chip only for a
        // count above zero.
        const auto it = _counts->find(-1);
        return it == _counts->end() || it->second == 0;
    }
    return false;
}

void GroupChips::fallBackLater()
{
    if (_fallbackQueued)
        return;
    _fallbackQueued = true;
    QPointer<GroupChips> self(this);
    // Queued because render() runs inside stream deliveries and setSelected(); a direct call would
    // let the owner's answer re-enter it halfway. _fallbackQueued holds this to one waiting call,
    // however many renders come before it.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the pick, so that a render() set off by _onPick can queue another
            // fallback.
            self->_fallbackQueued = false;
            // The owner may have picked a chip that exists meanwhile.
            if (self->selectionLost() && self->_onPick)
                self->_onPick(0);
        },
        Qt::QueuedConnection);
}

// Works from _groups and _counts alone and touches no widget. An empty result tells render() to
// hide the strip.
std::vector<GroupChips::Chip> GroupChips::wantedChips() const
{
    std::vector<Chip> chips;
    if (!_groups || _groups->empty())
        return chips;
    const L* lang = &l();
    // Before the counts arrive a chip has no count at all; afterwards a group missing from the map
    // shows 0.
    auto countOf = [this](qint64 id) -> std::optional<qint64> {
        if (!_counts)
            return std::nullopt;
        const auto it = _counts->find(id);
        return it == _counts->end() ? 0 : it->second;
    };
    std::optional<qint64> all;
    if (_counts) {
        // Adds up the whole map, the entry for -1 included: groups with 4 and 2 items and 1 item
        // without a group give 7.
        qint64 sum = 0;
        for (const auto& [id, n] : *_counts)
            sum += n;
        all = sum;
    }
    chips.push_back({ 0, inLang(lang, "All", "الكل"), all });
    for (const db::ItemGroup& g : *_groups)
        chips.push_back({ g.catId, g.aNa, countOf(g.catId) });
    const qint64 noGroup = _counts ? countOf(-1).value_or(0) : 0;
    if (noGroup > 0)
        chips.push_back({ -1, inLang(lang, "No group", "بدون مجموعة"), noGroup });
    return chips;
}

void GroupChips::render()
{
    if (selectionLost())
        fallBackLater();
    const std::vector<Chip> wanted = wantedChips();
    if (wanted.empty()) {
        // The buttons stay in _chips while the strip is hidden, which is why chipIds() checks the
        // visibility first.
        _scroll->hide();
    } else {
        // The same chips in the same order keep their buttons: a tap may be on its way through one.
        bool same = wanted.size() == _chips.size();
        // Only ids and their order count. A new name or count is written into the existing button
        // further down, while 0, 3, 5 becoming 0, 5, 3 replaces all the buttons.
        for (size_t i = 0; same && i < wanted.size(); ++i)
            same = wanted[i].id == _chips[i].first;
        if (!same) {
            for (auto& [id, button] : _chips) {
                button->hide();
                // render() can run inside the click of one of these very buttons, so they must
                // outlive the current event; hiding them frees their room in the row at once.
                button->deleteLater();
            }
            _chips.clear();
            for (const Chip& c : wanted) {
                auto* button = new GroupChipButton(c.id, c.name, c.count, _strip);
                button->height = _chipHeight;
                const qint64 id = c.id;
                connect(button, &QPushButton::clicked, this, [this, id] {
                    // _onPick may destroy the strip, so the guard is made before the call. The
                    // click has already toggled the checkable button, and render() undoes that if
                    // the owner kept its selection.
                    QPointer<GroupChips> self(this);
                    if (_onPick)
                        _onPick(id);
                    // The strip shows the owner's selection, not the tap's.
                    if (self)
                        render();
                });
                _row->insertWidget(_row->count() - 1, button);
                _chips.emplace_back(c.id, button);
            }
        }
        for (size_t i = 0; i < wanted.size(); ++i) {
            // The cast holds because _chips is filled only above, with GroupChipButton objects;
            // setTouchSized() and chipLabel() rely on this too.
            auto* button = static_cast<GroupChipButton*>(_chips[i].second);
            if (button->label->name() != wanted[i].name)
                button->label->nameLabel()->setText(wanted[i].name);
            button->label->setCount(wanted[i].count);
            button->updateGeometry();
        }
        _scroll->show();
    }
    // Comes after any rebuild so that new buttons get their state as well; a changed state emits
    // toggled, which recolours the label.
    for (auto& [id, button] : _chips)
        button->setChecked(id == _selected);
}

std::vector<qint64> GroupChips::chipIds() const
{
    std::vector<qint64> ids;
    if (_scroll->isHidden())
        return ids;
    for (const auto& [id, button] : _chips)
        ids.push_back(id);
    return ids;
}

QAbstractButton* GroupChips::chip(qint64 id) const
{
    for (const auto& [cid, button] : _chips) {
        if (cid == id)
            return button;
    }
    return nullptr;
}

GroupChipLabel* GroupChips::chipLabel(qint64 id) const
{
    // An unknown id gives null, and the cast keeps it null for the check below.
    auto* button = static_cast<GroupChipButton*>(chip(id));
    return button ? button->label : nullptr;
}

} // namespace tavlo
