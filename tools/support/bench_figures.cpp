/*
 * Collects timed samples and reduces them to single figures. Work is either timed alone, run after
 * run, or alternated with a floor so that both are sampled in the same rounds and their medians
 * can be divided.
 */
#include "tools/support/bench_figures.h"

#include <algorithm>

namespace tavlo::tools {

double Figures::median() const
{
    return percentile(50);
}

double Figures::worst() const
{
    return _samples.empty() ? 0 : *std::max_element(_samples.begin(), _samples.end());
}

double Figures::percentile(int percent) const
{
    if (_samples.empty())
        return 0;
    std::vector<double> sorted = _samples;
    std::sort(sorted.begin(), sorted.end());
    // Four runs at 50 percent give index 4 * 50 / 100 = 2, the upper middle; at 100 percent the
    // index 4 is clamped to 3, the last run.
    const auto at = std::min(sorted.size() - 1, sorted.size() * std::size_t(percent) / 100);
    return sorted[at];
}

Figures timeRuns(int runs, const std::function<void()>& work)
{
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        work();
        figures.add(msSince(t));
    }
    return figures;
}

double PairedFigures::ratio() const
{
    const double below = floor.median();
    // A floor without runs has median 0, so the ratio is then 0 instead of a division by zero.
    return below > 0 ? program.median() / below : 0;
}

void takeTurns(int rounds, const std::function<void()>& program, const std::function<void()>& floor,
    GoesFirst first, const std::function<void()>& betweenRounds)
{
    for (int round = 0; round < rounds; ++round) {
        // Even rounds follow `first` and odd ones reverse it: with the floor first, round 0
        // compares true with false and starts the floor, round 1 starts the program.
        const bool programFirst = (round % 2 == 0) == (first == GoesFirst::program);
        if (programFirst) {
            program();
            floor();
        } else {
            floor();
            program();
        }
        if (betweenRounds)
            betweenRounds();
    }
}

PairedFigures pairedRounds(
    int rounds, const std::function<double()>& program, const std::function<double()>& floor, GoesFirst first)
{
    PairedFigures figures;
    takeTurns(
        rounds, [&] { figures.program.add(program()); }, [&] { figures.floor.add(floor()); }, first);
    return figures;
}

} // namespace tavlo::tools
