#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tavlo {

// The small controls the settings sections share, in the kit's looks.

// A switch with its text.
QCheckBox* settingsSwitch(const QString& objectName);
// One segment of a two-segment button: checkable, without check mark.
QPushButton* settingsSegment(const QString& objectName);
// A button of the given kind ("filled", "tonal", "outlined", "text") with an optional icon.
QPushButton* settingsButton(const QString& objectName, const QString& kind, char32_t icon = 0);
// The caption over a field.
QLabel* settingsCaption(const QString& objectName);
// A small hint line that wraps.
QLabel* settingsHint(const QString& objectName);
// The segments side by side, sharing the row equally.
QWidget* settingsSegments(const QList<QPushButton*>& segments);
QWidget* settingsSegments(QPushButton* first, QPushButton* second);

} // namespace tavlo
