/*
 * Checks that a short text shown on a screen can be traced back to its row and turned into the
 * long text behind it, in English and Arabic. A test fills a row's short text with values, hands
 * the result to ShortTexts::of and compares the kind, long text and points that come back. The
 * lookup must recover the values from the shown text, helped by a key for the few rows whose
 * wording says too little. The helpers that build the patterns, and fillArgs, which puts values
 * into texts, are checked by themselves at the end.
 */
#include "tavlo/core/short_text_index.h"
#include "tavlo/core/short_text_rows.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <thread>
#include <vector>

namespace tavlo {
namespace {

const LEn en;
const LAr ar;

const ShortRow& rowOf(QStringView key)
{
    // A missing key is recorded as a failure but does not stop the caller, which goes on with the
    // first row so that the reference stays valid. More failures about that wrong row may follow.
    for (const ShortRow& row : shortTextRows()) {
        if (row.key == key)
            return row;
    }
    ADD_FAILURE() << "no row " << key.toString().toStdString();
    return shortTextRows().front();
}

// Values as a screen would fill them in: texts with spaces and punctuation, integers in digits.
QStringList valuesFor(QStringView argKinds)
{
    QStringList values;
    // Each value carries its position, so swapped arguments show up as a wrong long text: for the
    // kinds "si" the list is "Shop (0) · A+B" and "41". The brackets and the plus sign would also
    // break a pattern that left them unescaped.
    for (qsizetype j = 0; j < argKinds.size(); ++j)
        values << (argKinds.at(j) == u'i' ? QString::number(40 + j)
                                          : QStringLiteral("Shop (%1) · A+B").arg(j));
    return values;
}

// The rows that are too short to be templates and are only ever looked up by their key.
const QSet<QString> keyOnly { QStringLiteral("wipeConfirmDocs"), QStringLiteral("wipeConfirmMasters"),
    QStringLiteral("mntFixConfirm") };

TEST(ShortTextRows, TableIsWellFormed)
{
    const auto& rows = shortTextRows();
    // The counts are pinned here and below: 70 hints, 73 messages and 18 confirmations make the
    // 161 rows. Adding a row means raising the total, the count of its kind and, if it takes
    // values, the count of rows with arguments.
    ASSERT_EQ(rows.size(), 161u);
    QSet<QString> keys;
    int hints = 0, messages = 0, confirms = 0, withArgs = 0;
    const QRegularExpression placeholder(QStringLiteral("\\{(\\d)\\}"));
    for (const ShortRow& row : rows) {
        const std::string key = row.key.toString().toStdString();
        EXPECT_FALSE(keys.contains(row.key.toString())) << key;
        keys.insert(row.key.toString());
        hints += row.kind == ShortKind::hint;
        messages += row.kind == ShortKind::message;
        confirms += row.kind == ShortKind::confirm;
        withArgs += !row.argKinds.isEmpty();
        for (const QChar k : row.argKinds)
            EXPECT_TRUE(k == u'i' || k == u's') << key;
        if (row.kind == ShortKind::confirm) {
            EXPECT_GE(row.points.size(), 1u) << key;
            EXPECT_LE(row.points.size(), 3u) << key;
        } else {
            EXPECT_TRUE(row.points.empty()) << key;
        }
        // The casts give both elements the type const L*; a braced list of two different pointer
        // types would not compile here.
        for (const L* l : { static_cast<const L*>(&en), static_cast<const L*>(&ar) }) {
            // Called without values, so placeholders such as {0} stay in the text for the checks
            // below.
            const QString shortText = row.shortText->of(*l);
            const QString longText = row.longText.of(*l);
            EXPECT_FALSE(shortText.trimmed().isEmpty()) << key;
            EXPECT_FALSE(longText.trimmed().isEmpty()) << key;
            // Every argument has its place in the short text, and no text names a missing one.
            for (qsizetype j = 0; j < row.argKinds.size(); ++j)
                EXPECT_TRUE(shortText.contains(QStringLiteral("{%1}").arg(j))) << key;
            // A long text may leave an argument out, but neither text may name one that does not
            // exist: with two arguments {0} and {1} pass and {2} fails.
            for (const QString& text : { shortText, longText }) {
                auto it = placeholder.globalMatch(text);
                while (it.hasNext())
                    EXPECT_LT(it.next().captured(1).toInt(), row.argKinds.size()) << key;
            }
            for (const ShortPointDef& p : row.points)
                EXPECT_FALSE(p.phrase.of(*l).isEmpty()) << key;
        }
    }
    EXPECT_EQ(hints, 70);
    EXPECT_EQ(messages, 73);
    EXPECT_EQ(confirms, 18);
    EXPECT_EQ(withArgs, 33);
}

class ShortTextsBothLanguages : public ::testing::TestWithParam<bool> {
protected:
    // True stands for English. The casts bring both branches to const L&, so the shared object
    // itself is returned and not a temporary copy.
    const L& l() const { return GetParam() ? static_cast<const L&>(en) : static_cast<const L&>(ar); }
};

// A screen shows a row's short text; the catalogue must find that same row again.
TEST_P(ShortTextsBothLanguages, EveryRowResolvesToItself)
{
    for (const ShortRow& row : shortTextRows()) {
        const std::string key = row.key.toString().toStdString();
        const QStringList values = valuesFor(row.argKinds);
        // Does what a screen does with the row. The values reach the lookup only inside this
        // string.
        const QString shown = row.shortText->of(l(), values);
        const bool byKey = keyOnly.contains(row.key.toString());
        const auto entry = byKey ? ShortTexts::of(l(), shown, row.key) : ShortTexts::of(l(), shown);
        ASSERT_TRUE(entry.has_value()) << key;
        EXPECT_EQ(entry->kind, row.kind) << key;
        // The expected text is filled with the same values, so one that was recovered wrongly or
        // put in the wrong place fails here.
        EXPECT_EQ(entry->longText, row.longText.of(l(), values)) << key;
        // The sizes must agree before the loop indexes both lists. A failing ASSERT leaves the
        // whole test, so the rows after it go unchecked.
        ASSERT_EQ(size_t(entry->points.size()), row.points.size()) << key;
        for (size_t i = 0; i < row.points.size(); ++i) {
            EXPECT_EQ(entry->points[qsizetype(i)].icon, row.points[i].icon) << key;
            EXPECT_EQ(entry->points[qsizetype(i)].phrase, row.points[i].phrase.of(l())) << key;
        }
        // Holds keyOnly to account in both directions: a row listed there must not be found by its
        // text alone, and a row outside it must be found with its key as well as without. A new
        // row that needs its key has to be added to that set.
        if (byKey)
            EXPECT_FALSE(ShortTexts::of(l(), shown).has_value()) << key << " must need its key";
        else
            EXPECT_TRUE(ShortTexts::of(l(), shown, row.key).has_value()) << key;
    }
}

// The settings hints of `L` carry the texts of their rows, so the settings page finds the long texts.
TEST_P(ShortTextsBothLanguages, SettingsHintsOfTheCatalogueResolve)
{
    using Getter = QString (L::*)() const;
    // Each getter is paired with the key of the row it must agree with. The getters take no
    // values, so the texts are compared unfilled.
    const std::pair<const char16_t*, Getter> hints[] = {
        { u"backupFolderHint", &L::backupFolderHint },
        { u"cashDrawerHint", &L::cashDrawerHint },
        { u"deleteTransactionsSettingsHint", &L::deleteTransactionsSettingsHint },
        { u"diagnosticsHint", &L::diagnosticsHint },
        { u"hwCheckHint", &L::hwCheckHint },
        { u"importItemsHint", &L::importItemsHint },
        { u"marginsHint", &L::marginsHint },
        { u"mntSettingsHint", &L::mntSettingsHint },
        { u"olvaneDataHint", &L::olvaneDataHint },
        { u"printCopiesHint", &L::printCopiesHint },
        { u"printersHint", &L::printersHint },
        { u"printFooterHint", &L::printFooterHint },
        { u"printHeaderHint", &L::printHeaderHint },
        { u"printNoteHint", &L::printNoteHint },
        { u"sampleDataHint", &L::sampleDataHint },
        { u"scaleDeviceHint", &L::scaleDeviceHint },
        { u"scaleLabelHint", &L::scaleLabelHint },
        { u"touchKeyboardAlwaysHint", &L::touchKeyboardAlwaysHint },
        { u"touchKeyboardHint", &L::touchKeyboardHint },
        { u"touchKeyboardOnTouchHint", &L::touchKeyboardOnTouchHint },
    };
    for (const auto& [key, get] : hints) {
        const ShortRow& row = rowOf(QStringView(key));
        // The outer brackets are needed, because a call binds tighter than the .* operator.
        const QString text = (l().*get)();
        EXPECT_EQ(text, row.shortText->of(l())) << QString::fromUtf16(key).toStdString();
        const auto entry = ShortTexts::of(l(), text);
        ASSERT_TRUE(entry.has_value()) << QString::fromUtf16(key).toStdString();
        EXPECT_EQ(entry->kind, ShortKind::hint);
        EXPECT_EQ(entry->longText, row.longText.of(l()));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShortTextsBothLanguages, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "English" : "Arabic"; });

TEST(ShortTexts, ExactTextIsFoundOnlyInItsLanguage)
{
    const auto entry = ShortTexts::of(en, QStringLiteral("Use a point for decimals: 1.5"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->kind, ShortKind::message);
    EXPECT_EQ(entry->longText,
        QStringLiteral("Use a point for decimals: 1.5 (a comma is for thousands only, like 1,500)"));
    EXPECT_TRUE(entry->points.isEmpty());
    // The Arabic catalogue does not know the English text, so an index built for one language must
    // not answer for the other.
    EXPECT_FALSE(ShortTexts::of(ar, QStringLiteral("Use a point for decimals: 1.5")).has_value());

    // Going back and forth between the languages keeps both answering.
    EXPECT_TRUE(ShortTexts::of(ar, QStringLiteral("استعمل النقطة للكسور: 1.5")).has_value());
    EXPECT_FALSE(ShortTexts::of(en, QStringLiteral("استعمل النقطة للكسور: 1.5")).has_value());
    EXPECT_TRUE(ShortTexts::of(en, QStringLiteral("Use a point for decimals: 1.5")).has_value());
}

TEST(ShortTexts, TemplateFillsTheValuesIntoTheLongText)
{
    struct Case {
        const L* l;
        QString text;
        QString longText;
    };
    // Each value is cut out of the short text and put into the long one: "Repeated: 4 · already in
    // this count: 2" yields 4 and 2, which become "4 items" and "2 items". In the last case the
    // first value is itself {1}; filling the result a second time would replace it with another
    // argument, so the values must go in during one pass.
    const Case cases[] = {
        { &en, QStringLiteral("Scale uses the same port COM3: one each"),
            QStringLiteral("Scale is set to the same port COM3. Each device needs its own port.") },
        { &ar, QStringLiteral("الميزان على المنفذ نفسه COM3. لكل جهاز منفذه."),
            QStringLiteral("الميزان على المنفذ نفسه COM3. لكل جهاز منفذه.") },
        { &en, QStringLiteral("Repeated: 4 · already in this count: 2"),
            QStringLiteral("Repeated in the file: 4 items. Already in this count: 2 items.") },
        { &ar, QStringLiteral("مكررة: 4 · في هذا الجرد: 2"),
            QStringLiteral("مكررة في الملف: 4 مادة. وموجودة في هذا الجرد: 2 مادة.") },
        { &en, QStringLiteral("12 items in draft #7. Review, then post"),
            QStringLiteral("Imported 12 items into draft no. 7. Review, then post.") },
        // Characters that mean something to a regular expression stay plain text.
        { &en, QStringLiteral("Barcode already on: Tea (1kg)*، Tea [2]$. Save anyway?"),
            QStringLiteral(
                "This barcode is already on: Tea (1kg)*، Tea [2]$. Scanning it will ask which item you "
                "mean. Save anyway?") },
        { &en, QStringLiteral("Delete the group \"Drinks\"? Its 3 items stay"),
            QStringLiteral("Delete the group \"Drinks\"? Its 3 items stay, without a group.") },
        // An English count's word follows its number, in the shown text and in the long one.
        { &en, QStringLiteral("Delete the group \"Drinks\"? Its 1 item stays"),
            QStringLiteral("Delete the group \"Drinks\"? Its 1 item stays, without a group.") },
        { &en, QStringLiteral("1 item in draft #7. Review, then post"),
            QStringLiteral("Imported 1 item into draft no. 7. Review, then post.") },
        { &en, QStringLiteral("Added 1 line, 2 new items. Review, save"),
            QStringLiteral(
                "Added 1 line to the invoice and created 2 new items. Review the lines, then save: "
                "nothing is saved until then.") },
        { &en, QStringLiteral("Added 11 lines, 1 new item. Review, save"),
            QStringLiteral(
                "Added 11 lines to the invoice and created 1 new item. Review the lines, then save: "
                "nothing is saved until then.") },
        // A value that looks like a placeholder is not filled again.
        { &en, QStringLiteral("{1}: balance 50 over the credit limit 20"),
            QStringLiteral("Credit limit exceeded for {1}. Balance would be 50, limit 20.") },
    };
    for (const Case& c : cases) {
        const auto entry = ShortTexts::of(*c.l, c.text);
        ASSERT_TRUE(entry.has_value()) << c.text.toStdString();
        EXPECT_EQ(entry->longText, c.longText);
        EXPECT_EQ(ShortTexts::longOf(*c.l, c.text), c.longText);
    }
}

TEST(ShortTexts, IntegerPlacesTakeOnlyDigits)
{
    // An integer place takes ASCII digits and nothing else, so a word, an Arabic-Indic digit, an
    // empty place and 4.5 each leave the row unmatched.
    const QString texts[] = {
        QStringLiteral("Repeated: four · already in this count: 2"),
        QStringLiteral("Repeated: 4 · already in this count: two"),
        QStringLiteral("Repeated: ٤ · already in this count: 2"),
        QStringLiteral("Repeated:  · already in this count: 2"),
        QStringLiteral("Repeated: 4.5 · already in this count: 2"),
    };
    for (const QString& text : texts) {
        EXPECT_FALSE(ShortTexts::of(en, text).has_value()) << text.toStdString();
        // With no row found, longOf gives the text back unchanged, so a caller can show its result
        // either way.
        EXPECT_EQ(ShortTexts::longOf(en, text), text);
    }
}

TEST(ShortTexts, TextIsComparedExactly)
{
    // Nothing is trimmed or case-folded before the lookup: a small first letter or one extra space
    // is enough to miss. The two COM3 texts try the same on a row with a value, one past its end
    // and one before its start.
    const QString texts[] = {
        QStringLiteral("use a point for decimals: 1.5"),
        QStringLiteral("Use a point for decimals: 1.5 "),
        QStringLiteral(" Use a point for decimals: 1.5"),
        // A trailing line break must not slip past the end anchor of a template.
        QStringLiteral("Another program has port COM3: close it, recheck\n"),
        QStringLiteral("x Another program has port COM3: close it, recheck"),
    };
    for (const QString& text : texts)
        EXPECT_FALSE(ShortTexts::of(en, text).has_value()) << text.toStdString();
    EXPECT_TRUE(
        ShortTexts::of(en, QStringLiteral("Another program has port COM3: close it, recheck")).has_value());
}

TEST(ShortTexts, KeyOnlyConfirmationsNeedTheirKey)
{
    // With its value taken out this question is only "Delete ?", too little to tell its row by, so
    // the caller has to name the row.
    const QString question = QStringLiteral("Delete sale invoices?");
    EXPECT_FALSE(ShortTexts::of(en, question).has_value());

    const auto docs = ShortTexts::of(en, question, u"wipeConfirmDocs");
    ASSERT_TRUE(docs.has_value());
    EXPECT_EQ(docs->kind, ShortKind::confirm);
    EXPECT_TRUE(
        docs->longText.startsWith(QStringLiteral("Deleted: sale invoices. Balances and stock change")));
    ASSERT_EQ(docs->points.size(), 3);
    EXPECT_EQ(docs->points[0].icon, ShortIcon::warning);
    EXPECT_EQ(docs->points[1].icon, ShortIcon::receipt);
    EXPECT_EQ(docs->points[2].icon, ShortIcon::undo);
    EXPECT_EQ(docs->points[2].phrase, QStringLiteral("Undo: latest only"));

    const auto masters = ShortTexts::of(ar, QStringLiteral("حذف الزبائن؟"), u"wipeConfirmMasters");
    ASSERT_TRUE(masters.has_value());
    EXPECT_EQ(masters->longText,
        QStringLiteral("يُحذف: الزبائن. يبقى ما عليه مستندات. يمكن التراجع من هذه الشاشة حتى الحذف التالي."));
    ASSERT_EQ(masters->points.size(), 2);
    // The brackets around the braced value keep the macro from splitting it at its comma.
    EXPECT_EQ(masters->points[0], (ShortPoint { ShortIcon::box, QStringLiteral("المرتبط بمستندات يبقى") }));

    const auto fix = ShortTexts::of(en, QStringLiteral("Repair «Codes with spaces» (12)?"), u"mntFixConfirm");
    ASSERT_TRUE(fix.has_value());
    EXPECT_EQ(
        fix->longText, QStringLiteral("Repair «Codes with spaces» (12)? A copy of the data is taken first."));
    // The key's pattern must match; no other row is tried.
    EXPECT_FALSE(
        ShortTexts::of(en, QStringLiteral("Repair «Codes» (twelve)?"), u"mntFixConfirm").has_value());
    // This is the whole short text of another row, restoreWarning, and it still finds nothing: a
    // given key limits the lookup to its own row.
    EXPECT_FALSE(ShortTexts::of(en, QStringLiteral("Restore from file?"), u"mntFixConfirm").has_value());
}

TEST(ShortTexts, KeyLookups)
{
    struct Case {
        const char16_t* key;
        QString text;
        bool found;
    };
    // The text must match the keyed row in full. An unknown key finds nothing, even for a text
    // that is found without one, and a row that does not need its key, such as hwPortBusy, may
    // still be given it.
    const Case cases[] = {
        { u"restoreWarning", QStringLiteral("Restore from file?"), true },
        { u"restoreWarning", QStringLiteral("Restore from file? "), false },
        { u"restoreWarning", QStringLiteral("Undo the last repair?"), false },
        { u"noSuchKey", QStringLiteral("Restore from file?"), false },
        { u"restoreWarning", QString(), false },
        { u"hwPortBusy", QStringLiteral("Another program has port COM1: close it, recheck"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortTexts::of(en, c.text, c.key).has_value(), c.found)
            << QString::fromUtf16(c.key).toStdString() << " / " << c.text.toStdString();

    const auto restore = ShortTexts::of(en, QStringLiteral("Restore from file?"), u"restoreWarning");
    ASSERT_TRUE(restore.has_value());
    EXPECT_EQ(restore->points,
        (QList<ShortPoint> { { ShortIcon::warning, QStringLiteral("Current data replaced") } }));
}

TEST(ShortTexts, EmptyAndUnknownTexts)
{
    EXPECT_FALSE(ShortTexts::of(en, QString()).has_value());
    EXPECT_FALSE(ShortTexts::of(ar, QStringLiteral("")).has_value());
    EXPECT_EQ(ShortTexts::longOf(en, QString()), QString());
    const QString unknown = QStringLiteral("Saved");
    EXPECT_FALSE(ShortTexts::of(en, unknown).has_value());
    EXPECT_EQ(ShortTexts::longOf(en, unknown), unknown);
    EXPECT_EQ(ShortTexts::longOf(en, UiTexts::restoreWarning.of(en)),
        QStringLiteral("Restoring replaces all current data with the backup. Continue?"));
}

TEST(ShortTexts, LookupsFromSeveralThreadsAgree)
{
    const QString enText = UiTexts::hwScaleNoReply.of(en, { QStringLiteral("COM4") });
    const QString arText = UiTexts::hwScaleNoReply.of(ar, { QStringLiteral("COM4") });
    // Sized before the threads start and not resized while they run, so each thread can write its
    // own element without a lock.
    std::vector<QString> answers(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop changes it. The rest is captured by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            // Even threads ask in English and odd ones in Arabic, so lookups in both languages
            // overlap. A miss stores an empty string, which cannot equal the long text compared
            // below.
            const bool english = i % 2 == 0;
            for (int k = 0; k < 50; ++k) {
                const auto e = english ? ShortTexts::of(en, enText) : ShortTexts::of(ar, arText);
                answers[size_t(i)] = e ? e->longText : QString();
            }
        });
    }
    // The answers may be read only after this loop: joining is what makes the threads' writes
    // visible here.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(answers[size_t(i)],
            rowOf(u"hwScaleNoReply")
                .longText.of(i % 2 == 0 ? static_cast<const L&>(en) : ar, { QStringLiteral("COM4") }));
}

TEST(ShortTextIndex, OwnLetters)
{
    struct Case {
        QString text;
        int letters;
    };
    // ASCII letters and digits count, and so do Arabic letters; spaces, punctuation, vowel marks
    // and accented Latin letters do not. "Update the  rate to ?" has 6 + 3 + 4 + 2 = 15.
    const Case cases[] = {
        { QStringLiteral("Delete ?"), 6 },
        { QStringLiteral("Update the  rate to ?"), 15 },
        { QStringLiteral("تحديث سعر صرف  إلى ؟"), 14 },
        { QStringLiteral("جرّب"), 3 }, // the shadda is not a letter
        { QStringLiteral("١٢٣ 123"), 3 }, // Arabic-Indic digits do not count, ASCII ones do
        { QStringLiteral("«» () · , ; : ! ?"), 0 },
        { QStringLiteral("éü"), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortTextIndex::ownLetters(c.text), c.letters) << c.text.toStdString();
}

TEST(ShortTextIndex, RepeatedArgumentIsABackReference)
{
    // sample gives the marker text for an argument's kind and number, and patternOf turns the
    // markers it finds into groups. Here both arguments stand twice: the first place becomes a
    // named group, a0 or a1, and the second must repeat what that group caught.
    const QString s0 = ShortTextIndex::sample(u's', 0);
    const QString i1 = ShortTextIndex::sample(u'i', 1);
    const QString sampled = QStringLiteral("Move ") + s0 + QStringLiteral(" (") + i1 + QStringLiteral(") to ")
        + s0 + QStringLiteral(" again? ") + i1;
    // The option lets a dot match line breaks too, which the value caught as a0 below contains.
    const QRegularExpression re(
        ShortTextIndex::patternOf(sampled, u"si"), QRegularExpression::DotMatchesEverythingOption);
    ASSERT_TRUE(re.isValid()) << re.errorString().toStdString();

    const auto m = re.match(QStringLiteral("Move Tea\nbags (3) to Tea\nbags again? 3"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(QStringLiteral("a0")), QStringLiteral("Tea\nbags"));
    EXPECT_EQ(m.captured(QStringLiteral("a1")), QStringLiteral("3"));
    // Tea is caught first, so Coffee in its second place fails; in the same way 4 cannot stand
    // where 3 was caught.
    EXPECT_FALSE(re.match(QStringLiteral("Move Tea (3) to Coffee again? 3")).hasMatch());
    EXPECT_FALSE(re.match(QStringLiteral("Move Tea (3) to Tea again? 4")).hasMatch());

    // An argument missing from the text gets no group.
    EXPECT_EQ(ShortTextIndex::patternOf(QStringLiteral("Plain"), u"s"), QStringLiteral("^Plain\\z"));
}

TEST(UiText, FillArgs)
{
    struct Case {
        QString text;
        QStringList args;
        QString filled;
    };
    // A {1} brought in by a value stays, as the text is filled in one pass. An index with no
    // value, such as {2} with one argument, and braces without a number are left as they are. An
    // index may have two digits: {10} takes the eleventh value.
    const Case cases[] = {
        { QStringLiteral("{0}: {1} of {0}"), { QStringLiteral("a"), QStringLiteral("b") },
            QStringLiteral("a: b of a") },
        { QStringLiteral("{0} and {1}"), { QStringLiteral("{1}"), QStringLiteral("x") },
            QStringLiteral("{1} and x") },
        { QStringLiteral("{2} stays"), { QStringLiteral("a") }, QStringLiteral("{2} stays") },
        { QStringLiteral("{x} {} {"), { QStringLiteral("a") }, QStringLiteral("{x} {} {") },
        { QStringLiteral("{10}"), QStringList(11, QStringLiteral("v")), QStringLiteral("v") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillArgs(c.text, c.args), c.filled) << c.text.toStdString();
    // Filling through a catalogue entry takes its values by position too: the group name first,
    // then the count.
    EXPECT_EQ(UiTexts::groupDeleteConfirm.of(ar, { QStringLiteral("مشروبات"), QString::number(3) }),
        QStringLiteral("حذف المجموعة «مشروبات»؟ تبقى موادها (3)"));
}

} // namespace
} // namespace tavlo
