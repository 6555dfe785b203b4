#pragma once

#include "tavlo/ui/shell/settings_lock.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace tavlo {

// What each home tile and each entry of the reports menu opens, in one table. An id the table
// does not know opens nothing (null).
namespace PageTargets {

// The page of the home tile `tileId` (the settings tile excepted, see settingsPage).
QWidget* tilePage(const QString& tileId, const QString& title, QWidget* parent);
// The page of the reports menu entry `entryId`.
QWidget* reportPage(const QString& entryId, const QString& title, QWidget* parent);
// The settings page at the level the entry check gave.
QWidget* settingsPage(LockLevel level, QWidget* parent);
// The settings tile: the entry check, then the settings page over the navigator of `context`;
// answers null when the check was refused or the tile went meanwhile.
QFuture<QWidget*> openSettings(QWidget* context);
// Whether the id has a page in the table.
bool hasTilePage(const QString& tileId);
bool hasReportPage(const QString& entryId);

} // namespace PageTargets

} // namespace tavlo
