#pragma once

#include "tavlo/ui/controls/ui_host.h"
#include "tools/support/bench_screen.h"

#include <QString>

#include <functional>

namespace tavlo {
class SettingsPage;
class SnackBar;
} // namespace tavlo

namespace tavlo::tools {

// Answers a page's dialogs as the user would: the open dialog with `path`, the dialog named
// `confirm` accepted, any other rejected. `picked` runs as the file is picked, just before the
// open dialog closes, so that what it starts holds everything after the pick.
class FilePickHost : public UiHost {
public:
    FilePickHost(QString path, QString confirm, std::function<void()> picked);
    void showDialog(QDialog* dialog) override;
    void snack(const QString&) override { }

private:
    QString _path;
    QString _confirm;
    std::function<void()> _picked;
};

// The settings page on a bench screen, its dialogs answered by `host` and its messages on a snack
// bar, once it has read what it shows.
struct SettingsScreen {
    SettingsScreen(db::AppDatabase& database, Settings& settings, UiHost& host);

    BenchScreen screen;
    SnackBar* snackBar = nullptr;
    SettingsPage* page = nullptr;
};

} // namespace tavlo::tools
