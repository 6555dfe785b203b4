#pragma once

#include <vector>

namespace tavlo {

// A sum of doubles kept exactly, as parts that do not overlap (smallest first), so that taking a
// value away again leaves the sum exactly as it was before, whatever was added in between, and no
// order of the values changes it. Its value is the exact sum rounded once to the nearest double.
class ExactSum {
public:
    void add(double x);
    double value() const;
    // The parts, smallest first: adding them to an empty sum gives this one again.
    const std::vector<double>& parts() const { return _parts; }
    // False once a value was not finite or the sum overflowed: its value is then not known.
    bool known() const { return _known; }

private:
    std::vector<double> _parts;
    bool _known = true;
};

} // namespace tavlo
