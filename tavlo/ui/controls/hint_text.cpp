#include "tavlo/ui/controls/hint_text.h"

#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/short_lookup.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

HintText::HintText(const L* l, const QString& text, const QString& shortKey, QWidget* parent,
    std::optional<QFont> style, std::optional<Qt::Alignment> textAlign)
    : QWidget(parent)
    , _text(text)
{
    const std::optional<ShortHint> entry = lookUpShort(l, text, shortKey);
    if (entry)
        _longText = entry->longText;
    _toggleLabel = entry && entry->isHint ? inLang(l, "How?", "كيف؟") : inLang(l, "Details", "التفاصيل");

    const Qt::Alignment align = textAlign.value_or(Qt::AlignLeading);
    const bool centred = align & Qt::AlignHCenter;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("hintText"));
    label->setWordWrap(true);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (style)
        label->setFont(*style);
    column->addWidget(label);

    const QString longTrimmed = _longText.trimmed();
    if (longTrimmed.isEmpty() || _longText == text)
        return;

    _toggle = new QToolButton(this);
    _toggle->setObjectName(QStringLiteral("moreTextToggle"));
    _toggle->setAutoRaise(true);
    _toggle->setCursor(Qt::PointingHandCursor);
    _toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont toggleFont = look::textFont(13);
    toggleFont.setWeight(QFont::DemiBold);
    _toggle->setFont(toggleFont);
    _toggle->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; border-radius: 8px; padding: 2px; }")
            .arg(look::accent().name()));
    column->addWidget(_toggle, 0, centred ? Qt::AlignHCenter : Qt::AlignLeading);

    _long = new QLabel(_longText, this);
    _long->setObjectName(QStringLiteral("moreTextLong"));
    _long->setWordWrap(true);
    _long->setAlignment(align | Qt::AlignTop);
    _long->setFont(look::textFont(13));
    _long->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
            .arg(look::coatShade().name(), look::sub().name()));
    column->addSpacing(2);
    column->addWidget(_long);
    _long->setVisible(false);

    connect(_toggle, &QToolButton::clicked, this, &HintText::toggle);
    _toggle->setText(look::glyph(look::Glyph::Unfold) + QStringLiteral(" ") + _toggleLabel);
}

void HintText::toggle()
{
    if (!_toggle)
        return;
    _open = !_open;
    _long->setVisible(_open);
    _toggle->setText(
        look::glyph(_open ? look::Glyph::Fold : look::Glyph::Unfold) + QStringLiteral(" ") + _toggleLabel);
}

} // namespace tavlo
