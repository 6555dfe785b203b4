#include "tavlo/core/exact_sum.h"

#include <cmath>
#include <utility>

namespace tavlo {

void ExactSum::add(double x)
{
    if (!_known)
        return;
    if (!std::isfinite(x)) {
        _known = false;
        _parts.clear();
        return;
    }
    // Each part in turn takes what of x it can hold exactly; the rounding errors stay as parts.
    size_t kept = 0;
    for (size_t j = 0; j < _parts.size(); ++j) {
        double y = _parts[j];
        if (std::abs(x) < std::abs(y))
            std::swap(x, y);
        const double hi = x + y;
        const double lo = y - (hi - x);
        if (lo != 0.0)
            _parts[kept++] = lo;
        x = hi;
    }
    if (!std::isfinite(x)) {
        _known = false;
        _parts.clear();
        return;
    }
    _parts.resize(kept);
    if (x != 0.0 || kept == 0)
        _parts.push_back(x);
}

double ExactSum::value() const
{
    size_t n = _parts.size();
    if (n == 0)
        return 0.0;
    double hi = _parts[--n];
    double lo = 0.0;
    // From the largest part down, until the sum stops being exact.
    while (n > 0) {
        const double x = hi;
        const double y = _parts[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0.0)
            break;
    }
    // A tie between two doubles is broken by the parts below it, which say on which side the
    // exact sum lies.
    if (n > 0 && ((lo < 0.0 && _parts[n - 1] < 0.0) || (lo > 0.0 && _parts[n - 1] > 0.0))) {
        const double y = lo * 2.0;
        const double x = hi + y;
        if (y == x - hi)
            hi = x;
    }
    return hi;
}

} // namespace tavlo
