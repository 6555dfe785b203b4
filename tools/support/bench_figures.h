#pragma once

#include <QElapsedTimer>

#include <cstddef>
#include <functional>
#include <vector>

namespace tavlo::tools {

// Milliseconds on `t` so far, to the nanosecond.
inline double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The runs of one timed step: their median and worst, whatever unit they were taken in.
class Figures {
public:
    Figures() = default;
    Figures(std::vector<double> samples)
        : _samples(std::move(samples))
    {
    }

    void add(double value) { _samples.push_back(value); }
    bool empty() const { return _samples.empty(); }
    std::size_t count() const { return _samples.size(); }
    const std::vector<double>& samples() const { return _samples; }
    // The middle run, the upper one of an even count; 0 without runs.
    double median() const;
    double worst() const;
    // The run that `fraction` (0 to 1) of the runs do not exceed, the upper one between two.
    double percentile(double fraction) const;

private:
    std::vector<double> _samples;
};

// The program's runs beside its floor's, measured in the same rounds.
struct PairedFigures {
    Figures program;
    Figures floor;
    // The program's median over the floor's.
    double ratio() const;
};

// `rounds` rounds of the program's step and its floor, each answering its time; the two take turns
// at going first (the program in even rounds), so the order decides nothing.
PairedFigures pairedRounds(
    int rounds, const std::function<double()>& program, const std::function<double()>& floor);

} // namespace tavlo::tools
