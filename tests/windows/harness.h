#pragma once

#include <cstdio>
#include <string>

// A small assert harness for the test programs that run under Wine, where GoogleTest is not
// built: each check prints its failure with the line, and the program ends with the totals.
namespace tavlo::wintest {

struct Totals {
    int passed = 0;
    int failed = 0;
};

inline Totals& totals()
{
    static Totals t;
    return t;
}

inline bool check(bool ok, const char* what, const char* file, int line, const std::string& detail = {})
{
    if (ok) {
        ++totals().passed;
        return true;
    }
    ++totals().failed;
    std::fprintf(
        stderr, "%s:%d: failed: %s%s%s\n", file, line, what, detail.empty() ? "" : " -- ", detail.c_str());
    std::fflush(stderr);
    return false;
}

// Printable bytes for a failure's text: hex for anything outside plain ASCII letters.
inline std::string shown(const std::string& bytes)
{
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

// The closing line; the exit code says whether everything passed.
inline int finish(const char* suite)
{
    std::fprintf(stderr, "%s: %d passed, %d failed\n", suite, totals().passed, totals().failed);
    std::fflush(stderr);
    return totals().failed == 0 && totals().passed > 0 ? 0 : 1;
}

} // namespace tavlo::wintest

#define WT_CHECK(cond) ::tavlo::wintest::check(bool(cond), #cond, __FILE__, __LINE__)
// Each side is evaluated once.
#define WT_CHECK_EQ(a, b)                                                                                    \
    [&](const std::string& got, const std::string& want) {                                                   \
        return ::tavlo::wintest::check(got == want, #a " == " #b, __FILE__, __LINE__,                        \
            "got " + ::tavlo::wintest::shown(got) + ", want " + ::tavlo::wintest::shown(want));              \
    }(std::string(a), std::string(b))
#define WT_CHECK_NUM(a, b)                                                                                   \
    [&](auto got, auto want) {                                                                               \
        return ::tavlo::wintest::check(got == want, #a " == " #b, __FILE__, __LINE__,                        \
            "got " + std::to_string(got) + ", want " + std::to_string(want));                                \
    }((a), (b))
