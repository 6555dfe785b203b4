#pragma once

#include "tavlo/ui/page.h"

#include <QString>

namespace quv {
class QuvAppBar;
}

namespace tavlo {

// The page a home tile or a report entry opens while its own page is not in the program yet: the
// entry's title in the app bar and one line saying the page is on its way.
class ComingPage : public Page {
    Q_OBJECT
public:
    explicit ComingPage(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    quv::QuvAppBar* appBar() const { return _bar; }

private:
    quv::QuvAppBar* _bar;
};

} // namespace tavlo
