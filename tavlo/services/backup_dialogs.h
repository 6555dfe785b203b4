#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The platform's file dialogs of the backups, behind an interface so that tests can answer them.
class BackupDialogs {
public:
    virtual ~BackupDialogs() = default;
    // A save dialog with this title and suggested file name: the chosen path, or none.
    virtual QFuture<std::optional<QString>> chooseSavePath(const QString& title, const QString& suggestedName)
        = 0;
    // An open dialog for one file of any type: the chosen path, or none.
    virtual QFuture<std::optional<QString>> chooseOpenPath() = 0;
};

} // namespace tavlo
