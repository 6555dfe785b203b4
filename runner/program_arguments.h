#pragma once

#include "runner/argument_cut.h"

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

namespace tavlo::runner {

// The program's own arguments, after the program name, exactly as the system gave them, for the
// application module: none gives an empty list; an argument that is not valid text keeps its
// place as an empty text. Here they come from `argv`; on Windows from the process's command line
// (the system's splitter), so `argv` is not read there. Call it before the application object
// exists: that removes the toolkit's own options from `argv`.
QStringList programArguments(int argc, char** argv);

// The longest argument handed on, in UTF-16 units; the Windows command line holds no more.
inline constexpr qsizetype argumentLimit = qsizetype(argumentUnitLimit);

// One argument from UTF-8 bytes: empty when they are not valid UTF-8, cut at `argumentLimit`
// units (before a character that would be split).
QString argumentFromUtf8(QByteArrayView bytes);
// One argument from UTF-16 units: empty when they hold a lone surrogate, cut as above.
QString argumentFromUtf16(QStringView units);

} // namespace tavlo::runner
