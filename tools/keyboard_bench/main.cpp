// Times what the touch keyboard's pointer hook costs the UI thread per event. The hook sees every
// event of the program: most are no pointer events and cost only the type test; a pointer-down on
// the window records the down; a pointer-up measures the move and schedules the decision; the
// decision itself (run once per pointer-up) finds the focused field's box and applies the rule.
// Beside them the floor: reading the clock twice around nothing. Each event is timed on its own;
// the decision a pointer-up scheduled runs before the next pointer-up, outside the figures.
// Usage: keyboard_bench [events] (default 20000). Runs offscreen.
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/shell/touch_keyboard_inset.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tavlo;

namespace {

// The keyboard with its event filter in reach.
class ProbedKeyboard : public TouchKeyboard {
public:
    bool filter(QObject* watched, QEvent* event) { return eventFilter(watched, event); }
};

// `settle` runs after each step, outside the figures.
template <typename F, typename G = void (*)()>
std::vector<double> timeEach(
    int count, F step, G settle = [] {})
{
    std::vector<double> us;
    us.reserve(count);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 start = clock.nsecsElapsed();
        step(i);
        us.push_back(double(clock.nsecsElapsed() - start) / 1000.0);
        settle();
    }
    return us;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20000;

    tavlo::tools::BenchPrefs prefsDir;
    std::shared_ptr<Settings> settings = prefsDir.sharedSettings();

    DeviceSet devices;
    auto owned = std::make_unique<ProbedKeyboard>();
    ProbedKeyboard* keyboard = owned.get();
    devices.setKeyboard(std::move(owned));

    // A page as the shop has them: a scrolling column of number fields inside the inset wrapper,
    // the focus in the last one, a dozen levels below the window.
    LEn l;
    QWidget window;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    NumField* focused = nullptr;
    for (int i = 0; i < 12; ++i) {
        focused = new NumField(&l, QStringLiteral("Field %1").arg(i));
        column->addWidget(focused);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* top = new QVBoxLayout(&window);
    top->addWidget(new TouchKeyboardInset(scroll));
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    focused->input()->setFocus();
    QCoreApplication::processEvents();
    keyboard->bind(settings.get());
    QWindow* handle = window.windowHandle();
    const QPointF at = focused->input()->mapTo(&window, QPoint(10, 10));
    const QPointF global = handle->mapToGlobal(at);

    QEvent other(QEvent::UpdateRequest);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);

    std::printf("touch keyboard pointer hook, %d events each, in microseconds\n", count);
    tools::printRowMicros("floor: the clock read around nothing", timeEach(count, [](int) {}));
    tools::printRowMicros("another event (the type test only)",
        timeEach(count, [&](int) { keyboard->filter(handle, &other); }));
    tools::printRowMicros("a pointer event to a widget (skipped)",
        timeEach(count, [&](int) { keyboard->filter(focused->input(), &press); }));
    tools::printRowMicros(
        "pointer-down on the window", timeEach(count, [&](int) { keyboard->filter(handle, &press); }));
    // Its scheduled decision runs before the next one, as between two taps, outside the figures.
    tools::printRowMicros("pointer-up on the window (schedules the decision)",
        timeEach(
            count, [&](int) { keyboard->filter(handle, &release); },
            [&] {
                QCoreApplication::processEvents();
                keyboard->filter(handle, &press);
            }));
    tools::printRowMicros("the decision after a pointer-up", timeEach(count, [&](int) {
        keyboard->filter(handle, &press);
        keyboard->_decide(true);
    }));
    std::printf("  (the decision row holds a pointer-down too)\n");
    devices.stop();
    return 0;
}
