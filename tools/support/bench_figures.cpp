#include "tools/support/bench_figures.h"

#include <algorithm>

namespace tavlo::tools {

double Figures::median() const
{
    return percentile(0.5);
}

double Figures::worst() const
{
    return _samples.empty() ? 0 : *std::max_element(_samples.begin(), _samples.end());
}

double Figures::percentile(double fraction) const
{
    if (_samples.empty())
        return 0;
    std::vector<double> sorted = _samples;
    std::sort(sorted.begin(), sorted.end());
    const auto at = std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * fraction));
    return sorted[at];
}

double PairedFigures::ratio() const
{
    const double below = floor.median();
    return below > 0 ? program.median() / below : 0;
}

PairedFigures pairedRounds(
    int rounds, const std::function<double()>& program, const std::function<double()>& floor)
{
    PairedFigures figures;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            figures.program.add(program());
            figures.floor.add(floor());
        } else {
            figures.floor.add(floor());
            figures.program.add(program());
        }
    }
    return figures;
}

} // namespace tavlo::tools
