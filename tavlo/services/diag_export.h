#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

class FileOps;

// The platform's save dialog, behind an interface so that tests can answer it.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The chosen path, or none when the user cancelled. `bytes` is what will be saved (some
    // platforms write it themselves); an empty title means the dialog's own.
    virtual std::optional<QString> choosePath(
        const QString& suggestedName, const QByteArray& bytes, const QString& title)
        = 0;
};

// "tavlo-diag-" + milliseconds since 1970 + ".txt".
QString diagExportName(qint64 msSinceEpoch);

// Saves the diagnostics log (current, then the older copy) where the user chooses. Failures reach
// the caller; a cancelled dialog does nothing.
void exportDiagLog(SaveFileChooser& chooser, FileOps* files = nullptr, std::function<qint64()> nowMs = {});

} // namespace tavlo
