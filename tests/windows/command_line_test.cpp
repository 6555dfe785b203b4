// The system's command-line splitter and the argument cut, as the program reads its arguments on
// Windows: a table of command lines, and real child processes started with them.

#include "child_process.h"
#include "harness.h"

#include "runner/argument_cut.h"
#include "runner/command_line_split.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tavlo::runner;
using Units = std::u16string;

std::string unitsHex(const Units& units)
{
    std::string hex;
    char four[8];
    for (char16_t u : units) {
        std::snprintf(four, sizeof four, "%04x", unsigned(u));
        hex += four;
    }
    return hex;
}

std::string joined(const std::vector<Units>& arguments)
{
    std::string text;
    for (const Units& a : arguments)
        text += "[" + unitsHex(a) + "]";
    return text;
}

// The program name and the arguments after it, as the splitter gives them.
void theSplitterFollowsTheSystemsRules()
{
    struct Case {
        Units line;
        std::vector<Units> arguments;
    };
    const Case cases[] = {
        { u"tavlo.exe", { u"tavlo.exe" } },
        { u"\"C:\\Program Files\\Tavlo\\tavlo.exe\" --open",
            { u"C:\\Program Files\\Tavlo\\tavlo.exe", u"--open" } },
        // The second argument holds a blank inside quotes; the quotes go.
        { u"tavlo.exe first \"second one\"", { u"tavlo.exe", u"first", u"second one" } },
        { u"tavlo.exe \"\" x", { u"tavlo.exe", u"", u"x" } },
        // Backslashes are literal except before a quote.
        { u"tavlo.exe C:\\data\\ \"a\\\"b\" \"c\\\\\"", { u"tavlo.exe", u"C:\\data\\", u"a\"b", u"c\\" } },
        { u"tavlo.exe   many    blanks\ttab", { u"tavlo.exe", u"many", u"blanks", u"tab" } },
        // Arabic and a character outside the basic plane arrive as they are.
        { u"tavlo.exe \u0645\u062a\u062c\u0631 \U0001F600",
            { u"tavlo.exe", u"\u0645\u062a\u062c\u0631", u"\U0001F600" } },
    };
    for (const Case& c : cases)
        WT_CHECK_EQ(joined(splitCommandLine(c.line)), joined(c.arguments));
}

void theCutKeepsWholeCharacters()
{
    struct Case {
        Units units;
        std::size_t kept;
    };
    const Units limit(argumentUnitLimit, u'a');
    Units straddling(argumentUnitLimit - 1, u'a');
    straddling += u"\U0001F600";
    const Case cases[] = {
        { u"", 0 },
        { u"plain", 5 },
        { u"\U0001F600", 2 },
        { limit, argumentUnitLimit },
        { limit + u"more", argumentUnitLimit },
        // A pair that the limit would split goes whole.
        { straddling, argumentUnitLimit - 1 },
        { Units(1, char16_t(0xD800)), invalidArgument },
        { u"a" + Units(1, char16_t(0xDC00)) + u"b", invalidArgument },
        { Units(1, char16_t(0xDC00)) + Units(1, char16_t(0xD800)), invalidArgument },
    };
    for (const Case& c : cases)
        WT_CHECK_NUM(argumentUnitsKept(c.units.data(), c.units.size()), c.kept);
}

// A child of this program started with `arguments` after its name: what it read of its own
// command line, one argument a line.
std::vector<std::string> childReads(const Units& arguments)
{
    tavlo::wintest::ChildProcess child(
        {}, L"--child " + std::wstring(reinterpret_cast<const wchar_t*>(arguments.c_str())));
    std::vector<std::string> lines;
    if (!WT_CHECK(child.started()))
        return lines;
    const std::string text = child.all();
    WT_CHECK_NUM(child.exitCode(), 0ul);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start - (end > start && text[end - 1] == '\r' ? 1 : 0)));
    return lines;
}

// The child: every argument after "--child", as the program hands it on.
int childRole()
{
    const std::vector<Units> split = splitCommandLine(processCommandLine());
    for (std::size_t i = 2; i < split.size(); ++i) {
        const std::size_t kept = argumentUnitsKept(split[i].data(), split[i].size());
        std::printf("%s\n", kept == invalidArgument ? "invalid" : unitsHex(split[i].substr(0, kept)).c_str());
    }
    return 0;
}

void aChildReadsItsOwnCommandLine()
{
    const std::vector<std::string> read = childReads(u"first \"second one\" \u0645\u062a\u062c\u0631 \"\"");
    const std::vector<std::string> expected
        = { unitsHex(u"first"), unitsHex(u"second one"), unitsHex(u"\u0645\u062a\u062c\u0631"), "" };
    WT_CHECK_NUM(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size() && i < expected.size(); ++i)
        WT_CHECK_EQ(read[i], expected[i]);
    WT_CHECK(childReads(u"").empty());
}

// The longest command line the system starts a program with: its one argument arrives whole.
void theLongestCommandLineArrivesWhole()
{
    wchar_t self[MAX_PATH];
    const std::size_t name = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The quoted name, a blank, "--child", a blank and the argument; 32767 units with the end.
    const std::size_t room = 32766 - (name + 2) - 1 - 7 - 1;
    const Units argument(room, u'x');
    const std::vector<std::string> read = childReads(argument);
    WT_CHECK_NUM(read.size(), std::size_t(1));
    if (!read.empty())
        WT_CHECK_NUM(read[0].size() / 4, room);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring(argv[1]) == L"--child")
        return childRole();
    theSplitterFollowsTheSystemsRules();
    theCutKeepsWholeCharacters();
    aChildReadsItsOwnCommandLine();
    theLongestCommandLineArrivesWhole();
    return tavlo::wintest::finish("command_line");
}
