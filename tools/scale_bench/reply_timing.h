#pragma once

#include <vector>

namespace tavlo::tools {

// Median, 99th percentile and worst of the times in `ns`, one line on stdout.
void scaleBenchReport(const char* what, std::vector<double>& ns);

// The parsers and the stream framer: one text line, one frame, one 512-byte chunk a call.
void timeScaleReplies();

// ScaleDevice::read against a prompt scale on a pseudo-terminal, N = 2: the time beyond the one
// 120 ms pause, for `runs` readings. False when no pseudo-terminal could be made.
bool timeScaleRead(int runs);

// The live weighing worker on a pseudo-terminal: how long a written line takes to reach
// `ScaleLive.last` on the UI thread, over `lines` lines, and what a silent scale costs in CPU.
// False when no pseudo-terminal could be made.
bool timeScaleLive(int lines);

} // namespace tavlo::tools
