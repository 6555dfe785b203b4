/*
 * Builds the progress bars shown while something runs; a range from 0 to 0 makes QProgressBar show
 * a busy animation in place of a share done.
 */
#include "tavlo/ui/controls/waiting_panel.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace tavlo {

QWidget* waitingPanel(const QString& barName)
{
    // Has no parent, so the caller must place or delete it; the bar becomes its child through the
    // layout.
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    auto* bar = new QProgressBar;
    bar->setObjectName(barName);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    column->addStretch(1);
    column->addWidget(bar, 0, Qt::AlignCenter);
    column->addStretch(1);
    return panel;
}

QProgressBar* thinBusyBar(const QString& name)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    QSizePolicy keepsPlace = bar->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    bar->setSizePolicy(keepsPlace);
    // Hidden explicitly, so showing the parent later does not bring the bar up; it needs a show of
    // its own.
    bar->hide();
    return bar;
}

} // namespace tavlo
