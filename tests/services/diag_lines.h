#pragma once

#include "tavlo/services/diag.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace tavlo::test {

// The lines of one tag ("printer", "drawer", …) in the diagnostics log of `logDir`, without their
// time stamp and tag; none when there is no log yet.
inline QStringList diagLines(const QString& logDir, const QString& tag)
{
    Diag::flush();
    QFile file(QDir(logDir).filePath(QStringLiteral("tavlo-diag.log")));
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QString marker = QStringLiteral("[") + tag + QStringLiteral("] ");
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            lines << line.mid(at + marker.size());
    }
    return lines;
}

} // namespace tavlo::test
