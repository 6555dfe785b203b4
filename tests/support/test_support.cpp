/*
 * Runs the calling thread's event loop until a condition holds or a deadline passes, and builds
 * the file paths and byte arrays that tests take as input.
 */
#include "support/test_support.h"

#include <QEventLoop>

namespace tavlo::test {

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // The condition gets one last look, as it may have come true since the loop tested it.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(TAVLO_FIXTURES_DIR "/") + name;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace tavlo::test
