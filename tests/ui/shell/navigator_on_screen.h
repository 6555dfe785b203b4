#pragma once

#include "tavlo/ui/shell/navigator.h"

#include <QScreen>
#include <QWidget>

namespace tavlo::test {

// A page stack over all of `root`, `home` its first page, with `root` filling the screen: what
// lies off the screen cannot be pressed.
inline Navigator* navigatorOnScreen(QWidget* root, QWidget*& home)
{
    root->setGeometry(root->screen()->availableGeometry());
    home = new QWidget;
    auto* nav = new Navigator(home, root);
    nav->setGeometry(root->rect());
    nav->show();
    return nav;
}

} // namespace tavlo::test
