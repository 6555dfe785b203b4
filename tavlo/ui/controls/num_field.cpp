/*
 * Implements the number input: a filter drops foreign characters, the text stays as typed, and an
 * error line below explains what is wrong with it. A change of text marks the field as interacted
 * and runs refreshError(), which asks numberProblem() first and falls back to the caller's error
 * text. User edits also report the parsed number through onChanged. The line edit is the only
 * holder of the value; text() and value() read it afresh.
 */
#include "tavlo/ui/controls/num_field.h"

#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/text_field_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

namespace tavlo {

namespace {

// Judges single characters only, not their order or number: "1.2.3" gets through, and whether it
// reads as a number is left to Fmt::parse().
bool allowedChar(QChar c, bool allowNegative)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9)
        || u == u'.' || u == u',' || u == 0x066B || u == 0x066C || (allowNegative && u == u'-');
}

// Drops every character that a number input does not take, from typing and pasting alike, and
// keeps the rest.
class NumberFilter : public QValidator {
public:
    NumberFilter(bool allowNegative, QObject* parent)
        : QValidator(parent)
        , _allowNegative(allowNegative)
    {
    }

    // Rewrites the input in place and accepts the result. Returning Invalid would make the line
    // edit refuse a whole paste because of one foreign character.
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            // The caret moves back once for each character dropped before it: "12a3" with the
            // caret at 3 becomes "123" with the caret at 2.
            if (allowedChar(input[i], _allowNegative))
                kept += input[i];
            else if (i < pos)
                --newPos;
        }
        input = kept;
        pos = newPos;
        return Acceptable;
    }

private:
    bool _allowNegative;
};

} // namespace

std::optional<QString> numberProblem(const L* l, const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = Fmt::parse(text);
    if (!value) {
        // A misplaced comma gets its own hint, since the general message would not tell the user
        // what to change.
        if (Fmt::parseProblem(text) == QStringLiteral("comma"))
            return inLang(l, UiTexts::numberCommaHint);
        return inLang(l, "Invalid number", "رقم غير صحيح");
    }
    // The limit itself is allowed: 1000000000000 passes and 1000000000001 gets the message.
    if (*value > 1e12)
        return inLang(l, "Larger than allowed (", "أكبر من الحد المسموح (") + Fmt::qty(1e12)
            + QLatin1Char(')');
    return std::nullopt;
}

NumField::NumField(const L* l, const QString& label, NumFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , _l(l)
    , _options(std::move(options))
{
    // The label, the input and its suffix are the box the touch keyboard keeps in view.
    TextFieldBox::markDecorated(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    _caption = new QLabel(label, this);
    _caption->setObjectName(QStringLiteral("numLabel"));
    column->addWidget(_caption);

    // The number and its suffix read left to right in both languages.
    auto* rowBox = new QWidget(this);
    rowBox->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _input = new QLineEdit(rowBox);
    _input->setObjectName(QStringLiteral("numInput"));
    _input->setLayoutDirection(Qt::LeftToRight);
    _input->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _input->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    // The filter is a child of the input and is deleted with it.
    _input->setValidator(new NumberFilter(_options.allowNegative, _input));
    _caption->setBuddy(_input);
    if (_options.fillColor) {
        QPalette pal = _input->palette();
        pal.setColor(QPalette::Base, *_options.fillColor);
        _input->setPalette(pal);
    }
    row->addWidget(_input, 1);
    _suffix = new QLabel(QStringLiteral(" ") + _options.suffix, rowBox);
    _suffix->setObjectName(QStringLiteral("numSuffix"));
    _suffix->setVisible(!_options.suffix.isEmpty());
    row->addWidget(_suffix);
    if (_options.suffixIcon) {
        _options.suffixIcon->setParent(rowBox);
        row->addWidget(_options.suffixIcon);
    }
    column->addWidget(rowBox);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("numError"));
    _error->setWordWrap(true);
    QPalette errorPal = _error->palette();
    errorPal.setColor(QPalette::WindowText, QColor(0xFFB3261E));
    _error->setPalette(errorPal);
    column->addWidget(_error);

    setEnabled(_options.enabled);
    // Calling setFocus() on the whole field lands in the input, so owners need not reach for it.
    setFocusProxy(_input);

    // Any change of the text, by typing or through the keypad, counts as interaction.
    connect(_input, &QLineEdit::textChanged, this, [this] {
        // setText() gets here too when it changes the text, so a value filled in by code is
        // checked like a typed one.
        _interacted = true;
        refreshError();
    });
    // textEdited, unlike textChanged, stays silent on setText(), so an owner can fill the field
    // from inside its own handler without calling itself again.
    connect(_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_options.onChanged)
            _options.onChanged(Fmt::parse(text));
    });
    // Runs once before any interaction, to show an error text given in the options or else hide
    // the empty line.
    refreshError();
}

QString NumField::text() const
{
    return _input->text();
}

void NumField::setText(const QString& text)
{
    _input->setText(text);
}

void NumField::setSuffixIcon(QWidget* icon)
{
    if (!icon)
        return;
    QWidget* rowBox = _input->parentWidget();
    icon->setParent(rowBox);
    rowBox->layout()->addWidget(icon);
    // Qt leaves a child hidden when it is added to a parent already on screen, so the icon has to
    // be shown explicitly.
    icon->show();
}

std::optional<double> NumField::value() const
{
    return Fmt::parse(_input->text());
}

void NumField::setErrorText(std::optional<QString> errorText)
{
    // Stored even while the field's own problem is on show; it appears once that problem is gone.
    _options.errorText = std::move(errorText);
    refreshError();
}

void NumField::setLabel(const QString& label)
{
    _caption->setText(label);
}

void NumField::setSuffix(const QString& suffix)
{
    _options.suffix = suffix;
    _suffix->setText(QStringLiteral(" ") + suffix);
    _suffix->setVisible(!suffix.isEmpty());
}

QString NumField::errorLine() const
{
    return _error->text();
}

void NumField::refreshError()
{
    // The field's own problem wins over the caller's text. Typing 2000000000000 shows the size
    // limit; emptying the field brings the caller's text back.
    std::optional<QString> line = _interacted ? numberProblem(_l, _input->text()) : std::nullopt;
    if (!line)
        line = _options.errorText;
    const QString shown = line.value_or(QString());
    _error->setText(shown);
    _error->setVisible(!shown.isEmpty());
    if (!shown.isEmpty()) {
        // At most two lines.
        _error->setMaximumHeight(_error->fontMetrics().lineSpacing() * 2 + 2);
    }
}

void NumField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the focus on the first show only, so coming back to a page does not pull the focus
    // from where the user left it.
    if (_options.autofocus && !_focusedOnce) {
        _focusedOnce = true;
        _input->setFocus();
    }
}

} // namespace tavlo
