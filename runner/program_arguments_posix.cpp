/*
 * Converts the `argv` entries after the program name, stopping at `argc` or a null entry,
 * whichever comes first.
 */
#include "runner/program_arguments.h"

namespace tavlo::runner {

QStringList programArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.append(argumentFromUtf8(QByteArrayView(argv[i])));
    return arguments;
}

} // namespace tavlo::runner
