#include "tavlo/core/ltr_text.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// The marks spelt out, so that a failure shows where the isolates went.
QString ltrTextShown(const QString& text)
{
    QString out = text;
    out.replace(QChar(ltrIsolateOpen), QStringLiteral("<LRI>"));
    out.replace(QChar(firstStrongIsolateOpen), QStringLiteral("<FSI>"));
    out.replace(QChar(isolateClose), QStringLiteral("<PDI>"));
    return out;
}

TEST(LtrText, SignedNumbersAreIsolatedWithTheirSignAndNothingElseIs)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "-1,234.50", "<LRI>-1,234.50<PDI>" },
        { "+5", "<LRI>+5<PDI>" },
        { "\u22123", "<LRI>\u22123<PDI>" },
        { "-12.5%", "<LRI>-12.5%<PDI>" },
        { "الرصيد: -500.00 ل.س", "الرصيد: <LRI>-500.00<PDI> ل.س" },
        { "× 10.00  −2.00 (10%)", "× 10.00  <LRI>−2.00<PDI> (10%)" },
        { "-3 / +4", "<LRI>-3<PDI> / <LRI>+4<PDI>" },
        // A separator after its number's last digit is no part of it.
        { "-7.", "<LRI>-7<PDI>." },
        { "-1,", "<LRI>-1<PDI>," },
        // Signs that join two parts, and signs without a number.
        { "2026-12-17", "2026-12-17" },
        { "A-12", "A-12" },
        { "B-7  ·  فرع", "B-7  ·  فرع" },
        { "1.-2", "1.-2" },
        { "- 5", "- 5" },
        { "-", "-" },
        { "a - b", "a - b" },
        { "1500", "1500" },
        { "", "" },
        // Already isolated: left as it is.
        { "\u2066-5\u2069 ل.س", "<LRI>-5<PDI> ل.س" },
        { "\u2068Drinks -2\u2069", "<FSI>Drinks -2<PDI>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ltrTextShown(ltrSignedNumbers(QString::fromUtf8(c.text))).toStdString(), c.expected);
    }
}

} // namespace
} // namespace tavlo
