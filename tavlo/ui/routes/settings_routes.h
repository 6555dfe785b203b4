#pragma once

#include <QFuture>

#include <memory>

class QWidget;

namespace tavlo {

class BackupDialogs;
struct ControlContext;

// The master-data pages of the settings, each pushed above `from`, for the settings page and the
// home cards that lead to one. The entry check, where a page has one, is the caller's. UI thread
// only.
void openGroups(QWidget* from);
void openCurrencies(QWidget* from);
void openStores(QWidget* from);
void openPayMethods(QWidget* from);
void openExpenses(QWidget* from);
void openOpeningStock(QWidget* from);
// The item attributes ("xcenter").
void openAttributes(QWidget* from);
// The weighing-label patterns of the scale section.
void openScalePatterns(QWidget* from);
// The customer display's preview in the main window, of the display section.
void openCustDisplayPreview(QWidget* from);
// The data check of the maintenance section.
void openMaintenance(QWidget* from);
// The bulk delete of the delete section; finishes once the page has gone.
QFuture<void> openDeleteTransactions(QWidget* from);
// The backup file dialogs of the running program over the screen of `ctx`.
std::shared_ptr<BackupDialogs> backupFileDialogs(const ControlContext& ctx);

} // namespace tavlo
