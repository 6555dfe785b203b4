/*
 * Builds a card with an icon and a bold title, which inLang picks from an English and an Arabic
 * text; all of it happens in the constructor, and the title is not set again later.
 */
#include "tavlo/ui/shell/stand_in/rates_card.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"
#include "tavlo/app_scope.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

RatesCard::RatesCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ratesCard"));
    // Looked up from the card itself, which already has its parent at this point.
    const L& l = AppScope::of(this).l();
    // Gathers icon and title in one widget, since the card is given a single content widget.
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new quv::CatIcon(0xE8D4, 3, 32, 10, 18));
    auto* title = new QLabel(inLang(l, "Exchange rates", "أسعار الصرف"));
    quv::QuvTextStyle style = ThemeText::titleSmall();
    style.weight = 700;
    style.applyTo(title);
    row->addWidget(title, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new quv::CoatCard(inner, quv::CoatCardSpec().withInset({ 14, 10, 14, 10 })));
}

} // namespace tavlo
