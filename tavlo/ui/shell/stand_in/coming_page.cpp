/*
 * Builds a page from an app bar with the caller's title and one centred line of text below it; the
 * bar is the only keeper of the title, which title() reads back from there, and its back signal
 * goes to closeIfTop.
 */
#include "tavlo/ui/shell/stand_in/coming_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/app_scope.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/shell/navigator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

ComingPage::ComingPage(const QString& title, QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("comingPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(title);
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    auto* line = new QLabel(HomeTexts::coming.of(l()));
    line->setObjectName(QStringLiteral("comingText"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    quv::QuvTextStyle style = ThemeText::bodyLarge();
    style.colour = ThemeText::outline();
    style.applyTo(line);
    // The stretch gives the label the free height under the bar, so its text stands in the middle
    // of it.
    column->addWidget(line, 1);
}

QString ComingPage::title() const
{
    return _bar->title();
}

} // namespace tavlo
