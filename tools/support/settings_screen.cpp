#include "tools/support/settings_screen.h"

#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/snack_bar.h"

#include <QDialog>
#include <QFileDialog>
#include <QTimer>

namespace tavlo::tools {

FilePickHost::FilePickHost(QString path, QString confirm, std::function<void()> picked)
    : _path(std::move(path))
    , _confirm(std::move(confirm))
    , _picked(std::move(picked))
{
}

void FilePickHost::showDialog(QDialog* dialog)
{
    dialog->show();
    QTimer::singleShot(0, dialog, [this, dialog] {
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            files->selectFile(_path);
            _picked();
            static_cast<QDialog*>(files)->accept();
        } else if (dialog->objectName() == _confirm) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

SettingsScreen::SettingsScreen(db::AppDatabase& database, Settings& settings, UiHost& host)
    : screen(database, settings)
{
    AppScope* scope = screen.root.findChild<AppScope*>();
    scope->setHost(&host);
    snackBar = new SnackBar(&screen.root);
    scope->setSnackBar(snackBar);
    page = new SettingsPage(LockLevel::admin, screen.nav);
    screen.nav->push(page);
    while (!page->units())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace tavlo::tools
