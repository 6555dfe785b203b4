#include "tavlo/ui/controls/ui_host.h"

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

} // namespace tavlo
