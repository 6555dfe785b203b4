#include "tavlo/ui/shell/gate.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/routes/shell_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_bar.h"
#include "tavlo/ui/shell/login_page.h"

#include <QVBoxLayout>

namespace tavlo {

Gate::Gate(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void Gate::refresh(bool force)
{
    const AppScope& scope = AppScope::of(this);
    const Settings& settings = scope.settings();
    const bool wantsLogin = settings.requireLogin() && settings.hasPassword() && !_passed;
    const Shows next = wantsLogin ? Shows::login : Shows::home;
    const QString locale = scope.l().localeCode();
    if (!force && next == _shows && locale == _locale && _page)
        return;
    _shows = next;
    _locale = locale;
    // Later: the login page may be the one calling, from inside its own click.
    if (_page) {
        layout()->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    QPointer<Gate> self(this);
    _page = buildGuarded(
        [this, next, self]() -> QWidget* {
            if (next == Shows::home)
                return homePage(this);
            return new LoginPage(
                [self] {
                    if (!self)
                        return;
                    self->_passed = true;
                    self->refresh();
                },
                this);
        },
        &scope.l());
    _page->setParent(this);
    layout()->addWidget(_page);
    // A gate not shown yet shows its page with itself, once it has its size: shown now, the
    // page would be polished and laid out at a made-up size first.
    if (isVisible())
        _page->show();
}

} // namespace tavlo
