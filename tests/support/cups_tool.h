#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tavlo::test {

// Runs one of CUPS's tools (lpadmin, lp, cupsenable, ...) against the test run's scheduler
// `server`; a failure is the test's unless `quiet` (for clean-up, where a queue may be gone).
inline bool cupsTool(const QString& server, const QString& program, QStringList arguments, bool quiet = false)
{
    arguments.prepend(server);
    arguments.prepend(QStringLiteral("-h"));
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (!quiet)
            ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

} // namespace tavlo::test
