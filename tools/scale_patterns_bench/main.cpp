// Times the barcode test of the weighing-label pattern page, keystroke by keystroke, with ten
// patterns and many items: the UI thread's processor time from the field's change until the result
// box holds the answer and the page is painted, with the item looked up through the kept catalogue
// as the page's lookup does. Beside it, in the same run, the floors: the same matching and lookup
// without the page (ScaleBarcode::tryParse, whyNot and the catalogue lookup), a bare text field of
// the same width taking the same keystroke and repainting, and the clock's own cost. Usage:
// scale_patterns_bench [items] [rounds] [plain] (defaults 100000 and 20; the program's theme unless
// "plain"). Runs offscreen.
#include "quv_ui/src/fonts.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/scale_labels/scale_settings_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

// The calling thread's processor time, in microseconds.
double threadMicros()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// Items coded 1..count, every third one sold by weight.
void fillItems(AppDatabase& db, int count)
{
    wait(db.transaction([count](DbContext& c) {
        for (int i = 1; i <= count; ++i) {
            const qint64 mid = c.insert(
                QStringLiteral(
                    "INSERT INTO tblMats (GUID, Code, ANa, ScaleItem, ScaleDigits) VALUES (?, ?, ?, ?, ?)"),
                { newGuid(), QString::number(i), QStringLiteral("صنف %1").arg(i), qint64(i % 3 == 0 ? 1 : 0),
                    qint64(2) },
                { QStringLiteral("tblMats") });
            c.execute(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1) VALUES (?, ?)"), { mid, 1.5 },
                { QStringLiteral("tblMatPrices") });
        }
    }));
}

// Nine patterns that a label beginning with 2 never fits, then the weight label.
std::vector<ScalePattern> tenPatterns()
{
    std::vector<ScalePattern> patterns;
    for (int i = 0; i < 9; ++i) {
        patterns.push_back(ScalePattern::weightPreset(QStringLiteral("p%1").arg(i)));
        patterns.back().prefix = QString::number(30 + i);
    }
    patterns.push_back(ScalePattern::weightPreset(QStringLiteral("weight")));
    return patterns;
}

// Median, the 99th percentile and the worst, in microseconds.
void printRow(const char* what, std::vector<double> values)
{
    const tavlo::tools::Figures figures(std::move(values));
    if (figures.empty())
        return;
    std::printf("  %-52s median %9.3f us   p99 %9.3f us   worst %9.3f us\n", what, figures.median(),
        figures.percentile(99), figures.worst());
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    // The program's fonts and theme, as its start sets them: the Arabic names shape in its own font.
    quv::QuvFonts::ensureLoaded();
    quv::TavloThemes::setDefaults();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    // The program's style and style sheet, as its start applies them; "plain" keeps Qt's own.
    const bool plain = argc > 3 && QByteArray(argv[3]) == "plain";
    if (!plain)
        quv::tavloTheme().applyTo(app);
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: scale_patterns_bench [items] [rounds]\n");
        return 2;
    }
    tavlo::tools::BenchSupport dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    std::shared_ptr<Settings> settings = dir.sharedSettings();
    const std::vector<ScalePattern> patterns = tenPatterns();
    settings->setScalePatterns(ScalePattern::encodeList(patterns));
    AppDatabase db(dir.filePath(QStringLiteral("bench.sqlite")));
    QElapsedTimer t;
    t.start();
    fillItems(db, count);
    // The catalogue is kept, as the application warms it after its start.
    wait(db.catalogue().catalog());
    std::printf("%d items, %zu patterns, catalogue kept, in %.0f ms; %s\n", count, patterns.size(),
        double(t.elapsed()), plain ? "Qt's own style" : "the program's theme");

    QWidget root;
    root.resize(1024, 768);
    new AppScope(&db, settings.get(), &root);
    auto* page = new ScaleSettingsPage(&root);
    page->resize(root.size());
    root.show();
    QCoreApplication::processEvents();

    // Labels of random items (some codes past the catalogue), typed one digit at a time as a
    // scanner or a hand does; each label ends with a wrong digit and its removal, as a slip of the
    // hand. The field is cleared between labels, outside the figures.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> codes(1, std::min(count + count / 10, 99999));
    std::vector<std::vector<QString>> labels;
    for (int round = 0; round < rounds; ++round) {
        for (int label = 0; label < 10; ++label) {
            const QString text = QStringLiteral("20%1%2")
                                     .arg(codes(random), 5, 10, QLatin1Char('0'))
                                     .arg(QStringLiteral("012505"));
            std::vector<QString> keystrokes;
            for (int n = 1; n <= text.size(); ++n)
                keystrokes.push_back(text.left(n));
            keystrokes.push_back(text + u'9');
            keystrokes.push_back(text);
            labels.push_back(std::move(keystrokes));
        }
    }

    // A bare text field of the same width and style in a window of its own: what the field's own
    // repaint of a keystroke costs, whatever page it is on.
    QWidget bareWindow;
    bareWindow.resize(1024, 120);
    auto* bare = new QLineEdit(&bareWindow);
    bare->setGeometry(16, 16, page->testField()->width(), page->testField()->height());
    // The page's field carries an icon too.
    for (QAction* action : page->testField()->actions())
        bare->addAction(action->icon(), QLineEdit::LeadingPosition);
    bareWindow.show();
    QCoreApplication::processEvents();
    std::vector<double> bareMicros;

    QLineEdit* field = page->testField();
    std::vector<double> pageMicros;
    std::vector<double> answerMicros;
    std::vector<double> paintMicros;
    std::vector<double> wallMicros;
    std::vector<double> floorMicros;
    std::vector<double> clockMicros;
    int found = 0;
    size_t keystrokeCount = 0;
    for (const std::vector<QString>& label : labels) {
        field->clear();
        while (!page->shownText().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        for (const QString& text : label) {
            ++keystrokeCount;
            const double cpu = threadMicros();
            t.restart();
            field->setText(text);
            // Waiting for the answer costs the UI thread nothing: it sleeps until an event comes.
            while (page->shownText() != text)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double answered = threadMicros();
            // The paint of what changed, as the window system asks for it.
            QCoreApplication::processEvents();
            const double painted = threadMicros();
            answerMicros.push_back(answered - cpu);
            paintMicros.push_back(painted - answered);
            pageMicros.push_back(painted - cpu);
            wallMicros.push_back(double(t.nsecsElapsed()) / 1e3);
            found += page->testItem() ? 1 : 0;

            // The floor: the same matching and lookup without the page.
            const double before = threadMicros();
            const std::optional<ScaleScan> scan = ScaleBarcode::tryParse(patterns, text);
            if (scan) {
                // Answered at once from the kept catalogue; the event loop runs only for a read.
                QFuture<std::optional<ItemView>> item = ScaleBarcode::findItem(db, *scan);
                (void)(item.isFinished() ? item.result() : wait(item));
            } else
                (void)ScaleBarcode::whyNot(patterns, text);
            floorMicros.push_back(threadMicros() - before);
            const double b0 = threadMicros();
            bare->setText(text);
            QCoreApplication::processEvents();
            bareMicros.push_back(threadMicros() - b0);
            const double c0 = threadMicros();
            clockMicros.push_back(threadMicros() - c0);
        }
    }
    std::printf("%zu keystrokes, %d answers with an item found\n", keystrokeCount, found);
    printRow("keystroke: UI thread CPU, change to painted result", pageMicros);
    // The field's own repaint falls into the first part when the answer comes from the catalogue
    // (the event loop runs while it comes), into the second when it is known at once.
    printRow("  of it: change to answer shown", answerMicros);
    printRow("  of it: the paints left after it", paintMicros);
    printRow("keystroke: wall time, change to painted result", wallMicros);
    printRow("floor: tryParse/whyNot and catalogue lookup alone", floorMicros);
    printRow("floor: a bare text field's keystroke and repaint", bareMicros);
    printRow("floor: the thread clock read twice", clockMicros);
    delete page;
    return 0;
}
