/*
 * Defers a callback through a single-shot timer that is a child of the context, so deleting the
 * context also drops the callback.
 */
#include "tavlo/ui/controls/after_pending.h"

#include <QObject>
#include <QTimer>

namespace tavlo {

void runAfterPending(QObject* context, std::function<void()> run)
{
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, run = std::move(run)] {
        timer->deleteLater();
        run();
    });
    timer->start();
}

} // namespace tavlo
