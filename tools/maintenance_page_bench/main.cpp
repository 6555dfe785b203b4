// Times the data-check page over a large report: showing a report of many findings (its sections
// built, laid out and painted) and "Show all" of one big kind (the list's rows and one paint),
// beside the floor of a bare list view given the same number of rows in one reset. Usage:
// maintenance_page_bench [findings] [bigKind] [runs] (defaults 50000, 20000 and 9). Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/maintenance/finding_list.h"
#include "tavlo/ui/maintenance/maintenance_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>

#include <cstdio>
#include <vector>

using namespace tavlo;

namespace {

template <typename F> void spinUntil(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

using tavlo::tools::msSince;

// `total` findings over every row kind; `big` of them are codeSpaces, each an item place with a
// payload and a detail.
MntReport bigReport(int total, int big)
{
    MntReport report;
    report.issues.reserve(size_t(total));
    const MntKind spread[] = { MntKind::nameSpaces, MntKind::priceText, MntKind::lineOrphan,
        MntKind::invoiceTotal, MntKind::voucherBad, MntKind::dateBad, MntKind::lineBadNumber };
    for (int i = 0; i < total; ++i) {
        MntIssue issue;
        issue.kind = i < big ? MntKind::codeSpaces : spread[i % std::size(spread)];
        if (issue.kind == MntKind::lineOrphan || issue.kind == MntKind::invoiceTotal
            || issue.kind == MntKind::voucherBad || issue.kind == MntKind::dateBad
            || issue.kind == MntKind::lineBadNumber) {
            issue.place.docType = issue.kind == MntKind::voucherBad ? 7 : 22;
            issue.place.guid = QStringLiteral("g%1").arg(i);
            issue.place.number = i;
            issue.place.line = issue.kind == MntKind::lineOrphan ? 1 + i % 9 : 0;
            issue.place.itemId = i + 1;
            issue.place.name = QStringLiteral("مادة %1").arg(i);
        } else {
            issue.place.itemId = i + 1;
            issue.place.name = QStringLiteral("مادة رقم %1").arg(i);
            issue.place.code = QStringLiteral("62810 %1").arg(i);
        }
        issue.detail = QStringLiteral("«62810 %1» → «62810%1»").arg(i);
        if (issue.kind == MntKind::codeSpaces)
            issue.payload = MntItemCode { i + 1, QStringLiteral("62810%1").arg(i) };
        report.issues.push_back(std::move(issue));
    }
    return report;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int big = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000;
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 9;
    if (total <= 0 || big <= MaintenancePage::cut || big > total || runs <= 0) {
        std::fprintf(stderr, "usage: maintenance_page_bench [findings] [bigKind > 30] [runs]\n");
        return 2;
    }
    tavlo::tools::BenchSupport dir;
    if (!dir.isValid())
        return 1;
    std::shared_ptr<Settings> settings = dir.sharedSettings();
    db::AppDatabase database(dir.filePath(QStringLiteral("bench.sqlite")));
    FoldSection::setAnimationMs(0);

    QWidget root;
    root.resize(1024, 768);
    auto* scope = new AppScope(&database, settings.get(), &root);
    WidgetUiHost host;
    scope->setHost(&host);
    auto* nav = new Navigator(new QWidget, &root);
    nav->resize(root.size());
    scope->setNavigator(nav);
    root.show();
    auto* page = new MaintenancePage(nav);
    nav->push(page);
    spinUntil([&] { return !page->busy() && page->report().has_value(); });

    const MntReport report = bigReport(total, big);
    std::vector<double> shown, all, floor;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        page->_show(report);
        page->repaint();
        QCoreApplication::processEvents();
        shown.push_back(msSince(t));

        FindingList* list = page->findingList(MntKind::codeSpaces);
        if (!list) {
            std::fprintf(stderr, "no list of the big kind\n");
            return 1;
        }
        // Opened as the user would before pressing "Show all" (over 40 rows it starts closed).
        if (auto* section = page->findChild<FoldSection*>(QStringLiteral("mnt-codeSpaces"))) {
            section->decide();
            if (!section->shownOpen())
                section->toggle();
        }
        page->repaint();
        QCoreApplication::processEvents();
        t.restart();
        page->_expand(MntKind::codeSpaces);
        page->repaint();
        QCoreApplication::processEvents();
        all.push_back(msSince(t));
        if (list->model()->rowCount() != big) {
            std::fprintf(stderr, "show all listed %d rows\n", list->model()->rowCount());
            return 1;
        }

        // The floor: a bare list of as many plain rows, in one reset and one paint.
        QStringList texts;
        texts.reserve(big);
        for (int i = 0; i < big; ++i)
            texts << QStringLiteral("مادة رقم %1").arg(i);
        QListView bare(&root);
        bare.setUniformItemSizes(true);
        bare.resize(root.size());
        bare.show();
        QStringListModel model;
        bare.setModel(&model);
        t.restart();
        model.setStringList(texts);
        bare.repaint();
        QCoreApplication::processEvents();
        floor.push_back(msSince(t));
    }
    std::printf("%d findings, %d of one kind, %d runs\n", total, big, runs);
    tools::printRow("report shown (sections built, laid out, painted)", shown);
    tools::printRow("\"Show all\" of the big kind (rows and one paint)", all);
    tools::printRow("floor: bare list view, same rows, one reset + paint", floor);
    return 0;
}
