/*
 * Reads the process's memory figures from Linux's /proc text and prints runs of them as table
 * rows; the reset answers through the same status reader.
 */
#include "tools/support/peak_memory.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavlo::tools {

double statusMb(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line "VmRSS:    2048 kB" loses its key and padding, leaving "2048 kB"; its first word,
        // in kB, gives 2.0.
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double resetPeakMemory()
{
    malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
    return statusMb("VmRSS:");
}

void printRowMb(const char* what, std::vector<double> values, const char* after)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::printf("  %-52s median %8.0f MB   worst %8.0f MB%s\n", what, values[values.size() / 2],
        values.back(), after);
}

} // namespace tavlo::tools
