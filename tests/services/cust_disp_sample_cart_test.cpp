/*
 * Checks the sample cart that custDispSampleCart builds for a given language and currency: three
 * fixed lines and totals that add up. The same checks run for two languages; item names and the
 * unit word follow the language, while the amounts are the same text in both.
 */
#include "tavlo/services/cust_disp_sample_cart.h"

#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(CustDispSampleCart, ThreeLinesWithTheirAmountsInTheCataloguesLanguage)
{
    struct Case {
        std::unique_ptr<L> l;
        const char* item;
        const char* unit;
    };
    // A plain array, because a row owns its catalogue through a unique_ptr and a vector's
    // initializer list would have to copy it.
    Case cases[] = { { std::make_unique<LEn>(), "Sample item ", "Unit" },
        { std::make_unique<LAr>(), "مادة تجريبية ", "الوحدة" } };
    for (const Case& c : cases) {
        const QString item = QString::fromUtf8(c.item);
        const QString unit = QString::fromUtf8(c.unit);
        SCOPED_TRACE(c.item);
        const CartSnapshot cart = custDispSampleCart(*c.l, QStringLiteral("$"));
        // Stops the test on a wrong count, since the loop below indexes three lines.
        ASSERT_EQ(cart.lines.size(), 3u);
        struct Line {
            const char* code;
            QString unit;
            const char* qty;
            const char* price;
            const char* dis;
            const char* total;
        };
        // The texts are consistent sums: 0.850 * 40.00 = 34.00, and 1 * 7.25 - 0.25 = 7.00. A line
        // without discount has an empty dis, not 0.00.
        const Line lines[] = {
            { "1001", unit, "2", "12.50", "", "25.00" },
            { "1002", QStringLiteral("kg"), "0.850", "40.00", "", "34.00" },
            { "1003", unit, "1", "7.25", "0.25", "7.00" },
        };
        for (int i = 0; i < 3; ++i) {
            const CartLineSnap& got = cart.lines[size_t(i)];
            const Line& want = lines[i];
            EXPECT_EQ(got.name, item + QString::number(i + 1));
            EXPECT_TRUE(got.nameEn.isEmpty());
            EXPECT_EQ(got.code, QLatin1String(want.code));
            EXPECT_EQ(got.unit, want.unit);
            EXPECT_EQ(got.qty, QLatin1String(want.qty));
            EXPECT_EQ(got.price, QLatin1String(want.price));
            EXPECT_EQ(got.dis, QLatin1String(want.dis));
            EXPECT_EQ(got.tax, QStringLiteral("0.00"));
            EXPECT_EQ(got.total, QLatin1String(want.total));
            EXPECT_EQ(got.totalInc, QLatin1String(want.total));
        }
        // sub is taken before the discount: 25.00 + 34.00 + 7.25 = 66.25, and less 0.25 that is
        // the net 66.00.
        EXPECT_EQ(cart.sub, QStringLiteral("66.25"));
        EXPECT_EQ(cart.dis, QStringLiteral("0.25"));
        EXPECT_EQ(cart.tax, QStringLiteral("0.00"));
        EXPECT_EQ(cart.net, QStringLiteral("66.00"));
        EXPECT_TRUE(cart.delivery.isEmpty());
        EXPECT_TRUE(cart.paid.isEmpty());
        EXPECT_TRUE(cart.change.isEmpty());
        EXPECT_EQ(cart.currency, QStringLiteral("$"));
    }
}

} // namespace
} // namespace tavlo
