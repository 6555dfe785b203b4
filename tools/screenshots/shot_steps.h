#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

namespace tavlo::shots {

struct ShotContext;

// The building blocks of the shot entries.

// The environment variable naming the palette of the run (the --theme option sets it); unset, the
// program's default.
inline constexpr char shotThemeVariable[] = "TAVLO_SHOTS_THEME";
// Whether `id` names one of the kit's palettes.
bool shotKnownTheme(const QString& id);

// Writes the settings file of the support folder: the language of the run, the sample shop name,
// the palette of the run and the given values (keys without the store's prefix).
void writeSettings(const ShotContext& ctx, QJsonObject values = {});
// The same values plus a login password ("1234") and the login requirement.
QJsonObject withLogin(QJsonObject values = {});
// The same values plus an admin password ("boss1"), so the settings open at login level with the
// suggested sections locked.
QJsonObject withAdmin(QJsonObject values = {});
// Settings whose file is damaged and whose ".bak" copy holds the settings of the run.
void writeHealedSettings(const ShotContext& ctx);
// A database file that is not a database, so the start fails.
void writeBrokenDatabase(const ShotContext& ctx);

// A long shop name in the language of the run.
QString sampleShopName(const QString& lang);

// The visible widget with this object name in any top-level window, or null.
QWidget* findShown(const QString& objectName);
// How long a wait lets a screen take before it counts as failed: a sanitized build on a busy
// two-core machine takes tens of seconds to start the program.
constexpr int waitLimitMs = 120000;
// Runs the event loop until `objectName` is visible or `ms` have passed; false when it is not.
bool waitShown(const QString& objectName, int ms = waitLimitMs);
// Runs the event loop until no widget named `objectName` is visible or `ms` have passed.
bool waitGone(const QString& objectName, int ms = waitLimitMs);
// Runs the event loop until `done` holds or `ms` have passed; false when it does not.
bool waitUntil(const std::function<bool()>& done, int ms = waitLimitMs);
// Runs the event loop until every shown widget kept its place, size and visibility over two looks
// `quietMs` apart (what loads after a screen shows moves things), or `ms` have passed; false then.
bool waitLayoutStill(int quietMs = 150, int ms = 10000);
// Lets pending events, layouts and paints run for `ms`.
void settle(int ms);
// Clicks the button with this object name; false when there is none.
bool click(const QString& objectName);
// Presses the left button at the middle of the visible widget with this name, whatever it is;
// false when there is none.
bool tap(const QString& objectName);
// Types into the focused widget, then presses Enter when asked.
void typeIntoFocus(const QString& text, bool enter);
// Types into the shown widget of this object name, its window made active first; false when none.
bool typeInto(const QString& objectName, const QString& text, bool enter);

} // namespace tavlo::shots
