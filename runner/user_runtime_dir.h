#pragma once

#include <QString>

namespace tavlo::runner {

// The folder for this user's running-program files outside Windows: $XDG_RUNTIME_DIR when it is a
// real folder of this user's that nobody else may enter, else "tavlo-runtime-<uid>" in the
// temporary folder, made owner-only when missing. Empty when neither can be trusted; `why` then
// says why. Reads the environment only: it runs before the application object exists.
QString userRuntimeDir(QString* why = nullptr);

// Whether `path` is a folder (not a link) owned by this user that only this user may enter.
bool isOwnerOnlyDir(const QString& path);

} // namespace tavlo::runner
