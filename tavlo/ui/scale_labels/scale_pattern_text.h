#pragma once

#include <QString>

namespace tavlo {

class L;
struct ScalePattern;

// The sentence for one problem code of ScalePattern::problems, with the pattern's own numbers; an
// unknown code is shown as itself.
QString patternProblemText(const L& l, const QString& code, const ScalePattern& pattern);

// The pattern on one line: "Prefix 2 · 13 · Weight [7+5] /3 · Code starts at [2+5]", "*" for an
// empty prefix or a length of any.
QString describePattern(const L& l, const ScalePattern& pattern);

// The pattern's name, or "Pattern" when it has none.
QString patternTitle(const L& l, const ScalePattern& pattern);

// "Total price" for a total-price value (mode 2), else "Weight".
QString patternValueWord(const L& l, int mode);

} // namespace tavlo
