// The way into the device check page from outside the settings: its entry check.
#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/hardware/hardware_check_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <optional>

namespace tavlo {

namespace {

// The answer of a password question, where one that failed is a "no": it gave no right, and the
// page stays shut.
QFuture<bool> noOnFailure(QFuture<bool> question, QObject* guard)
{
    return thenOn(std::move(question), guard, [](QFuture<bool> asked) {
        try {
            return asked.resultCount() > 0 && asked.result();
        } catch (...) {
            return false;
        }
    });
}

} // namespace

QFuture<void> HardwareCheckPage::openFrom(const ControlContext& ctx)
{
    const QPointer<QWidget> screen = ctx.screen;
    if (!screen)
        return QtFuture::makeReadyFuture();
    auto given = std::make_shared<std::optional<LockLevel>>();
    // The questions are the screen's: once it goes nothing more happens and the answer is
    // cancelled.
    QFuture<void> asked
        = Flow(screen.data(), nullptr)
              .then([screen] { return SettingsLock::enter(screen); })
              .then([screen, given](const std::optional<LockLevel>& level) {
                  if (!level)
                      throw Flow::Finish();
                  if (*level == LockLevel::admin
                      || !SettingsLock::locked(ContextX::settings(screen), QStringLiteral("hardwareCheck"))) {
                      *given = level;
                      throw Flow::Finish();
                  }
                  return noOnFailure(SettingsLock::askAdmin(screen), screen);
              })
              .then([given](bool right) {
                  if (right)
                      *given = LockLevel::admin;
              })
              .start();
    // The page, once opened, is waited for whatever becomes of the screen meanwhile.
    QObject* app = QCoreApplication::instance();
    return Flow(app, nullptr)
        .then([asked] { return asked; })
        .then([screen, given, app] {
            return *given && screen ? endOf(open(screen, **given), app) : QtFuture::makeReadyFuture();
        })
        .start();
}

} // namespace tavlo
