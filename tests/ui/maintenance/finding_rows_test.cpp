#include "support/text_order.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/maintenance/finding_list.h"
#include "tavlo/ui/maintenance/maintenance_texts.h"

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <map>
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

// A device that keeps the runs of text painted on it, each at the left edge it was drawn at:
// where a row's painter put its parts, without reading pixels.
class TextRuns : public QPaintDevice {
public:
    TextRuns() = default;
    QPaintEngine* paintEngine() const override { return &_engine; }
    // The left edge of the first run holding `part` (or, `whole`, being it), or -1.
    double leftOf(const QString& part, bool whole = false) const
    {
        for (const auto& [x, text] : _engine.runs) {
            if (whole ? text.trimmed() == part : text.contains(part))
                return x;
        }
        return -1;
    }
    QString all() const
    {
        QStringList out;
        for (const auto& [x, text] : _engine.runs)
            out << QStringLiteral("%1:%2").arg(x).arg(text);
        return out.join(QStringLiteral(" | "));
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 2000;
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            runs.emplace(at.x(), item.text());
        }
        Type type() const override { return QPaintEngine::User; }
        std::multimap<double, QString> runs;
    };
    mutable Engine _engine;
};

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

// A row reads in its list's direction, whatever script its item's name begins with: an English
// row puts an Arabic name first on the left, an Arabic row a Latin name first on the right.
TEST(FindingRows, ARowReadsInItsListsDirection)
{
    const struct {
        const char* language;
        Qt::LayoutDirection direction;
        QString name;
        QString word; // a word of the name
    } cases[] = {
        { "en", Qt::LeftToRight, QStringLiteral("سكر 1 كغ (مثال)"), QStringLiteral("سكر") },
        { "ar", Qt::RightToLeft, QStringLiteral("Pepsi 330 (can)"), QStringLiteral("Pepsi") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::unique_ptr<L> l = lookupL(QString::fromLatin1(c.language));
        auto report = std::make_shared<MntReport>();
        MntIssue issue;
        issue.kind = MntKind::codeSpaces;
        issue.place = itemPlace(c.name, QStringLiteral("62 81"));
        issue.detail = QStringLiteral("«62 81» → «6281»");
        report->issues.push_back(issue);
        FindingList list(new FindingModel(l.get(), report, { 0 }));
        list.setLayoutDirection(c.direction);
        list.findings()->setShown(1);
        list.resize(600, FindingList::rowHeight);
        list.show();
        QCoreApplication::processEvents();
        TextRuns runs;
        list.viewport()->render(&runs);
        const double name = runs.leftOf(c.word);
        // The title's code, not the second line's.
        const double code = runs.leftOf(QStringLiteral("62 81"), true);
        ASSERT_GE(name, 0) << runs.all().toStdString();
        ASSERT_GE(code, 0) << runs.all().toStdString();
        if (c.direction == Qt::LeftToRight)
            EXPECT_LT(name, code) << runs.all().toStdString();
        else
            EXPECT_GT(name, code) << runs.all().toStdString();
    }
}

} // namespace
} // namespace tavlo::test
