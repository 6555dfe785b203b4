#include "tavlo/app_main.h"

#include "tavlo/app_scope.h"

#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// Shown until the application shell takes over the window.
QWidget* placeholderPage(bool customerDisplay)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title
        = new QLabel(customerDisplay ? QStringLiteral("Tavlo — شاشة العميل") : QStringLiteral("Tavlo"));
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    title->setFont(font);
    layout->addWidget(title);
    return page;
}

} // namespace

int appMain(const AppHost& host)
{
    if (!host.window)
        return 1;
    const bool customerDisplay = host.arguments.contains(QStringLiteral("custdisplay"));
    host.window->setCentralWidget(placeholderPage(customerDisplay));
    return 0;
}

} // namespace tavlo
