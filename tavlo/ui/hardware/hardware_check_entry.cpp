// The way into the device check page from outside the settings: its entry check.
#include "tavlo/core/when_finished.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/hardware/hardware_check_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace tavlo {

QFuture<void> HardwareCheckPage::openFrom(const ControlContext& ctx)
{
    const QPointer<QWidget> screen = ctx.screen;
    if (!screen)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> closed = promise->future();
    // Each wait is the screen's: once it goes nothing more happens and the answer is cancelled.
    const auto push = [promise, screen](LockLevel level) {
        if (!screen) {
            promise->finish();
            return;
        }
        whenFinished(open(screen, level), QCoreApplication::instance(),
            [promise](QFuture<void>) { promise->finish(); });
    };
    whenFinished(SettingsLock::enter(screen), screen.data(),
        [promise, screen, push](QFuture<std::optional<LockLevel>> entered) {
            std::optional<LockLevel> level;
            try {
                if (entered.resultCount() > 0)
                    level = entered.result();
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
                return;
            }
            if (!level || !screen) {
                promise->finish();
                return;
            }
            if (*level == LockLevel::admin
                || !SettingsLock::locked(ContextX::settings(screen), QStringLiteral("hardwareCheck"))) {
                push(*level);
                return;
            }
            whenFinished(SettingsLock::askAdmin(screen), screen.data(), [promise, push](QFuture<bool> right) {
                bool given = false;
                try {
                    given = right.resultCount() > 0 && right.result();
                } catch (...) {
                    given = false; // a password question that failed gave no right: the page stays shut
                }
                if (given)
                    push(LockLevel::admin);
                else
                    promise->finish();
            });
        });
    return closed;
}

} // namespace tavlo
