/*
 * Saves the log text to a file the user picks; the dialog and the write get the same bytes, read
 * before the dialog opens.
 */
#include "tavlo/services/diag_export.h"

#include "tavlo/services/diag.h"
#include "tavlo/services/file_ops.h"

#include <QDateTime>

namespace tavlo {

QString diagExportName(qint64 msSinceEpoch)
{
    return QStringLiteral("tavlo-diag-") + QString::number(msSinceEpoch) + QStringLiteral(".txt");
}

void exportDiagLog(SaveFileChooser& chooser, FileOps* files, std::function<qint64()> nowMs)
{
    const QByteArray bytes = Diag::dump().toUtf8();
    // An empty nowMs means the system clock.
    const qint64 now = nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
    const std::optional<QString> path = chooser.choosePath(diagExportName(now), bytes, QString());
    // An empty path counts as a cancel too.
    if (!path || path->isEmpty())
        return;
    (files ? *files : FileOps::real()).writeFlushed(*path, bytes);
}

} // namespace tavlo
