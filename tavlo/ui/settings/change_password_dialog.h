#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tavlo {

class L;
class Settings;

// The login password's dialog of the settings page. The current password is asked when
// `askCurrent`; only "Save" goes on, and its checks run in this order: the current password, at
// least 4 characters, the confirmation. The first that fails shows its sentence and nothing is
// stored; else the new password is stored and "Saved" shows. Ends once the dialog has closed (or
// its screen went).
class ChangePasswordDialog {
public:
    ChangePasswordDialog() = delete;

    static constexpr int minLength = 4;

    static QFuture<void> open(QWidget* context, bool askCurrent);
    // The sentence that refuses the answer, or none when it may be stored.
    static std::optional<QString> refusal(const L& l, Settings& settings, bool askCurrent,
        const QString& current, const QString& password, const QString& confirmation);
};

} // namespace tavlo
