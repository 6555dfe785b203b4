/*
 * Checks that a filled text picks its singular or plural from the number put into it. The first
 * test takes a table of UI texts through UiText::of in English and Arabic; the second calls
 * fillArgs directly with short marker texts. In a marker such as {0|item|items} the digit names
 * the argument that decides, the first word serves one and the second serves other counts. Rows
 * share no state, so each can be read and changed alone.
 */
#include "tavlo/core/ui_text.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/l10n/bulk_delete_texts.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/l10n/invoice_import_texts.h"
#include "tavlo/l10n/items_texts.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/l10n/transfer_texts.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(CountWords, EnglishCountsTakeTheWordOfTheirNumberAndArabicKeepsItsOne)
{
    const LEn en;
    const LAr ar;
    struct Case {
        const UiText* text;
        const char* one;
        const char* many; // %1: the count
    };
    // A text with several counts gets the same number in each place, so the summaries change as a
    // whole: 1 gives "1 row · 1 ready · 1 skipped".
    const Case cases[] = {
        { &ItemsTexts::itemCount, "1 item", "%1 items" },
        { &CountTexts::draftItems, "1 item", "%1 items" },
        { &TransferTexts::items, "1 item", "%1 items" },
        { &OpeningTexts::saved, "Opening stock saved for 1 item", "Opening stock saved for %1 items" },
        { &OpeningTexts::filled, "Quantities of 1 item filled in. Review, save",
            "Quantities of %1 items filled in. Review, save" },
        { &InvoiceImportTexts::unpriced, "1 line unpriced: last purchase price used",
            "%1 lines unpriced: last purchase price used" },
        { &InvoiceImportTexts::unknownUnits, "1 line with unknown units: base unit used",
            "%1 lines with unknown units: base unit used" },
        { &InvoiceImportTexts::repeated, "1 item repeated: their quantities added together",
            "%1 items repeated: their quantities added together" },
        { &InvoiceImportTexts::leftOut, "1 line left out (no item picked)",
            "%1 lines left out (no item picked)" },
        { &InvoiceImportTexts::summary, "1 row · 1 ready · 1 skipped", "%1 rows · %1 ready · %1 skipped" },
        { &CountTexts::importSummary, "1 row · 1 ready · 1 skipped", "%1 rows · %1 ready · %1 skipped" },
        { &BulkDeleteTexts::whatSales, "1 sales invoice", "%1 sales invoices" },
        { &BulkDeleteTexts::whatSaleReturns, "1 sales return", "%1 sales returns" },
        { &BulkDeleteTexts::whatPurchases, "1 purchase invoice", "%1 purchase invoices" },
        { &BulkDeleteTexts::whatPartyOpenings, "opening balances of 1 customer or supplier",
            "opening balances of %1 customers and suppliers" },
        { &BulkDeleteTexts::whatItems, "1 item", "%1 items" },
    };
    for (const Case& c : cases) {
        // 1 is the one singular. 0 has to take the plural, and 11 shows that a number ending in 1
        // does too.
        for (const int n : { 0, 1, 2, 11 }) {
            const QString count = QString::number(n);
            // Three copies, as the expected Arabic text below fills places up to {2}.
            const QStringList args { count, count, count };
            SCOPED_TRACE(c.text->en.toString().toStdString() + " " + count.toStdString());
            // arg replaces each %1 in one call, so a single n fills a plural with three counts.
            EXPECT_EQ(
                c.text->of(en, args), n == 1 ? QString::fromUtf8(c.one) : QString::fromUtf8(c.many).arg(n));
            // The Arabic text has one form for every count.
            EXPECT_FALSE(c.text->ar.contains(u'|'));
            // Plain replacement is enough to build the expected Arabic only because the check
            // above rules out a word marker in it.
            EXPECT_EQ(c.text->of(ar, args),
                c.text->ar.toString()
                    .replace(QStringLiteral("{0}"), count)
                    .replace(QStringLiteral("{1}"), count)
                    .replace(QStringLiteral("{2}"), count));
        }
    }
}

TEST(CountWords, TheWordFollowsTheFilledCount)
{
    struct Case {
        const char* text;
        QStringList args;
        const char* filled;
    };
    // The argument decides by its value, not by matching the text "1": "1.00" takes the singular,
    // while "10" and "1,000" take the plural although they start with 1. The count itself is put
    // in as written, decimals and grouping included.
    const Case cases[] = {
        { "{0} {0|item|items}", { QStringLiteral("1") }, "1 item" },
        { "{0} {0|item|items}", { QStringLiteral("1.00") }, "1.00 item" },
        { "{0} {0|item|items}", { QStringLiteral("10") }, "10 items" },
        { "{0} {0|item|items}", { QStringLiteral("1,000") }, "1,000 items" },
        { "{0} {0|item|items}", { QStringLiteral("-1") }, "-1 items" },
        { "{0} {0|item|items}", { QStringLiteral("1.5") }, "1.5 items" },
        // Only the count it names decides.
        { "{0} {1|line shares|lines share} {0}", { QStringLiteral("a"), QStringLiteral("1") },
            "a line shares a" },
        // Without its argument, or not closed, the marker stays as written.
        { "{1|item|items}", { QStringLiteral("1") }, "{1|item|items}" },
        { "{0|item", { QStringLiteral("1") }, "{0|item" },
        { "{0|item}", { QStringLiteral("1") }, "{0|item}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillArgs(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.filled)) << c.text;
}

} // namespace
} // namespace tavlo
