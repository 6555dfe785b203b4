#include "tools/support/settings_screen.h"

#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/snack_bar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTimer>

#include <memory>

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
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        // As a person picks: the time runs from the click on Open, once the dialog has shown the
        // file's folder whole; not from a file chosen the moment the dialog appears, whose folder
        // the dialog would still be listing as it closes.
        const auto click = [this, files] {
            auto* buttons = files->findChild<QDialogButtonBox*>();
            QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            _picked();
            if (open)
                open->click();
            else
                static_cast<QDialog*>(files)->accept(); // public there
        };
        auto* model = files->findChild<QFileSystemModel*>();
        if (!model) {
            files->selectFile(_path);
            QTimer::singleShot(0, files, click);
            return;
        }
        const QString folder = QFileInfo(_path).absolutePath();
        auto listed = std::make_shared<QMetaObject::Connection>();
        *listed = QObject::connect(model, &QFileSystemModel::directoryLoaded, files,
            [files, folder, listed, click](const QString& loaded) {
                if (QFileInfo(loaded).absoluteFilePath() != folder)
                    return;
                QObject::disconnect(*listed);
                // A person's click comes well after the folder shows.
                QTimer::singleShot(50, files, click);
            });
        files->selectFile(_path);
        return;
    }
    QTimer::singleShot(0, dialog, [this, dialog] {
        if (dialog->objectName() == _confirm)
            dialog->accept();
        else
            dialog->reject();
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
