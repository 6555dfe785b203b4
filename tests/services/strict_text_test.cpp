/*
 * Sends whole and broken UTF-16 texts through strictUtf8, the JSON writer and the packing of
 * TavloFile. The expected position in each case also picks the branch: whole texts must come back
 * unchanged, broken ones must be refused by all three. The second test checks the message a
 * refusal shows in English and Arabic.
 */
#include "tavlo/core/strict_utf8.h"
#include "tavlo/db/erp_export/compact_json_writer.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/tavlo_file.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace tavlo {
namespace {

struct StrictCase {
    const char* what;
    QString text;
    // Counted in UTF-16 units, not in characters: an emoji takes units 0 and 1, so a lone half
    // right after it is at 2.
    qsizetype brokenAt; // -1: the text is whole
};

std::vector<StrictCase> strictCases()
{
    return {
        { "empty", QString(), -1 },
        { "Arabic and Latin", QStringLiteral("شاي tea"), -1 },
        { "an emoji", QString::fromUtf8("\xF0\x9F\x8D\xB5"), -1 },
        { "emoji side by side", QString::fromUtf8("\xF0\x9F\x8D\xB5\xF0\x9F\x8D\xB0"), -1 },
        { "a lone high surrogate at the end", QStringLiteral("ab") + QChar(0xD83C), 2 },
        { "a lone high surrogate before a letter", QString(QChar(0xD83C)) + QStringLiteral("a"), 0 },
        { "a lone low surrogate", QStringLiteral("a") + QChar(0xDF75) + QStringLiteral("b"), 1 },
        { "a pair the wrong way round", QString(QChar(0xDF75)) + QChar(0xD83C), 0 },
        { "a whole pair, then a lone high one", QString::fromUtf8("\xF0\x9F\x8D\xB5") + QChar(0xD83C), 2 },
    };
}

TEST(StrictText, WholeTextsAreEncodedAsTheyAreAndBrokenOnesRefusedEverywhere)
{
    for (const StrictCase& c : strictCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loneSurrogateAt(c.text), c.brokenAt);
        CompactJsonWriter json;
        if (c.brokenAt < 0) {
            EXPECT_EQ(strictUtf8(c.text), c.text.toUtf8());
            EXPECT_EQ(QString::fromUtf8(strictUtf8(c.text)), c.text);
            json.text(c.text);
            // The writer's output equals the text between two quotes only because no whole case
            // holds a character that JSON escapes. A case with a quote or a line break would need
            // another expected value.
            EXPECT_EQ(QString::fromUtf8(json.take()), QLatin1Char('"') + c.text + QLatin1Char('"'));
            const QString object = QStringLiteral("{\"a\":\"") + c.text + QStringLiteral("\"}");
            EXPECT_EQ(TavloFile::unpack(TavloFile::pack(object, QDateTime::currentDateTime())), object);
        } else {
            try {
                strictUtf8(c.text);
                // Reached only when nothing was thrown. The try block stands in for EXPECT_THROW
                // because the position inside the exception is checked too.
                ADD_FAILURE() << "encoded";
            } catch (const BrokenTextError& e) {
                EXPECT_EQ(e.position(), c.brokenAt);
            }
            EXPECT_THROW(json.text(c.text), BrokenTextError);
            EXPECT_THROW(TavloFile::pack(c.text, QDateTime::currentDateTime()), BrokenTextError);
        }
    }
}

TEST(StrictText, ARefusedTextSaysWhyInBothLanguages)
{
    const auto error = std::make_exception_ptr(BrokenTextError(3));
    EXPECT_EQ(ErrorText::explain(LEn(), error),
        QStringLiteral(
            "A text holds a broken character (half of a pair): type it again. Nothing was written."));
    EXPECT_EQ(ErrorText::explain(LAr(), error),
        QStringLiteral("في النص حرف مكسور (نصف زوج): اكتبه من جديد. لم يُكتب شيء."));
}

} // namespace
} // namespace tavlo
