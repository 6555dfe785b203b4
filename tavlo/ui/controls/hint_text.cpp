/*
 * Looks up a longer explanation for a short text and hands both to the MoreText base, which folds
 * and unfolds it. The base wants the long text and toggle label in its constructor, so the public
 * constructor does the lookup first and delegates to the private one.
 */
#include "tavlo/ui/controls/hint_text.h"

#include "tavlo/core/ui_texts.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/short_lookup.h"

#include <QLabel>

namespace tavlo {

HintText::Found HintText::find(const L* l, const QString& text, const QString& shortKey)
{
    // Without an entry the long text is empty and the label is the details one.
    const std::optional<ShortHint> entry = lookUpShort(l, text, shortKey);
    return { entry ? entry->longText : QString(),
        entry && entry->isHint ? inLang(l, UiTexts::howToggle) : inLang(l, UiTexts::detailsToggle) };
}

HintText::HintText(const L* l, const QString& text, const QString& shortKey, QWidget* parent,
    std::optional<quv::QuvTextStyle> style, std::optional<Qt::Alignment> textAlign)
    : HintText(find(l, text, shortKey), text, parent, style, textAlign)
{
}

// Bases are initialised before members, so the base gets `found` before its strings are moved out.
HintText::HintText(Found found, const QString& text, QWidget* parent, std::optional<quv::QuvTextStyle> style,
    std::optional<Qt::Alignment> textAlign)
    : quv::MoreText(text, found.longText, found.toggleLabel, style, textAlign, parent)
    , _text(text)
    , _longText(std::move(found.longText))
    , _toggleLabel(std::move(found.toggleLabel))
{
    textLabel()->setObjectName(QStringLiteral("hintText"));
    textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

} // namespace tavlo
