/*
 * Checks how command-line arguments become Qt strings. The first test goes through
 * programArguments with a hand-built argv; the others call argumentFromUtf8 and argumentFromUtf16
 * directly for the length limit and for broken surrogates. Throughout, invalid text becomes an
 * empty string rather than a repaired one, and an argument is never dropped from the list.
 */
#include "runner/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavlo::runner;

namespace {

struct ArgvCase {
    const char* name;
    std::vector<std::string> given; // after the program name
    QStringList expected;
};

// Builds an argc and argv as main() receives them. The pointers are taken only once storage is
// complete, because a later push_back could move the strings and leave them dangling.
QStringList argumentsOf(const std::vector<std::string>& given)
{
    std::vector<std::string> storage;
    storage.push_back("tavlo");
    storage.insert(storage.end(), given.begin(), given.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    // The closing null that argv carries is not counted: two given arguments make argc 3 and four
    // pointers.
    argv.push_back(nullptr);
    return programArguments(int(storage.size()), argv.data());
}

} // namespace

TEST(ProgramArguments, ReachTheModuleExactly)
{
    const std::vector<ArgvCase> cases {
        { "none", {}, {} },
        { "a blank inside one argument", { "custdisplay", "two words" },
            { QStringLiteral("custdisplay"), QStringLiteral("two words") } },
        { "Arabic text", { "بقالة" }, { QStringLiteral("بقالة") } },
        { "an empty argument keeps its place", { "", "x" }, { QString(), QStringLiteral("x") } },
        { "invalid UTF-8 becomes an empty text in its place", { "a", "\xff\xfe", "b" },
            { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        { "a cut-off sequence is invalid", { "\xd8" }, { QString() } },
        { "an encoded surrogate is invalid", { "\xed\xa0\x80" }, { QString() } },
    };
    for (const ArgvCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList got = argumentsOf(c.given);
        // An empty and a null QString compare equal, so the table doesn't tell them apart.
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got.size(), qsizetype(c.given.size()));
    }
}

TEST(ProgramArguments, LongArgumentsAreCutWithoutSplittingACharacter)
{
    // The limit itself still fits: only text beyond it is cut.
    EXPECT_EQ(argumentFromUtf8(QByteArray(argumentLimit, 'a')).size(), argumentLimit);
    EXPECT_EQ(argumentFromUtf8(QByteArray(argumentLimit + 10, 'a')), QString(argumentLimit, u'a'));

    // A character outside the basic plane takes two units; one that would straddle the limit goes.
    QString straddling(argumentLimit - 1, u'a');
    straddling += QString::fromUcs4(U"\U0001F600");
    ASSERT_EQ(straddling.size(), argumentLimit + 1);
    // The limit counts UTF-16 units, not bytes. Cutting at exactly argumentLimit would keep half
    // of the pair, so the result is one unit shorter than the limit.
    const QString cut = argumentFromUtf8(straddling.toUtf8());
    EXPECT_EQ(cut, QString(argumentLimit - 1, u'a'));
    EXPECT_EQ(argumentFromUtf16(straddling), cut);
}

// One unpaired surrogate empties the whole text, the valid letter beside it included.
TEST(ProgramArguments, Utf16WithALoneSurrogateIsEmpty)
{
    const struct {
        const char* name;
        std::u16string units;
        QString expected;
    } cases[] {
        { "plain", u"abc", QStringLiteral("abc") },
        { "a pair", u"a\U0001F600", QString::fromUcs4(U"a\U0001F600") },
        { "a lone high surrogate", std::u16string { u'a', char16_t(0xD800) }, QString() },
        { "a lone low surrogate", std::u16string { char16_t(0xDC00), u'a' }, QString() },
        { "reversed pair", std::u16string { char16_t(0xDC00), char16_t(0xD800) }, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argumentFromUtf16(QStringView(c.units.data(), qsizetype(c.units.size()))), c.expected);
    }
}
