// Typed numbers: parse and parseProblem over any text, and the shown forms of any double.
#include "tavlo/core/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using tavlo::Fmt;

namespace {

[[noreturn]] void fuzzNumberFail(const char* what)
{
    std::printf("property broken: %s\n", what);
    std::abort();
}

// A text may be without a value and without a problem code; what must not happen is both at once.
void checkText(const QString& text)
{
    const std::optional<double> value = Fmt::parse(text);
    const std::optional<QString> problem = Fmt::parseProblem(text);
    if (value && !std::isfinite(*value))
        fuzzNumberFail("parse gave a value that is not finite");
    if (value && problem)
        fuzzNumberFail("a parsed text has a problem");
    if (problem && *problem != QStringLiteral("comma") && *problem != QStringLiteral("bad"))
        fuzzNumberFail("unknown problem code");
}

// The formatters and rounders run before the range test, so NaN, infinities and huge values pass
// through them too; only the read-back is limited to finite values below 1e13 in size.
void checkValue(double x, int decimals)
{
    const QString money = Fmt::money(x);
    Fmt::qty(x);
    Fmt::weight(x, decimals);
    const double rounded = tavlo::r2(x);
    Fmt::roundWeight(decimals, x);
    if (!std::isfinite(x) || std::fabs(x) >= 1e13)
        return;
    // A shown amount reads back as the rounded amount.
    const std::optional<double> back = Fmt::parse(money);
    // The comparison is exact, with no tolerance; a negative zero still equals zero.
    if (!back || *back != rounded)
        fuzzNumberFail("money text does not read back as r2");
    if (Fmt::money(rounded) != money)
        fuzzNumberFail("money of r2 differs from money");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    checkText(QString::fromUtf8(bytes, qsizetype(size)));
    // The same bytes as UTF-16 code units, lone surrogates included.
    checkText(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
    // Nine bytes are needed: eight for the double, copied with memcpy because data may not be
    // aligned for one, and a ninth for the decimals, read as signed so that it runs from -128 to
    // 127.
    if (size >= sizeof(double) + 1) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        checkValue(x, int(static_cast<signed char>(data[sizeof x])));
    }
    return 0;
}
