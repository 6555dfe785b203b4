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
    // The run at `percent` of the sorted runs (the one at index count * percent / 100); 0 without runs.
    double percentile(int percent) const;

private:
    std::vector<double> _samples;
};

// `runs` runs of `work`, each timed in milliseconds.
Figures timeRuns(int runs, const std::function<void()>& work);

// The program's runs beside its floor's, measured in the same rounds.
struct PairedFigures {
    Figures program;
    Figures floor;
    // The program's median over the floor's.
    double ratio() const;
};

enum class GoesFirst { program, floor };

// `rounds` rounds of the program's work and its floor's, each noting its own figures; the two take
// turns at going first (`first` in the first round), so the order decides nothing. `betweenRounds`
// runs after each round, outside both.
void takeTurns(int rounds, const std::function<void()>& program, const std::function<void()>& floor,
    GoesFirst first = GoesFirst::program, const std::function<void()>& betweenRounds = {});

// The same for a step and its floor that each answer their time.
PairedFigures pairedRounds(int rounds, const std::function<double()>& program,
    const std::function<double()>& floor, GoesFirst first = GoesFirst::program);

} // namespace tavlo::tools
