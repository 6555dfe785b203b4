#include "tavlo/ui/controls/ui_host.h"

#include "tavlo/ui/controls/wheel_guard.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>

namespace tavlo {

WidgetUiHost::WidgetUiHost(std::function<void(const QString&)> snackSink)
    : _snackSink(std::move(snackSink))
{
}

void WidgetUiHost::showDialog(QDialog* dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void WidgetUiHost::snack(const QString& text)
{
    if (_snackSink)
        _snackSink(text);
}

namespace {
const char* const kKeptClosed = "tavloKeptClosed";
} // namespace

void keepClosedDialog(QDialog* dialog)
{
    dialog->setProperty(kKeptClosed, true);
}

void releaseClosedDialog(QDialog* dialog)
{
    if (!dialog->property(kKeptClosed).toBool())
        dialog->deleteLater();
}

int dialogTitleWidth(const QString& title)
{
    // Title bars draw their text bold in the system font, at least as large as the program's.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + dialogTitleChrome;
}

void fitDialog(QDialog* dialog)
{
    // Before the dialog's controls are polished: the guard takes them out of wheel focus then.
    WheelGuard::install();
    dialog->ensurePolished();
    QLayout* layout = dialog->layout();
    if (layout)
        layout->activate();
    const QScreen* screen = dialog->parentWidget() ? dialog->parentWidget()->screen() : dialog->screen();
    const QSize room = screen ? screen->availableGeometry().size() - QSize(32, 64) : QSize(4096, 4096);
    const bool widthFixed = dialog->minimumWidth() == dialog->maximumWidth();
    int width = dialog->sizeHint().expandedTo(dialog->minimumSize()).width();
    if (!widthFixed) {
        const int title = std::min(dialogTitleWidth(dialog->windowTitle()), room.width());
        dialog->setMinimumWidth(std::max(dialog->minimumWidth(), title));
        width = std::min(std::max(width, title), room.width());
    }
    int height = dialog->sizeHint().height();
    if (layout && layout->hasHeightForWidth())
        height = layout->totalHeightForWidth(width);
    height = std::min(std::max(height, dialog->minimumHeight()), room.height());
    // A size the dialog asked for itself (resize before showing) is kept when it is larger.
    const QSize asked = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : QSize();
    dialog->resize(QSize(width, height).expandedTo(asked).boundedTo(dialog->maximumSize()));
}

} // namespace tavlo
