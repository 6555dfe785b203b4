/*
 * Edits one label pattern in a form and gives back what the user chose to do with it. Changes to
 * the fields that are checked run through `_follow`, which reads the form with `_checked`, lists
 * the problems as sentences and keeps Save disabled while there are some. The buttons end in
 * `_close`, which records the action, and the caller then asks `answer`, which reads the form once
 * more through `entered`. The fields are therefore the only store of the edited values, and the
 * dialog must still exist when `answer` is called.
 */
#include "tavlo/ui/scale_labels/scale_pattern_dialog.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/weight_texts.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"
#include "tavlo/ui/scale_labels/scale_label_texts.h"
#include "tavlo/ui/scale_labels/scale_pattern_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace ST = ScaleLabelTexts;

namespace {

constexpr char32_t scaleProblemGlyph = 0xE000; // error
constexpr int scaleDialogWidth = 560;

// The number the trimmed text is written as, else the start value.
int scaleWholeOr(const QLineEdit* field, int start)
{
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    // Empty text, letters, "2.5" and numbers too large for an int all fail to parse and give
    // `start`. "-1" does parse and goes on to the pattern's own check.
    return ok ? value : start;
}

QComboBox* scaleChoice(
    const QString& key, const QString& label, const QList<std::pair<QString, int>>& entries, int value)
{
    auto* box = new QComboBox;
    box->setObjectName(key);
    box->setAccessibleName(label);
    for (const auto& [text, data] : entries)
        box->addItem(text, data);
    // `findData` gives -1 for a value that is not among the entries; the first entry is then
    // chosen, so the box does not start without a selection.
    box->setCurrentIndex(std::max(0, box->findData(value)));
    return box;
}

QCheckBox* scaleSwitch(const QString& key, const QString& label, bool on)
{
    auto* box = new QCheckBox(label);
    box->setObjectName(key);
    box->setProperty("quvKind", QStringLiteral("switch"));
    box->setChecked(on);
    box->setMinimumHeight(40);
    return box;
}

// A caption over its control, in the given cell of the grid.
void scaleCell(QGridLayout* grid, int row, int column, int span, const QString& label, QWidget* control)
{
    auto* caption = new QLabel(label);
    caption->setBuddy(control);
    // Takes two grid rows, caption and control, which is why the constructor moves `row` on by 2
    // after such a line.
    grid->addWidget(caption, row, column, 1, span);
    grid->addWidget(control, row + 1, column, 1, span);
}

// Asks for the whole height of its content, so that the dialog is as tall as it needs within the
// screen, and scrolls what does not fit.
class ScaleDialogScroll : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        // The scroll bar's width is counted even while the bar is hidden, so the fields keep their
        // room when it appears.
        return content + QSize(verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 2 * frameWidth());
    }
    QSize minimumSizeHint() const override
    {
        // The width cannot go below the content's because there is no horizontal scrolling; the
        // height may shrink to 120, as the rest can be scrolled to.
        return QSize(widget() ? widget()->minimumSizeHint().width() : 0, 120);
    }
};

} // namespace

// Serves twice: as the starting form of a new pattern, and as the fallback for a number field that
// cannot be read, even when a stored pattern is being edited.
ScalePattern ScalePatternDialog::startValues()
{
    return ScalePattern::weightPreset(QString());
}

// Without a `pattern` the form starts from the preset, has no Delete button and puts the cursor in
// the name. The signals are connected after the fields are filled, so building the form does not
// run the check; the single `_follow` at the end does.
ScalePatternDialog::ScalePatternDialog(
    const L& l, const std::optional<ScalePattern>& pattern, QWidget* parent)
    : QDialog(parent)
    , _l(l)
{
    const QString title = pattern ? ST::pattern.of(l) : ST::custom.of(l);
    QVBoxLayout* column = startEditDialog(this, QStringLiteral("scalePatternDialog"), l.isEnglish(), title);
    column->setSpacing(6);
    setMinimumWidth(scaleDialogWidth);
    const ScalePattern start = pattern.value_or(startValues());

    _scroll = new ScaleDialogScroll;
    _scroll->setObjectName(QStringLiteral("scalePattern.scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content take the scroll area's width, so the note and the problem sentences wrap
    // instead of being cut off.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > "
                                          "QWidget { background: transparent; }"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int row = 0;
    _name = new QLineEdit(start.name);
    _name->setObjectName(QStringLiteral("scalePattern.name"));
    _name->setAccessibleName(ST::name.of(l));
    scaleCell(grid, row, 0, 1, ST::name.of(l), _name);
    // Beside the name, so that the editor fits a small window.
    _enabled = scaleSwitch(QStringLiteral("scalePattern.enabled"), ST::enabled.of(l), start.enabled);
    // One row down, level with the name's input rather than with its caption.
    grid->addWidget(_enabled, row + 1, 1);
    row += 2;

    // A number field under its caption in a cell of the grid; the caption names it to a screen
    // reader too.
    const auto numberCell = [&](const QString& key, int value, int column, const QString& caption) {
        QLineEdit* box = _numberField(key, value);
        box->setAccessibleName(caption);
        scaleCell(grid, row, column, 1, caption, box);
        return box;
    };
    _prefix = numberCell(QStringLiteral("scalePattern.prefix"), 0, 0, ST::prefix.of(l));
    // Replaces the 0 the field was made with. The prefix is text, not a number: "02" would lose
    // its zero, and an empty prefix could not be shown.
    _prefix->setText(start.prefix);
    _length = numberCell(QStringLiteral("scalePattern.length"), start.length, 1, ST::barcodeLength.of(l));
    row += 2;

    // Any stored mode other than 2 is shown as weight, and saving then writes 1.
    _mode = scaleChoice(QStringLiteral("scalePattern.mode"), ST::valueInside.of(l),
        { { WeightTexts::weight.of(l), 1 }, { ST::totalPrice.of(l), 2 } }, start.mode == 2 ? 2 : 1);
    scaleCell(grid, row, 0, 2, ST::valueInside.of(l), _mode);
    row += 2;

    _codeStart
        = numberCell(QStringLiteral("scalePattern.codeStart"), start.codeStart, 0, ST::codeStartsAt.of(l));
    _codeLen = numberCell(QStringLiteral("scalePattern.codeLen"), start.codeLen, 1, ST::codeLength.of(l));
    row += 2;

    _valueStart
        = numberCell(QStringLiteral("scalePattern.valueStart"), start.valueStart, 0, ST::valueStartsAt.of(l));
    _valueLen = numberCell(QStringLiteral("scalePattern.valueLen"), start.valueLen, 1, ST::valueLength.of(l));
    row += 2;

    _decimals
        = numberCell(QStringLiteral("scalePattern.decimals"), start.decimals, 0, ST::valueDecimals.of(l));
    // Here the fallback is the item barcode: any stored value other than 1 is shown, and saved, as
    // 2.
    _matchBy = scaleChoice(QStringLiteral("scalePattern.matchBy"), ST::codeMatches.of(l),
        { { ST::itemBarcode.of(l), 2 }, { ST::itemNumber.of(l), 1 } }, start.matchBy == 1 ? 1 : 2);
    scaleCell(grid, row, 1, 1, ST::codeMatches.of(l), _matchBy);
    row += 2;

    _trimZeros = scaleSwitch(QStringLiteral("scalePattern.trimZeros"), ST::stripZeros.of(l), start.trimZeros);
    // A widget without a caption takes a single row, hence `row++` here.
    grid->addWidget(_trimZeros, row++, 0, 1, 2);
    auto* note = new QLabel(ST::positionsNote.of(l));
    note->setObjectName(QStringLiteral("scalePattern.note"));
    note->setWordWrap(true);
    QPalette muted = note->palette();
    muted.setColor(QPalette::WindowText, quv::C::muted());
    note->setPalette(muted);
    grid->addWidget(note, row++, 0, 1, 2);
    inner->addLayout(grid);

    auto* problems = new QWidget;
    problems->setObjectName(QStringLiteral("scalePattern.problems"));
    _problems = new QVBoxLayout(problems);
    _problems->setContentsMargins(0, 0, 0, 0);
    _problems->setSpacing(2);
    // Needed for a pattern without problems: the first `_follow` then finds its empty list
    // unchanged and returns before it would set the visibility.
    problems->hide();
    inner->addWidget(problems);
    inner->addStretch(1);
    _scroll->setWidget(content);
    column->addWidget(_scroll, 1);

    auto* buttons = new QDialogButtonBox;
    if (pattern) {
        QPushButton* remove = addDialogButton(buttons, QStringLiteral("scalePattern.delete"),
            ST::remove.of(l), QDialogButtonBox::DestructiveRole, QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::danger().name()));
        // Closes at once without a question; a confirmation is up to the caller.
        connect(remove, &QPushButton::clicked, this, [this] { _close(ScalePatternEdit::Action::remove); });
    }
    QPushButton* cancel = addDialogButton(buttons, QStringLiteral("cancelButton"), ST::cancel.of(l),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { _close(ScalePatternEdit::Action::none); });
    _save = addDialogButton(buttons, QStringLiteral("scalePattern.save"), ST::save.of(l),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    _save->setDefault(true);
    connect(_save, &QPushButton::clicked, this, [this] {
        // Enter reaches the default button even while it is disabled for a moment.
        if (_save->isEnabled())
            _close(ScalePatternEdit::Action::save);
    });
    column->addWidget(buttons);

    // The switches and the choice of what the code matches are left out, because `_checked` gives
    // those values fixed settings and they cannot change the outcome.
    for (QLineEdit* f : { _prefix, _length, _codeStart, _codeLen, _valueStart, _valueLen, _decimals })
        connect(f, &QLineEdit::textChanged, this, [this] { _follow(); });
    connect(_mode, &QComboBox::currentIndexChanged, this, [this] { _follow(); });
    if (!pattern)
        _name->setFocus();
    // Sets the first state of Save, and shows the problems of a stored pattern as soon as it is
    // opened.
    _follow();
}

QLineEdit* ScalePatternDialog::_numberField(const QString& key, int value)
{
    auto* f = new QLineEdit(QString::number(value));
    f->setObjectName(key);
    f->setLayoutDirection(Qt::LeftToRight);
    f->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Hints steer an on-screen keyboard and reject nothing, so `scaleWholeOr` still has to cope
    // with other text.
    f->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    return f;
}

QLineEdit* ScalePatternDialog::field(const QString& key) const
{
    // Looks the field up by its object name, such as "scalePattern.codeLen"; null when no line
    // edit has that name.
    return findChild<QLineEdit*>(key);
}

// The pattern as the check sees it: numbers and prefix as typed, with unreadable numbers taken
// from the preset. `entered` builds on it and replaces the fixed values below with the user's own.
ScalePattern ScalePatternDialog::_checked() const
{
    const ScalePattern start = startValues();
    ScalePattern p;
    p.enabled = true;
    p.name = _name->text();
    p.prefix = _prefix->text();
    p.length = scaleWholeOr(_length, start.length);
    p.mode = _mode->currentData().toInt();
    p.codeStart = scaleWholeOr(_codeStart, start.codeStart);
    p.codeLen = scaleWholeOr(_codeLen, start.codeLen);
    p.valueStart = scaleWholeOr(_valueStart, start.valueStart);
    p.valueLen = scaleWholeOr(_valueLen, start.valueLen);
    p.decimals = scaleWholeOr(_decimals, start.decimals);
    p.matchBy = 2;
    p.trimZeros = true;
    return p;
}

ScalePattern ScalePatternDialog::entered() const
{
    ScalePattern p = _checked();
    p.name = p.name.trimmed();
    p.prefix = p.prefix.trimmed();
    // Clamped here and not in `_checked`, so that the check is given a typed 9 as 9 and not as a
    // silent 6.
    p.decimals = std::clamp(p.decimals, 0, 6);
    p.enabled = _enabled->isChecked();
    p.matchBy = _matchBy->currentData().toInt();
    p.trimZeros = _trimZeros->isChecked();
    return p;
}

void ScalePatternDialog::_follow()
{
    const ScalePattern p = _checked();
    QStringList texts;
    for (const QString& code : p.problems())
        texts << patternProblemText(_l, code, p);
    // Set before the early return below, so the button follows each check even when the sentences
    // stay the same.
    _save->setEnabled(texts.isEmpty());
    // The sentences are compared, not just their number: a changed position inside a sentence
    // rebuilds the lines, while other keystrokes leave the widgets alone and the dialog's height
    // steady.
    if (texts == _problemTexts)
        return;
    _problemTexts = texts;
    // `takeAt` hands over the layout item but not its widget, which stays a child of the
    // container, so both are deleted.
    while (QLayoutItem* item = _problems->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& text : texts) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* icon = new QLabel;
        // Drawn for the screen's pixel ratio, so the icon stays sharp on a scaled display.
        icon->setPixmap(
            quv::QuvSymbols::pixmap(scaleProblemGlyph, quv::C::danger(), 18, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        auto* sentence = new QLabel(text);
        sentence->setObjectName(QStringLiteral("scalePattern.problem"));
        sentence->setWordWrap(true);
        QPalette danger = sentence->palette();
        danger.setColor(QPalette::WindowText, quv::C::danger());
        sentence->setPalette(danger);
        row->addWidget(sentence, 1);
        _problems->addWidget(line);
    }
    _problems->parentWidget()->setVisible(!texts.isEmpty());
    // The content has to take its new size first; `updateGeometry` then tells the dialog's layout
    // that the scroll area asks for a different height.
    _scroll->widget()->adjustSize();
    _scroll->updateGeometry();
    // Before the first show there is nothing to refit, as the dialog opens at the size its layout
    // asks for.
    if (isVisible())
        _fitHeight();
}

void ScalePatternDialog::_fitHeight()
{
    if (QLayout* own = layout())
        own->activate();
    resize(width(), std::min(sizeHint().height(), maximumHeight()));
}

void ScalePatternDialog::_close(ScalePatternEdit::Action action)
{
    // Stored before `done`, which emits the dialog's finishing signals; a slot on them may already
    // call `answer`.
    _action = action;
    // Delete counts as accepted just as Save does, so the caller has to look at the action and not
    // only at the dialog's result.
    done(action == ScalePatternEdit::Action::none ? QDialog::Rejected : QDialog::Accepted);
}

ScalePatternEdit ScalePatternDialog::answer() const
{
    ScalePatternEdit edit;
    edit.action = _action;
    // The form is read only for a save; with any other action `pattern` stays as
    // `ScalePatternEdit` creates it and carries nothing from the fields.
    if (_action == ScalePatternEdit::Action::save)
        edit.pattern = entered();
    return edit;
}

} // namespace tavlo
