#include "runner/program_arguments.h"

#include "runner/command_line_split.h"

namespace tavlo::runner {

QStringList programArguments(int, char**)
{
    // `argv` holds the arguments in the system's code page; the command line itself is UTF-16.
    const std::vector<std::u16string> split = splitCommandLine(processCommandLine());
    QStringList arguments;
    for (std::size_t i = 1; i < split.size(); ++i)
        arguments.append(argumentFromUtf16(QStringView(split[i].data(), qsizetype(split[i].size()))));
    return arguments;
}

} // namespace tavlo::runner
