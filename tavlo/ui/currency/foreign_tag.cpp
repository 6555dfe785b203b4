/*
 * Supplies the colors that mark foreign currencies and a small tag that uses them. The tag reads
 * the colors once, when it is built, and hands its text straight to its label.
 */
#include "tavlo/ui/currency/foreign_tag.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/ui/controls/one_line_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavlo {

namespace {

constexpr char32_t exchangeGlyph = 0xEB70;

} // namespace

QColor Foreign::soft()
{
    return quv::Cat::soft(3);
}

// Takes the same palette index as `soft()`, so the two must be changed together to stay a matching
// pair.
QColor Foreign::ink()
{
    return quv::PicColors::of(3);
}

QColor Foreign::border()
{
    QColor c = ink();
    c.setAlphaF(0.45f);
    return c;
}

ForeignTag::ForeignTag(const QString& text, QWidget* parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("ForeignTag { background-color: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(Foreign::soft().name(QColor::HexArgb), Foreign::border().name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(5);
    row->addWidget(new quv::QuvGlyph(exchangeGlyph, Foreign::ink(), 16, this));
    _label = new OneLineLabel({}, this);
    _label->setObjectName(QStringLiteral("foreignTagText"));
    quv::T::bold(13.5, Foreign::ink()).applyTo(_label);
    // The stretch gives the label all the width that the icon leaves.
    row->addWidget(_label, 1);
    // Has to come after `_label` is created, because `setText` writes to it unchecked.
    setText(text);
}

QString ForeignTag::text() const
{
    return _label->text();
}

void ForeignTag::setText(const QString& text)
{
    _label->setText(text);
}

} // namespace tavlo
