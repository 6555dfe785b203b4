#include "support/text_order.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/maintenance/finding_list.h"
#include "tavlo/ui/maintenance/maintenance_texts.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavlo::test {
namespace {

MntPlace itemPlace(const QString& name, const QString& code)
{
    MntPlace p;
    p.itemId = 7;
    p.name = name;
    p.code = code;
    return p;
}

MntPlace documentPlace(qint64 number)
{
    MntPlace p;
    p.docType = 22;
    p.guid = QStringLiteral("g");
    p.number = number;
    return p;
}

MntPlace patternPlace(const QString& name)
{
    MntPlace p;
    p.pattern = name;
    return p;
}

// A code, a number or a pattern's name in a row reads in its own order whether the row reads
// right to left (Arabic) or left to right (English beside Arabic item names), even when the code
// holds the hidden marks its finding is about.
TEST(FindingRows, CodesAndNumbersReadInTheirOwnOrderInBothDirections)
{
    const QString rice = QStringLiteral("أرز");
    const struct {
        const char* what;
        MntPlace place;
        QString reads; // the part of the shown text that must read left to right
    } cases[] = {
        { "a code with a space", itemPlace(rice, QStringLiteral("12 34")), QStringLiteral("12 34") },
        { "a code of three parts", itemPlace(rice, QStringLiteral("62 81 5")), QStringLiteral("62 81 5") },
        { "a code holding an isolate's end",
            itemPlace(rice, QStringLiteral("12") + QChar(0x2069) + QStringLiteral(" 34")),
            QStringLiteral("12 34") },
        { "a code holding an override",
            itemPlace(rice, QStringLiteral("12 ") + QChar(0x202E) + QStringLiteral("34")),
            QStringLiteral("12 34") },
        { "a code holding a right-to-left mark",
            itemPlace(rice, QChar(0x200F) + QStringLiteral("12 34") + QChar(0x061C)),
            QStringLiteral("12 34") },
        { "a number below zero", documentPlace(-15), QStringLiteral("-15") },
        { "a pattern named by digits", patternPlace(QStringLiteral("21 5")), QStringLiteral("21 5") },
    };
    for (const char* language : { "ar", "en" }) {
        const std::unique_ptr<L> l = lookupL(QString::fromLatin1(language));
        auto report = std::make_shared<MntReport>();
        std::vector<int> rows;
        for (const auto& c : cases) {
            MntIssue issue;
            issue.kind = MntKind::codeSpaces;
            issue.place = c.place;
            rows.push_back(int(report->issues.size()));
            report->issues.push_back(issue);
        }
        FindingModel model(l.get(), report, rows);
        model.setShown(model.total());
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString shown = model.index(int(i), 0).data().toString();
            for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
                SCOPED_TRACE(std::string(language) + ", " + cases[i].what
                    + (direction == Qt::RightToLeft ? ", right to left" : ", left to right"));
                EXPECT_TRUE(readsLeftToRight(shown, cases[i].reads, direction)) << shown.toStdString();
            }
            // What is copied and read out keeps the stored texts, marks and all.
            EXPECT_EQ(model.index(int(i), 0).data(Qt::AccessibleTextRole).toString(),
                mntPlaceText(*l, cases[i].place));
        }
    }
    // Without its isolate, the first code turns in an Arabic row.
    const std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
    EXPECT_FALSE(
        readsLeftToRight(mntPlaceText(*ar, cases[0].place), QStringLiteral("12 34"), Qt::RightToLeft));
    EXPECT_TRUE(mntPlaceText(*ar, cases[2].place).contains(QChar(0x2069)));
}

} // namespace
} // namespace tavlo::test
