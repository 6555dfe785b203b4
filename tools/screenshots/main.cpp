// Photographs every reachable screen of the program in Arabic and English at 1024 x 768 and
// 1920 x 1080, each in a copy of this process over a fresh temporary application-support folder,
// so the user's real data is never read or written. Run it under a display (scripts/screenshots.sh
// starts Xvfb).
//
//   screenshots [--out DIR] [--only NAME,...] [--langs ar,en] [--sizes 1024x768,1920x1080] [--list]
//               [--theme ID] [--check [--shard K/N]]
//
// The pictures are DIR/<name>-<lang>-<width>x<height>.png (DIR defaults to /tmp/tavlo-shots).
// With --check no picture is written: each screen is walked for layout faults instead (see
// layout_check.h), and every fault not in the table of known_layout_faults.cpp fails the run; a
// page drawn for paper is only drawn.
// --shard K/N takes every N-th screen from the K-th (0 <= K < N), for parallel runs.
// --theme ID wears that palette (teal, navy, blue, white, plum, sand, night) on every screen whose
// settings do not choose one, so that the dark palette is looked at too.
// The screens are the entries of shot_list.cpp. A dialog is drawn over the window where it opened,
// under a plain stand-in of a window manager's title bar that cuts its title as a title bar does.

#include "forked_child.h"
#include "known_layout_faults.h"
#include "layout_check.h"
#include "shot.h"
#include "shot_catalogue.h"
#include "shot_steps.h"

#include "tavlo/app_main.h"
#include "tavlo/db/app_dirs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using tavlo::shots::ForkedChild;
using tavlo::shots::Shot;
using tavlo::shots::ShotContext;

constexpr int shotTitleBarHeight = 28;
constexpr int shotTitleButtonsWidth = 110;

QStringList shotArgValues(const QStringList& args, const QString& flag, const QStringList& fallback)
{
    const int at = args.indexOf(flag);
    if (at < 0)
        return fallback;
    if (at + 1 >= args.size()) {
        std::fprintf(stderr, "screenshots: %s needs a value\n", qPrintable(flag));
        std::exit(64);
    }
    return args.at(at + 1).split(u',', Qt::SkipEmptyParts);
}

std::optional<QSize> shotParseSize(const QString& text)
{
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return std::nullopt;
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    if (!okW || !okH || w < 320 || h < 240 || w > 8000 || h > 8000)
        return std::nullopt;
    return QSize(w, h);
}

const Shot* shotNamed(const QString& name)
{
    for (const Shot& shot : tavlo::shots::allShots()) {
        if (shot.name == name)
            return &shot;
    }
    return nullptr;
}

// The window with every other visible top-level window (dialogs, sheets, popups) drawn where it
// stands, each dialog under a title bar of its width.
QImage shotCapture(QMainWindow* window)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = window->geometry().topLeft();
    // The application lists its windows in no set order; a window stands over the one it was
    // opened from, so each is drawn after the windows above it in its parents.
    auto depth = [](const QWidget* top) {
        int n = 0;
        for (const QWidget* up = top->parentWidget(); up; up = up->window()->parentWidget())
            ++n;
        return n;
    };
    QWidgetList tops = QApplication::topLevelWidgets();
    std::stable_sort(
        tops.begin(), tops.end(), [&](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
    for (QWidget* top : tops) {
        if (top == window || !top->isVisible())
            continue;
        const QRect g = top->geometry().translated(-origin);
        if (qobject_cast<QDialog*>(top)) {
            const QRect bar(g.left(), g.top() - shotTitleBarHeight, g.width(), shotTitleBarHeight);
            painter.fillRect(bar, QColor(0xDD, 0xDD, 0xDD));
            painter.setPen(QColor(0x22, 0x22, 0x22));
            QFont font = QApplication::font();
            font.setBold(true);
            painter.setFont(font);
            const QRect text = bar.adjusted(12, 0, -shotTitleButtonsWidth, 0);
            const QString title
                = QFontMetrics(font).elidedText(top->windowTitle(), Qt::ElideMiddle, text.width());
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
            painter.setPen(QColor(0x99, 0x99, 0x99));
            painter.drawRect(g.adjusted(-1, -shotTitleBarHeight - 1, 0, 0));
        }
        painter.drawImage(g.topLeft(), top->grab().toImage());
    }
    return image;
}

// The layout faults of the screen as it shows, each on a line of its own; 3 when there is one the
// table of known faults does not hold.
int shotCheckLayout(const Shot& shot, const QString& lang, QSize size)
{
    tavlo::shots::LayoutCheckOptions options;
    options.arabic = lang == QLatin1String("ar");
    options.touch = shot.touch;
    options.catalogue = tavlo::shots::programCatalogue();
    int faults = 0;
    for (const tavlo::shots::LayoutFault& fault : tavlo::shots::checkLayout(options)) {
        if (tavlo::shots::isKnownLayoutFault(shot.name, fault))
            continue;
        ++faults;
        std::printf("layout fault: %s %s %dx%d %s %s: %s\n", qPrintable(shot.name), qPrintable(lang),
            size.width(), size.height(), qPrintable(fault.rule), qPrintable(fault.widget),
            qPrintable(fault.detail));
    }
    std::fflush(stdout);
    return faults == 0 ? 0 : 3;
}

// While a screen opens and settles nobody looks at it, so its windows are not painted: each one
// paints once when the screen stands still, before the picture or the check grabs it. The repaints
// of every step on the way were a fifth of the layout check's processor time.
class ShotPaintHold : public QObject {
public:
    explicit ShotPaintHold(QWidget* window)
    {
        window->setUpdatesEnabled(false);
        qApp->installEventFilter(this);
    }

    // Every window paints again, and what painting sets off is let finish.
    void release()
    {
        qApp->removeEventFilter(this);
        for (QWidget* top : QApplication::topLevelWidgets())
            top->setUpdatesEnabled(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto* widget = static_cast<QWidget*>(watched); widget->isWindow())
                widget->setUpdatesEnabled(false);
        }
        return false;
    }
};

// Nothing of the user's own folders is touched, whatever reads the standard paths.
void shotIsolate(const QString& supportDir)
{
    qputenv("XDG_RUNTIME_DIR", supportDir.toUtf8());
    // No session bus either: without an address the bus library forks a launcher, which in a
    // process with threads under the sanitizers can hang on a lock another thread held.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
        ("unix:path=" + QDir(supportDir).filePath(QStringLiteral("no-bus"))).toUtf8());
    for (const char* var : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        qputenv(var, QDir(supportDir).filePath(QString::fromLatin1(var).toLower()).toUtf8());
}

void shotSetUpApplication()
{
    QApplication::setOrganizationName(QStringLiteral("QUV"));
    QApplication::setApplicationName(QStringLiteral("Tavlo"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

// The program started over `supportDir` in a window of `size`, the shot's steps taken; null when
// the program did not start. `shown` tells whether the shot's ready widget showed.
std::unique_ptr<QMainWindow> shotOpen(
    const Shot& shot, const QString& lang, QSize size, const QString& supportDir, bool& shown)
{
    tavlo::db::AppDirs::setSupportDir(supportDir);
    auto window = std::make_unique<QMainWindow>();
    ShotContext ctx { supportDir, lang, window.get() };
    if (shot.prepare)
        shot.prepare(ctx);
    window->setWindowTitle(QStringLiteral("QUV Tavlo"));
    window->setGeometry(QRect(QPoint(0, 0), size));
    tavlo::AppHost host;
    host.window = window.get();
    if (tavlo::appMain(host) != 0) {
        std::fprintf(stderr, "screenshots: %s: the program did not start\n", qPrintable(shot.name));
        return nullptr;
    }
    ShotPaintHold hold(window.get());
    window->show();
    window->activateWindow();
    tavlo::shots::settle(100);
    if (shot.open)
        shot.open(ctx);
    shown = tavlo::shots::waitShown(shot.ready);
    tavlo::shots::settle(500);
    // On a busy machine what the screen reads after it shows can come later than the pause.
    if (shown && !tavlo::shots::waitLayoutStill())
        std::fprintf(stderr, "screenshots: %s: the layout kept moving\n", qPrintable(shot.name));
    // A window manager activates the newest window; without one, do it here.
    QWidget* active = window.get();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != window.get() && top->isVisible() && qobject_cast<QDialog*>(top))
            active = top;
    }
    QApplication::setActiveWindow(active);
    hold.release();
    tavlo::shots::settle(200);
    return window;
}

// The program's window and whatever it opened closed, and their work let finish.
void shotClose(std::unique_ptr<QMainWindow> window)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != window.get() && top->isVisible())
            top->close();
    }
    window->close();
    window.reset();
    tavlo::shots::settle(100);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One picture in this process: the program started in a window over `supportDir`.
int shotRunOne(int argc, char** argv, const Shot& shot, const QString& lang, QSize size,
    const QString& supportDir, const QString& file)
{
    shotIsolate(supportDir);
    std::unique_ptr<QApplication> application(tavlo::createApplication(argc, argv));
    shotSetUpApplication();
    bool shown = false;
    std::unique_ptr<QMainWindow> window = shotOpen(shot, lang, size, supportDir, shown);
    if (!window)
        return 1;
    // A drawn page that never got ready leaves the window's picture, showing what did.
    const QImage image = shot.render && shown ? shot.render(ShotContext { supportDir, lang, window.get() })
                                              : shotCapture(window.get());
    if (image.isNull()) {
        std::fprintf(stderr, "screenshots: %s: nothing was drawn\n", qPrintable(shot.name));
        return 1;
    }
    if (!image.save(file)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        return 1;
    }
    if (!shown) {
        std::fprintf(stderr, "screenshots: %s: \"%s\" never showed; the picture shows what did\n",
            qPrintable(shot.name), qPrintable(shot.ready));
        return 2;
    }
    return 0;
}

// The layout check of several screens in one language and size, one after the other in this
// process, each over a fresh folder under `root`: a process of its own for each would spend most
// of the run starting up. Prints "ok" or "FAILED" for each; 1 when one failed.
int shotCheckBatch(
    int argc, char** argv, const QStringList& names, const QString& lang, QSize size, const QString& root)
{
    shotIsolate(root);
    std::unique_ptr<QApplication> application(tavlo::createApplication(argc, argv));
    shotSetUpApplication();
    int failures = 0;
    int number = 0;
    for (const QString& name : names) {
        const Shot* shot = shotNamed(name);
        const QString what
            = QStringLiteral("%1-%2-%3x%4").arg(name, lang).arg(size.width()).arg(size.height());
        const QString support = QDir(root).filePath(QString::number(++number));
        bool ok = shot && QDir().mkpath(support);
        if (ok) {
            shotIsolate(support);
            bool shown = false;
            std::unique_ptr<QMainWindow> window = shotOpen(*shot, lang, size, support, shown);
            if (!window) {
                ok = false;
            } else if (!shown) {
                std::fprintf(stderr, "screenshots: %s: \"%s\" never showed\n", qPrintable(name),
                    qPrintable(shot->ready));
                ok = false;
            } else if (shot->render) {
                // A drawn page has no widgets to walk; it only has to come out.
                ok = !shot->render(ShotContext { support, lang, window.get() }).isNull();
                if (!ok)
                    std::fprintf(stderr, "screenshots: %s: nothing was drawn\n", qPrintable(name));
            } else {
                ok = shotCheckLayout(*shot, lang, size) == 0;
            }
            if (window)
                shotClose(std::move(window));
        }
        std::printf("%s %s\n", ok ? "ok    " : "FAILED", qPrintable(what));
        std::fflush(stdout);
        if (!ok)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// The offscreen screen is 800 x 800 unless told: a configuration of one screen of `size` in
// `folder`, its path; empty when it cannot be written.
QString shotScreenConfig(const QString& folder, QSize size)
{
    const QString config = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile file(config);
    const QByteArray text
        = QStringLiteral("{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"shot\", "
                         "\"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                         "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
              .arg(size.width())
              .arg(size.height())
              .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(config));
        return {};
    }
    return config;
}

int shotRunAll(int& argc, char** argv, const QStringList& args)
{
    const QString out
        = shotArgValues(args, QStringLiteral("--out"), { QStringLiteral("/tmp/tavlo-shots") }).value(0);
    const QStringList only = shotArgValues(args, QStringLiteral("--only"), {});
    const QStringList langs
        = shotArgValues(args, QStringLiteral("--langs"), { QStringLiteral("ar"), QStringLiteral("en") });
    const QStringList sizes = shotArgValues(
        args, QStringLiteral("--sizes"), { QStringLiteral("1024x768"), QStringLiteral("1920x1080") });
    for (const QString& lang : langs) {
        if (lang != QLatin1String("ar") && lang != QLatin1String("en")) {
            std::fprintf(stderr, "screenshots: unknown language %s (ar, en)\n", qPrintable(lang));
            return 64;
        }
    }
    for (const QString& name : only) {
        if (!shotNamed(name)) {
            std::fprintf(stderr, "screenshots: no screen named %s (see --list)\n", qPrintable(name));
            return 64;
        }
    }
    const bool check = args.contains(QLatin1String("--check"));
    int shard = 0, shards = 1;
    if (const QStringList given = shotArgValues(args, QStringLiteral("--shard"), {}); !given.isEmpty()) {
        const QStringList parts = given.value(0).split(u'/');
        bool okK = false, okN = false;
        shard = parts.value(0).toInt(&okK);
        shards = parts.value(1).toInt(&okN);
        if (parts.size() != 2 || !okK || !okN || shards < 1 || shard < 0 || shard >= shards) {
            std::fprintf(stderr, "screenshots: bad shard %s (K/N)\n", qPrintable(given.value(0)));
            return 64;
        }
    }
    if (const QStringList theme = shotArgValues(args, QStringLiteral("--theme"), {}); !theme.isEmpty()) {
        if (!tavlo::shots::shotKnownTheme(theme.value(0))) {
            std::fprintf(stderr, "screenshots: unknown theme %s\n", qPrintable(theme.value(0)));
            return 64;
        }
        // The copies that run the screens take it from there.
        qputenv(tavlo::shots::shotThemeVariable, theme.value(0).toUtf8());
    }
    for (const QString& s : sizes) {
        if (!shotParseSize(s)) {
            std::fprintf(stderr, "screenshots: bad size %s (WIDTHxHEIGHT)\n", qPrintable(s));
            return 64;
        }
    }
    if (!check && !QDir().mkpath(out)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(out));
        return 1;
    }
    QStringList names;
    int index = -1;
    for (const Shot& shot : tavlo::shots::allShots()) {
        if ((only.isEmpty() || only.contains(shot.name)) && ++index % shards == shard)
            names.append(shot.name);
    }
    QStringList failed;
    // A copy of this program running `body` on an offscreen screen of `size` when offscreen; its
    // screen's configuration is written in `support`.
    const auto launch = [](const QString& support, const QString& size, const std::function<int()>& body) {
        QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform == "offscreen") {
            if (const QString config = shotScreenConfig(support, *shotParseSize(size)); !config.isEmpty())
                platform += ":configfile=" + config.toUtf8();
        }
        return ForkedChild::start([platform, body] {
            qputenv("QT_QPA_PLATFORM", platform);
            return body();
        });
    };
    // What a child has printed, passed on a whole line at a time so that children running side by
    // side do not mix their lines; kept in `said`.
    const auto echo = [](ForkedChild& child, QByteArray& said, QByteArray& pending) {
        child.read(pending);
        const qsizetype end = pending.lastIndexOf('\n');
        if (end < 0 && child.running())
            return;
        const QByteArray lines = end < 0 ? pending : pending.left(end + 1);
        std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
        std::fflush(stdout);
        said += lines;
        pending.remove(0, lines.size());
    };
    if (check) {
        // The batches of every language and size run side by side: most of a screen's time is
        // spent waiting for it to settle, which they can share.
        struct Batch {
            std::unique_ptr<QTemporaryDir> root;
            std::unique_ptr<ForkedChild> child;
            QString lang, size;
            QByteArray said, pending;
        };
        std::vector<Batch> batches;
        // Each language and size in two halves: a screen spends about half its time waiting to
        // settle, so twice the batches keep the processors busy through those waits (three cost
        // more in loading than they gain).
        QList<QStringList> halves(2);
        for (qsizetype i = 0; i < names.size(); ++i)
            halves[i % 2].append(names.at(i));
        for (const QString& lang : langs) {
            for (const QString& size : sizes) {
                for (const QStringList& half : halves) {
                    if (half.isEmpty())
                        continue;
                    auto root = std::make_unique<QTemporaryDir>(
                        QDir(QDir::tempPath()).filePath(QStringLiteral("tavlo-shot-XXXXXX")));
                    if (!root->isValid()) {
                        std::fprintf(stderr, "screenshots: no temporary folder\n");
                        return 1;
                    }
                    const QString path = root->path();
                    auto child = launch(path, size, [&argc, argv, half, lang, size, path] {
                        return shotCheckBatch(argc, argv, half, lang, *shotParseSize(size), path);
                    });
                    if (!child)
                        return 1;
                    batches.push_back({ std::move(root), std::move(child), lang, size, {}, {} });
                }
            }
        }
        std::vector<ForkedChild*> children;
        for (Batch& batch : batches)
            children.push_back(batch.child.get());
        for (bool running = true; running;) {
            ForkedChild::waitAny(children, 200);
            running = false;
            for (Batch& batch : batches) {
                echo(*batch.child, batch.said, batch.pending);
                running = running || batch.child->running();
            }
        }
        for (Batch& batch : batches) {
            const bool ok = batch.child->exitCode() == 0;
            // A batch names its own failures; a crash fails whatever it did not get to.
            for (const QByteArray& line : batch.said.split('\n')) {
                if (line.startsWith("FAILED "))
                    failed.append(QString::fromUtf8(line.mid(7)).trimmed());
            }
            if (!batch.child->exitedNormally() || (!ok && !batch.said.contains("FAILED ")))
                failed.append(QStringLiteral("a batch (%1, %2) that crashed").arg(batch.lang, batch.size));
        }
    } else {
        for (const QString& lang : langs) {
            for (const QString& size : sizes) {
                for (const QString& name : names) {
                    QTemporaryDir support(
                        QDir(QDir::tempPath()).filePath(QStringLiteral("tavlo-shot-XXXXXX")));
                    if (!support.isValid()) {
                        std::fprintf(stderr, "screenshots: no temporary folder\n");
                        return 1;
                    }
                    const QString file
                        = QDir(out).filePath(QStringLiteral("%1-%2-%3.png").arg(name, lang, size));
                    const QString path = support.path();
                    std::unique_ptr<ForkedChild> child
                        = launch(path, size, [&argc, argv, name, lang, size, path, file] {
                              return shotRunOne(
                                  argc, argv, *shotNamed(name), lang, *shotParseSize(size), path, file);
                          });
                    if (!child)
                        return 1;
                    QByteArray said, pending;
                    while (child->running()) {
                        ForkedChild::waitAny({ child.get() }, 200);
                        echo(*child, said, pending);
                    }
                    const bool ok = child->exitCode() == 0;
                    std::printf("%s %s\n", ok ? "ok    " : "FAILED", qPrintable(file));
                    std::fflush(stdout);
                    if (!ok)
                        failed.append(file);
                }
            }
        }
    }
    if (!failed.isEmpty()) {
        std::printf("%d of the screens failed: %s\n", int(failed.size()),
            qPrintable(failed.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.value(0) == QLatin1String("--one") && args.size() == 6) {
        const Shot* shot = shotNamed(args[1]);
        const auto size = shotParseSize(args[3]);
        const QString support = QDir(args[4]).absolutePath();
        // Only ever a folder the parent made in the temporary directory.
        if (!shot || !size || !support.startsWith(QDir(QDir::tempPath()).absolutePath() + u'/')
            || !QFileInfo(support).isDir())
            return 64;
        return shotRunOne(argc, argv, *shot, args[2], *size, support, args[5]);
    }
    if (args.value(0) == QLatin1String("--check-batch") && args.size() == 5) {
        const auto size = shotParseSize(args[2]);
        const QString root = QDir(args[3]).absolutePath();
        if (!size || !root.startsWith(QDir(QDir::tempPath()).absolutePath() + u'/')
            || !QFileInfo(root).isDir())
            return 64;
        return shotCheckBatch(argc, argv, args[4].split(u','), args[1], *size, root);
    }
    if (args.contains(QLatin1String("--list"))) {
        for (const Shot& shot : tavlo::shots::allShots())
            std::printf("%s\n", qPrintable(shot.name));
        return 0;
    }
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::printf("screenshots [--out DIR] [--only NAME,...] [--langs ar,en] [--sizes WxH,...] [--list]\n"
                    "            [--theme ID] [--check [--shard K/N]]\n");
        return 0;
    }
    // No application object here: the screens run in copies of this process, which make their own.
    return shotRunAll(argc, argv, args);
}
