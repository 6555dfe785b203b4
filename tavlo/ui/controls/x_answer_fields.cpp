/*
 * Builds one labelled input per attribute and mirrors the user's edits into the answer list owned
 * by the caller. Existing answers are read once, while the inputs are built; from then on data
 * flows one way, from an input through _store into the list and on to the callback. A change made
 * to the list from outside therefore does not show in the fields.
 */
#include "tavlo/ui/controls/x_answer_fields.h"

#include "tavlo/l10n/attribute_texts.h"
#include "tavlo/ui/controls/lang_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavlo {

XAnswerFields::XAnswerFields(const L* l, std::vector<db::XCenterDef> defs, std::vector<db::XAnswer>& answers,
    std::function<void()> onChange, QWidget* parent)
    : QWidget(parent)
    , _answers(answers)
    , _onChange(std::move(onChange))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const db::XCenterDef& def : defs) {
        const db::XCenter& attribute = def.attribute;
        column->addSpacing(12);
        auto* caption = new QLabel(labelOf(attribute), this);
        caption->setObjectName(QStringLiteral("xAnswerLabel"));
        column->addWidget(caption);
        // Points into the caller's vector, where a later append may move the elements. It is used
        // during construction alone; the handlers below capture the attribute itself instead.
        const db::XAnswer* given = _answerOf(attribute.id);
        if (attribute.type == 1) {
            auto* combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("xAnswer.%1").arg(attribute.id));
            for (const db::XCenterChoice& choice : def.choices)
                combo->addItem(choice.aNa, QVariant::fromValue<qint64>(choice.id));
            // A stored choice that is no longer offered selects nothing and shows its stored text
            // in place of a choice; the answer stays as it is until another choice is made.
            const int shown
                = given && given->row != 0 ? combo->findData(QVariant::fromValue<qint64>(given->row)) : -1;
            if (given && given->row != 0 && shown < 0)
                combo->setPlaceholderText(given->text);
            // Needed for -1 too: a combo box without a placeholder selects its first item when
            // items are added, which would look like an answer nobody gave.
            combo->setCurrentIndex(shown);
            caption->setBuddy(combo);
            // activated fires for a choice by the user and not for setCurrentIndex, so building
            // the form stores nothing.
            connect(combo, &QComboBox::activated, this,
                [this, attribute, choices = def.choices, combo](int index) {
                    const qint64 id = combo->itemData(index).toLongLong();
                    // Starts as an empty answer with row 0; the matching choice then supplies both
                    // its text and its id, so the text stays readable even if the choice is later
                    // withdrawn.
                    db::XAnswer answer { attribute.id, attribute.type, QString(), 0 };
                    for (const db::XCenterChoice& choice : choices) {
                        if (choice.id == id) {
                            answer.text = choice.aNa;
                            answer.row = choice.id;
                            break;
                        }
                    }
                    _store(std::move(answer));
                });
            column->addWidget(combo);
        } else {
            auto* field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("xAnswer.%1").arg(attribute.id));
            field->setPlaceholderText(inLang(l, AttributeTexts::answer));
            field->setText(given ? given->text : QString());
            // Type 4 just asks an on-screen keyboard for digits; the text itself is stored as
            // typed, number or not.
            field->setInputMethodHints(attribute.type == 4 ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
            caption->setBuddy(field);
            // textEdited ignores setText, so the initial text is not stored back. Clearing the
            // field stores an empty answer and does not remove the entry.
            connect(field, &QLineEdit::textEdited, this, [this, attribute](const QString& text) {
                _store(db::XAnswer { attribute.id, attribute.type, text.trimmed(), 0 });
            });
            column->addWidget(field);
        }
    }
}

QString XAnswerFields::labelOf(const db::XCenter& attribute)
{
    return attribute.required == 1 ? attribute.aNa + QStringLiteral(" *") : attribute.aNa;
}

// Returns the first answer with this id, or null when there is none. The pointer holds until the
// vector next grows.
const db::XAnswer* XAnswerFields::_answerOf(qint64 id) const
{
    for (const db::XAnswer& answer : _answers) {
        if (answer.id == id)
            return &answer;
    }
    return nullptr;
}

void XAnswerFields::_store(db::XAnswer answer)
{
    bool replaced = false;
    for (db::XAnswer& kept : _answers) {
        if (kept.id == answer.id) {
            kept = answer;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        _answers.push_back(std::move(answer));
    // Called after the write, so the callback already sees the new answer in the list.
    if (_onChange)
        _onChange();
}

} // namespace tavlo
