#pragma once

#include <QFuture>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

class QWidget;

namespace tavlo {

class L;
class Settings;

// The level a protected page opens with: everything but the locked sections, or everything.
enum class LockLevel { login, admin };

// The admin password, the locked settings sections and the recovery code. The operations that
// take a screen show their dialogs over it, reading the settings and texts of its access scope;
// once the screen is gone they stop quietly.
class SettingsLock {
public:
    SettingsLock() = delete;

    static constexpr int recoveryLength = 12;
    static QString recoveryAlphabet() { return QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"); }

    static bool locked(const Settings& settings, const QString& key);
    static QFuture<std::optional<LockLevel>> enter(QWidget* context);
    static QFuture<bool> askAdmin(QWidget* context);
    static QFuture<bool> allow(QWidget* context, const QString& key);
    static QFuture<bool> setAdmin(QWidget* context, const std::optional<QString>& title = std::nullopt);
    static QFuture<void> newRecoveryCode(QWidget* context);
    // Twelve symbols of the alphabet from the system's secure random source, as "XXXX-XXXX-XXXX".
    static QString makeRecoveryCode();
    static QFuture<bool> recover(QWidget* context);
    static QFuture<void> pickLocks(QWidget* context);
    // The lockable sections in the picker's order, with their labels in the language of `l`.
    static QList<QPair<QString, QString>> sections(const L& l);
    static QSet<QString> suggested();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    static QFuture<std::optional<LockLevel>> _ask(QWidget* context, bool adminOnly);
};

} // namespace tavlo
