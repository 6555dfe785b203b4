#pragma once

#include <QString>

namespace tavlo::tools {

// The item search sheet's rows of perf_bench (--only sheet): the sheet as the editor opens it
// (pickItem over the database's kept catalogue) on a file of 100,000 items, beside the bare
// catalogue search over the same keys. `cacheKiB` is --cache (0: as opened).
void sheetRows(const QString& file, int runs, int cacheKiB);

// A fresh process's part of those rows (perf_bench --sheet-child WORK FILE): "sheet" opens the
// sheet and types the keys once, "floor" runs the bare search over the same keys instead. Prints
// the first open's ms, the peak resident size over the catalogue's own and the catalogue's own,
// in MiB.
int sheetChild(const QString& work, const QString& file, int cacheKiB);

} // namespace tavlo::tools
