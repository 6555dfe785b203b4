/*
 * Lets the user keep the list of weighing-label patterns and try a barcode against it. `_list` is
 * the working copy: it is read from the settings once, changes are made in memory, and `_store`
 * writes the whole list back, refreshes the cards and repeats the test. Added patterns and a fresh
 * list go through `_change`, which asks before a stored text that could not be read is replaced.
 * The test parses the field on each keystroke, looks the item up through a future and shows an
 * answer only while its run number is still the newest.
 */
#include "tavlo/ui/scale_labels/scale_settings_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/weight_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/scale_labels/scale_label_texts.h"
#include "tavlo/ui/scale_labels/scale_pattern_card.h"
#include "tavlo/ui/scale_labels/scale_pattern_dialog.h"
#include "tavlo/ui/scale_labels/scale_pattern_text.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace ST = ScaleLabelTexts;

namespace {

constexpr char32_t scaleAddGlyph = 0xE145; // add
constexpr char32_t scaleTestGlyph = 0xF85C; // barcode reader
// A hand-edited setting may be of any size; the log keeps the start of it.
constexpr qsizetype scaleLoggedText = 64 * 1024;

// A rounded box in one fill colour, behind the test's result and the unreadable list's notice.
class ScaleBox : public QFrame {
public:
    void setFill(const QColor& fill)
    {
        // A keystroke that keeps the colour repaints only the texts that changed.
        if (fill == _fill)
            return;
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, _fill);
    }

private:
    // Invalid until `setFill` runs, so the page gives both of its boxes a fill while it builds
    // them.
    QColor _fill;
};

// The test's result: three one-line texts, one under the other, placed by the box itself. A text
// of a keystroke changes no size here, so nothing around the box is laid out again (in a layout,
// every new text asks the whole page for a new layout).
class ScaleResultBox : public ScaleBox {
public:
    static constexpr int padX = 16;
    static constexpr int padY = 12;
    static constexpr int gap = 4;

    // Takes the labels as children, which also makes the box their owner. That comes before
    // placing them, since their geometry is in the parent's coordinates. The height is noted last,
    // as the value later layout requests are compared with.
    void setLines(std::initializer_list<QLabel*> lines)
    {
        _lines.assign(lines);
        for (QLabel* line : _lines)
            line->setParent(this);
        _place();
        _hintHeight = minimumSizeHint().height();
        updateGeometry();
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    // The room of its three lines whether they show a text or not.
    QSize minimumSizeHint() const override
    {
        // With line heights of 20, 20 and 16 this is 24 for the padding, 56 for the lines and 8
        // for the two gaps: 88. The width asks for the padding only, so a long result is cut off
        // instead of widening the page.
        int height = 2 * padY;
        for (size_t i = 0; i < _lines.size(); ++i)
            height += _lines[i]->fontMetrics().height() + (i > 0 ? gap : 0);
        return QSize(2 * padX, height);
    }

protected:
    // The labels stand in no layout, so Qt sends their size changes to the box as a LayoutRequest.
    // The lines are placed again here, and the request is passed on to the page's layout only when
    // the needed height differs from the one last announced.
    bool event(QEvent* event) override
    {
        // A new text changes nothing here; only a line's new font may change the room it needs.
        if (event->type() == QEvent::LayoutRequest) {
            _place();
            const int height = minimumSizeHint().height();
            if (height != _hintHeight) {
                _hintHeight = height;
                updateGeometry();
            }
        }
        return ScaleBox::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        ScaleBox::resizeEvent(event);
        _place();
    }

private:
    void _place()
    {
        // Must step exactly as `minimumSizeHint` adds up: heights of 20, 20 and 16 put the lines
        // at 12, 36 and 60, and the last one ends at 76, which leaves the bottom padding of 88.
        int y = padY;
        // A box narrower than its padding gives lines of width 0, not a negative one.
        const int width = std::max(0, this->width() - 2 * padX);
        for (QLabel* line : _lines) {
            const int height = line->fontMetrics().height();
            const QRect at(padX, y, width, height);
            if (line->geometry() != at)
                line->setGeometry(at);
            y += height + gap;
        }
    }

    std::vector<QLabel*> _lines;
    // The height last announced to the surrounding layout.
    int _hintHeight = 0;
};

// Both leave a label alone when it already looks so: a keystroke changes texts, not looks.
void scaleInk(QLabel* label, const QColor& colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// An empty label is left alone: clearing it again would still repaint it.
void scaleClear(QLabel* label)
{
    if (!label->text().isEmpty())
        label->clear();
}

void scaleWeight(QLabel* label, QFont::Weight weight)
{
    if (label->font().weight() == weight)
        return;
    // A changed copy of the label's own font, so its family and size stay.
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
}

// The label comes back without a parent; a layout or the result box becomes its owner. Wrapping is
// on for the notice's texts, and the result lines switch it off again.
QLabel* scaleLabel(const QString& key, int weight = QFont::Normal)
{
    auto* label = new QLabel;
    label->setObjectName(key);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

// The cards' list: Space switches the current card, Enter opens it.
class ScaleCardList : public QListView {
public:
    // Both callbacks must be set before the list gets keys: the key handler calls them without
    // asking whether they are empty.
    std::function<void(int)> toggle;
    std::function<void(int)> open;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Without a current card the row is -1, and the keys go on to QListView. A key handled
        // here returns early, so the view does not act on it a second time.
        const int row = currentIndex().row();
        if (row >= 0 && event->key() == Qt::Key_Space) {
            toggle(row);
            return;
        }
        if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            open(row);
            return;
        }
        QListView::keyPressEvent(event);
    }
};

} // namespace

// Builds the widgets from top to bottom and connects them, but reads no setting: the model stays
// empty until the first `_read`.
ScaleSettingsPage::ScaleSettingsPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("scaleSettingsPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    // For the callbacks that the list, the model and the delegate keep: they check it before they
    // touch the page.
    QPointer<ScaleSettingsPage> self(this);

    _add = new QToolButton;
    _add->setObjectName(QStringLiteral("scalePatterns.add"));
    _add->setIcon(
        quv::QuvSymbols::icon(scaleAddGlyph, quv::tavloTheme().components.appBar.actionsIconColour));
    _add->setIconSize(QSize(24, 24));
    _add->setMinimumSize(48, 48);
    _add->setAutoRaise(true);
    _add->setToolTip(ST::add.of(texts));
    _add->setAccessibleName(ST::add.of(texts));
    _add->setPopupMode(QToolButton::InstantPopup);
    _add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    _menu = new QMenu(_add);
    _menu->setObjectName(QStringLiteral("scalePatterns.addMenu"));
    _menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 16px; }"));
    // The menu owns the action, and the page is the connection's context, so `run` is no longer
    // called once the page is gone.
    const auto entry = [this](const QString& key, const QString& text, auto run) {
        QAction* action = _menu->addAction(text);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, run);
    };
    // The presets are stored without a dialog. The custom entry opens the editor with no row,
    // which stands for a new pattern.
    entry(QStringLiteral("scalePatterns.addWeight"), ST::addWeight.of(texts), [this] { _addPreset(false); });
    entry(QStringLiteral("scalePatterns.addPrice"), ST::addPrice.of(texts), [this] { _addPreset(true); });
    entry(QStringLiteral("scalePatterns.addCustom"), ST::custom.of(texts), [this] { _edit(std::nullopt); });
    _add->setMenu(_menu);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(ST::title.of(texts), quv::QuvAppBarOptions().withActions({ _add }));
    _bar->setObjectName(QStringLiteral("scaleSettingsAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 12, 0, 16);
    body->setSpacing(8);
    column->addLayout(body, 1);
    auto* hint = new HintText(&texts, UiTexts::scaleLabelHint.of(texts));
    hint->setObjectName(QStringLiteral("scalePatterns.hint"));
    hint->setContentsMargins(16, 0, 16, 0);
    body->addWidget(hint);

    // The notice of a stored list that could not be read.
    auto* notice = new ScaleBox;
    notice->setFill(quv::C::dangerSoft());
    _unreadableBox = notice;
    _unreadableBox->setObjectName(QStringLiteral("scalePatterns.unreadable"));
    auto* noticeRow = new QHBoxLayout(_unreadableBox);
    noticeRow->setContentsMargins(16, 12, 16, 12);
    auto* noticeTexts = new QVBoxLayout;
    QLabel* noticeTitle = scaleLabel(QStringLiteral("scalePatterns.unreadableTitle"), QFont::DemiBold);
    noticeTitle->setText(ST::unreadable.of(texts));
    scaleInk(noticeTitle, quv::C::danger());
    noticeTexts->addWidget(noticeTitle);
    QLabel* noticeNote = scaleLabel(QStringLiteral("scalePatterns.unreadableNote"));
    noticeNote->setText(ST::unreadableNote.of(texts));
    noticeTexts->addWidget(noticeNote);
    noticeRow->addLayout(noticeTexts, 1);
    auto* startNew = new QPushButton(ST::startNewList.of(texts));
    startNew->setObjectName(QStringLiteral("scalePatterns.startNew"));
    startNew->setProperty("quvKind", QStringLiteral("outlined"));
    startNew->setAutoDefault(false);
    connect(startNew, &QPushButton::clicked, this, [this] { _startNewList(); });
    noticeRow->addWidget(startNew, 0, Qt::AlignVCenter);
    auto* noticeMargin = new QHBoxLayout;
    noticeMargin->setContentsMargins(16, 0, 16, 0);
    noticeMargin->addWidget(_unreadableBox);
    body->addLayout(noticeMargin);
    // `_render` shows it when the stored text turns out to be unreadable.
    _unreadableBox->hide();

    auto* cards = new ScaleCardList;
    cards->toggle = [self](int row) {
        if (self && row >= 0 && row < int(self->_list.size()))
            self->_setEnabled(row, !self->_list[size_t(row)].enabled);
    };
    // `_edit` checks the range of the row itself, so only the page's life is checked here.
    cards->open = [self](int row) {
        if (self)
            self->_edit(row);
    };
    _view = cards;
    _view->setObjectName(QStringLiteral("scalePatterns.list"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cards cannot be selected, but the arrow keys still move the current index, and that is the
    // card Space and Enter act on.
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->viewport()->setAutoFillBackground(false);
    // The cards stand on the page's own ground.
    _view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    using Cell = RowColumn<ScalePattern>::Cell;
    // One column is enough: the title is its main text, and the card's delegate gets the
    // description, the problem sentences and the switch state through roles of their own.
    std::vector<RowColumn<ScalePattern>> columns;
    columns.emplace_back(
        ST::pattern.of(texts),
        [self](const ScalePattern& p) { return self ? QVariant(patternTitle(self->l(), p)) : QVariant(); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, Cell>> {
            { ScalePatternCard::descriptionRole,
                [self](const ScalePattern& p) {
                    return self ? QVariant(_describe(self->l(), p)) : QVariant();
                } },
            { ScalePatternCard::problemsRole,
                [self](const ScalePattern& p) {
                    QStringList lines;
                    if (self) {
                        for (const QString& code : p.problems())
                            lines << patternProblemText(self->l(), code, p);
                    }
                    return QVariant(lines);
                } },
            { ScalePatternCard::enabledRole, [](const ScalePattern& p) { return QVariant(p.enabled); } },
        });
    _model = new RowModel<ScalePattern>(std::move(columns), this);
    _view->setModel(_model);
    _view->setItemDelegate(new ScalePatternCard(
        [self](int row) {
            if (!self)
                return;
            // The tap on the switch also arrives as the view's `clicked`. This flag tells that
            // handler that the tap is already used up; without it, switching a card would open its
            // editor too.
            self->_switchTapped = true;
            if (row >= 0 && row < int(self->_list.size()))
                self->_setEnabled(row, !self->_list[size_t(row)].enabled);
        },
        _view));
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Reads and clears the flag in one step, so it swallows a single click and the next tap on
        // a card opens the editor again.
        if (std::exchange(_switchTapped, false))
            return;
        _edit(index.row());
    });

    _empty = new QLabel(ST::noPatterns.of(texts));
    _empty->setObjectName(QStringLiteral("scalePatterns.empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    scaleInk(_empty, ThemeText::outline());
    // The cards and the empty text share one place. `_render` finds this stack as the parent of
    // `_view`, so the view has to stay its direct child.
    auto* area = new QStackedWidget;
    area->setObjectName(QStringLiteral("scalePatterns.area"));
    area->addWidget(_view);
    area->addWidget(_empty);
    body->addWidget(area, 1);

    // The barcode test.
    auto* test = new QVBoxLayout;
    test->setContentsMargins(16, 0, 16, 0);
    test->setSpacing(8);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("scalePatterns.divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(quv::C::line().name()));
    test->addWidget(divider);
    auto* testTitle = new QLabel(ST::testTitle.of(texts));
    testTitle->setObjectName(QStringLiteral("scalePatterns.testTitle"));
    ThemeText::titleMedium().applyTo(testTitle);
    test->addWidget(testTitle);
    auto* caption = new QLabel(ST::barcode.of(texts));
    test->addWidget(caption);
    _testField = new QLineEdit;
    _testField->setObjectName(QStringLiteral("scalePatterns.test"));
    _testField->setAccessibleName(ST::barcode.of(texts));
    _testField->setPlaceholderText(ST::barcode.of(texts));
    // A barcode's digits read from left to right on a right-to-left page too.
    _testField->setLayoutDirection(Qt::LeftToRight);
    _testField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only hints for an on-screen keyboard: other characters can still be typed or pasted and then
    // reach the parser.
    _testField->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    _testField->addAction(quv::QuvSymbols::icon(scaleTestGlyph, quv::C::muted()), QLineEdit::LeadingPosition);
    _testField->setMinimumHeight(44);
    caption->setBuddy(_testField);
    connect(_testField, &QLineEdit::textChanged, this, [this] { _runTest(); });
    // `textChanged` keeps silent while the text is the same, so Enter is the way to repeat the
    // lookup for it.
    connect(_testField, &QLineEdit::returnPressed, this, [this] { _runTest(); });
    test->addWidget(_testField);
    auto* result = new ScaleResultBox;
    // `_renderTest` casts this member back to ScaleBox, so no other kind of widget may be put
    // here.
    _result = result;
    _result->setObjectName(QStringLiteral("scalePatterns.result"));
    _resultLine = scaleLabel(QStringLiteral("scalePatterns.resultLine"));
    _resultDetail = scaleLabel(QStringLiteral("scalePatterns.resultDetail"), QFont::Bold);
    _resultNote = scaleLabel(QStringLiteral("scalePatterns.resultNote"));
    ThemeText::bodySmall().applyTo(_resultNote);
    for (QLabel* label : { _resultLine, _resultDetail, _resultNote }) {
        // One line each: a wrapping label lays an Arabic name out several times per keystroke.
        label->setWordWrap(false);
    }
    result->setLines({ _resultLine, _resultDetail, _resultNote });
    // Never hidden: showing and hiding it would repaint the cards above it. Until a test ran it
    // is an empty, unfilled place.
    result->setFill(Qt::transparent);
    test->addWidget(_result);
    body->addLayout(test);
}

// Does nothing when no navigator is found for `from`. The new page is a child of the navigator.
void ScaleSettingsPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new ScaleSettingsPage(nav));
}

QString ScaleSettingsPage::_describe(const L& l, const ScalePattern& pattern)
{
    return describePattern(l, pattern);
}

// In the coordinates of the list's viewport. The card works the place out from the view's
// direction and font, because both may move the switch.
QRect ScaleSettingsPage::switchRect(int row) const
{
    return ScalePatternCard::switchRect(
        _view->visualRect(_model->index(row, 0)), _view->layoutDirection(), _view->font());
}

void ScaleSettingsPage::load()
{
    _read();
}

// Reads the setting on the first call only, so any method that needs the list can begin with it.
// From then on `_list` is what counts, and the setting is only written.
void ScaleSettingsPage::_read()
{
    if (_listRead)
        return;
    _listRead = true;
    const QString text = settings().scalePatterns();
    _unreadable = ScalePattern::listUnreadable(text);
    // Kept only for an unreadable list, where `_change` logs it before it is replaced.
    _storedText = _unreadable ? text : QString();
    _list = ScalePattern::decodeList(text);
    _render();
}

void ScaleSettingsPage::_render()
{
    // A switch or an edit changes cards in place: the current card and the scroll position stay.
    if (_model->rowCount() == int(_list.size())) {
        // Only rows that differ are set: a switch turned in a list of five cards touches one row.
        for (int row = 0; row < int(_list.size()); ++row) {
            if (!(*_model->rowAt(row) == _list[size_t(row)]))
                _model->setRow(row, _list[size_t(row)]);
        }
    } else {
        // Adding or removing a card changes the count, so the rows are set as a whole.
        _model->setRows(_list);
    }
    _unreadableBox->setVisible(_unreadable);
    auto* area = static_cast<QStackedWidget*>(_view->parentWidget());
    // An unreadable list is not called empty: the notice explains it, and the view stays in place
    // below.
    area->setCurrentWidget(_list.empty() && !_unreadable ? static_cast<QWidget*>(_empty) : _view);
}

// Ends an add, an edit or an answered question, also when nothing was changed; the switch on a
// card does not report here. The count goes up before the signal, so a listener already sees the
// new one.
void ScaleSettingsPage::_done()
{
    ++_actionsDone;
    emit acted();
}

// Runs `change` at once on a readable list, otherwise only after the user agreed to give up the
// stored text. `change` edits `_list` and calls `_store` itself; `_done` is called here, so
// callers must not call it again.
void ScaleSettingsPage::_change(std::function<void()> change)
{
    _read();
    if (!_unreadable) {
        change();
        return _done();
    }
    QPointer<ScaleSettingsPage> self(this);
    act(confirm(control(), ST::askNewList.of(l())), [self, change = std::move(change)](bool yes) {
        if (yes && self->_unreadable) {
            const QString old = self->_storedText;
            // Logged while the old text is still at hand. The size is that of the whole text: of
            // 100000 characters the log says 100000 and keeps the first 65536. The text goes in
            // with the last `arg`, so a "%1" inside it is not taken for a place to fill.
            Diag::log(QStringLiteral("scalePatterns"),
                QStringLiteral("the stored patterns could not be read and are replaced; they were (%1 "
                               "characters): %2")
                    .arg(old.size())
                    .arg(old.left(scaleLoggedText)));
            // Has to be cleared before `change` runs, because `_store` writes nothing while it is
            // set. The list is emptied too, so an added pattern becomes the first of the new list.
            self->_unreadable = false;
            self->_storedText.clear();
            self->_list.clear();
            change();
        }
        self->_done();
    });
}

void ScaleSettingsPage::_store()
{
    _read();
    // Never over a text that could not be read: `_change` asks first.
    if (_unreadable)
        return;
    // The setting holds the list as one text, so even a single switch writes all patterns again.
    settings().setScalePatterns(ScalePattern::encodeList(_list));
    _render();
    // The changed list may read the same barcode differently, so a shown result is worked out
    // again. With an empty field there is none.
    if (!_testField->text().isEmpty())
        _runTest();
}

void ScaleSettingsPage::_startNewList()
{
    QPointer<ScaleSettingsPage> self(this);
    // Storing is all that is left to do: after the yes `_change` has already emptied `_list`, so
    // an empty list is written, and the rendering that follows hides the notice.
    _change([self] { self->_store(); });
}

// Puts a ready-made pattern at the end of the list, handing the preset its word in the page's
// present language.
void ScaleSettingsPage::_addPreset(bool price)
{
    QPointer<ScaleSettingsPage> self(this);
    _change([self, price] {
        const L& texts = self->l();
        self->_list.push_back(price ? ScalePattern::pricePreset(ST::totalPrice.of(texts))
                                    : ScalePattern::weightPreset(WeightTexts::weight.of(texts)));
        self->_store();
    });
}

// Goes straight to `_store`, so no question is asked and `_done` is not called. A row outside the
// list, or a switch that already stands so, writes nothing.
void ScaleSettingsPage::_setEnabled(int row, bool enabled)
{
    _read();
    if (row < 0 || row >= int(_list.size()) || _list[size_t(row)].enabled == enabled)
        return;
    _list[size_t(row)].enabled = enabled;
    _store();
}

// Opens the editor for a card, or for a new pattern when `row` is none. Nothing is changed here:
// the answer goes to `_apply` together with the row it was opened for.
void ScaleSettingsPage::_edit(std::optional<int> row)
{
    _read();
    if (row && (*row < 0 || *row >= int(_list.size())))
        return;
    const ControlContext ctx = control();
    if (!ctx.host)
        return;
    // A copy, so the list stays as it is until the dialog is answered.
    const std::optional<ScalePattern> pattern
        = row ? std::optional<ScalePattern>(_list[size_t(*row)]) : std::nullopt;
    auto* dialog = new ScalePatternDialog(l(), pattern, this);
    // Never taller than the window it opens over (with room for its title bar): the fields scroll.
    int room = window()->height() - 96;
    // The smaller limit wins: a window 800 high allows 704, a free screen height of 700 allows
    // 636, so 636 is taken. In a window 300 high the 204 would be too little for the fields, and
    // the floor of 240 applies.
    if (const QScreen* shown = screen())
        room = std::min(room, shown->availableGeometry().height() - 64);
    dialog->setMaximumHeight(std::max(room, 240));
    QPointer<ScalePatternDialog> guard(dialog);
    QPointer<ScaleSettingsPage> self(this);
    // If the dialog is gone by the time its answer is fetched, an empty edit stands in, which
    // `_apply` takes as no answer.
    act(runDialog<ScalePatternEdit>(
            *ctx.host, dialog, [guard](int) { return guard ? guard->answer() : ScalePatternEdit {}; },
            ScalePatternEdit {}),
        [self, row](const ScalePatternEdit& edit) { self->_apply(row, edit); });
}

void ScaleSettingsPage::_apply(std::optional<int> row, const ScalePatternEdit& edit)
{
    _read();
    using Action = ScalePatternEdit::Action;
    // Checked again because the list may have become shorter while the dialog was open. An edit
    // whose row no longer exists is dropped, not added as a new pattern.
    const bool known = row && *row >= 0 && *row < int(_list.size());
    if (edit.action == Action::none || (row && !known))
        return _done();
    QPointer<ScaleSettingsPage> self(this);
    if (edit.action == Action::remove) {
        if (!known)
            return _done();
        _list.erase(_list.begin() + *row);
        _store();
        return _done();
    }
    if (known) {
        // Replaced in place, so the card keeps its position in the list.
        _list[size_t(*row)] = edit.pattern;
        _store();
        return _done();
    }
    // A new pattern may meet an unreadable list, hence the way through `_change`, which also calls
    // `_done`.
    _change([self, pattern = edit.pattern] {
        self->_list.push_back(pattern);
        self->_store();
    });
}

void ScaleSettingsPage::_runTest()
{
    _read();
    // Taking a number makes every lookup still under way outdated, even if this text matches no
    // pattern and needs no lookup: when run 4 answers after run 5 began, `_showTest` drops it.
    const quint64 run = ++_testRun;
    const QString text = _testField->text();
    std::optional<ScaleScan> scan = ScaleBarcode::tryParse(_list, text);
    if (!scan)
        return _showTest(run, text, std::nullopt, std::nullopt);
    // `_lookup`, when set, takes the place of the search in the database.
    QFuture<std::optional<db::ItemView>> found
        = _lookup ? _lookup(*scan) : ScaleBarcode::findItem(db(), *scan);
    QPointer<ScaleSettingsPage> self(this);
    // Text and scan are captured by value, so the item is shown with the barcode it was looked up
    // for, not with what the field holds by then.
    act(found, [self, run, text, scan](const std::optional<db::ItemView>& item) {
        self->_showTest(run, text, scan, item);
    });
}

void ScaleSettingsPage::_showTest(
    quint64 run, const QString& text, std::optional<ScaleScan> scan, std::optional<db::ItemView> item)
{
    // The answer of an older keystroke never replaces a newer one.
    if (run != _testRun)
        return;
    _shownText = text;
    // A field with nothing but spaces counts as not tested, which empties the result box.
    _tested = !text.trimmed().isEmpty();
    _testScan = std::move(scan);
    _testItem = std::move(item);
    _renderTest();
    // Raised before the signal, so a listener already reads the new count.
    ++_testsShown;
    emit testShown();
}

QString ScaleSettingsPage::_whyNotText(const L& l) const
{
    return ScaleBarcode::whyNotText(l, _list, _testField->text());
}

// Shows one of three states: nothing tested, no matching pattern with the reason, or a match with
// or without an item. The labels keep the look of the result before, so a branch has to set text,
// weight and ink of the lines it fills and clear those it leaves empty.
void ScaleSettingsPage::_renderTest()
{
    auto* box = static_cast<ScaleBox*>(_result);
    if (!_tested) {
        box->setFill(Qt::transparent);
        for (QLabel* label : { _resultLine, _resultDetail, _resultNote })
            scaleClear(label);
        return;
    }
    const L& texts = l();
    if (!_testScan) {
        box->setFill(quv::C::dangerSoft());
        _resultLine->setText(WeightTexts::noPatternMatches.of(texts));
        scaleInk(_resultLine, quv::C::danger());
        _resultDetail->setText(_whyNotText(texts));
        scaleWeight(_resultDetail, QFont::DemiBold);
        scaleInk(_resultDetail, quv::C::ink());
        scaleClear(_resultNote);
        return;
    }
    const ScaleScan& scan = *_testScan;
    box->setFill(quv::C::accentSoft());
    // Mode 2 carries a price. Any other value is a weight, shown with the found item's own digits,
    // or with 3 when no item was found.
    const QString value = scan.mode == 2 ? Fmt::money(scan.value)
                                         : Fmt::weight(scan.value, _testItem ? _testItem->digits() : 3);
    _resultLine->setText(ST::testLine.of(
        texts, { patternTitle(texts, scan.pattern), scan.code, patternValueWord(texts, scan.mode), value }));
    scaleInk(_resultLine, quv::C::ink());
    scaleWeight(_resultDetail, QFont::Bold);
    // A matched pattern does not mean a known item: without one the line names the code that was
    // searched for, in the danger colour.
    if (_testItem) {
        _resultDetail->setText(ST::testItem.of(texts) + _testItem->mat.aNa);
        scaleInk(_resultDetail, quv::C::ink());
    } else {
        _resultDetail->setText(ST::testNoItem.of(texts) + scan.code);
        scaleInk(_resultDetail, quv::C::danger());
    }
    const bool byWeight = _testItem && _testItem->mat.scaleItem == 1;
    _resultNote->setText(byWeight ? ST::soldByWeight.of(texts) : QString());
    // The outline colour is too faint on the primary container; the secondary ink reads there.
    scaleInk(_resultNote, quv::C::sub());
}

} // namespace tavlo
