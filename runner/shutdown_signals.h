#pragma once

class QWidget;

namespace tavlo::runner {

// A shutdown asked of the program from outside (here SIGTERM, SIGINT or SIGHUP, which a system
// shutdown, a logout or a closed terminal sends; on Windows Ctrl+C and Ctrl+Break in the console)
// and the end of the desktop session close `window` as its close button does: the automatic
// backup, the settings on disk and the database closed, instead of the program being cut off with
// its write-ahead log still beside the data file. A request that comes while the window closes
// changes nothing. Call once, on the UI thread, before the event loop runs.
void closeOnShutdown(QWidget* window);

} // namespace tavlo::runner
