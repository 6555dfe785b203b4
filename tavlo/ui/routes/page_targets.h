#pragma once

#include "tavlo/ui/shell/settings_lock.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace tavlo {

// What each home tile and each entry of the reports menu opens, in one table: pointing a tile at
// a page that has come is one line there. An id whose page is not in the program yet opens the
// shared stand-in page under the entry's title, never nothing.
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
// Whether the id's own page is in the program (false: the stand-in opens).
bool hasTilePage(const QString& tileId);
bool hasReportPage(const QString& entryId);

} // namespace PageTargets

} // namespace tavlo
