/*
 * Shows one tile for each list the user can edit, all driven by a single table. The constructor
 * makes the tiles in table order, and render later gives them their titles and locks. Lookup by
 * key and rendering both pair table rows with tiles by position, so that order must stay the same
 * in both.
 */
#include "tavlo/ui/settings/lists_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QVBoxLayout>

namespace tavlo {

namespace {

struct ListTileRow {
    const char* key;
    char32_t icon;
    // A function rather than a text, so each render can ask for the title in the current language.
    QString (*title)(const L&);
    void (*open)(QWidget*);
};

// A row added here gets its tile, key, title and lock without further changes in this section.
const ListTileRow listTileRows[] = {
    { "groups", 0xE574, [](const L& l) { return l.itemGroups(); }, openGroups },
    { "currencies", 0xE227, [](const L& l) { return l.currencies(); }, openCurrencies },
    { "payMethods", 0xE8A1, [](const L& l) { return l.payMethods(); }, openPayMethods },
    { "expenses", 0xEF6E, [](const L& l) { return l.expenses(); }, openExpenses },
    { "xcenter", 0xE8EF, [](const L& l) { return l.xcenter(); }, openAttributes },
};

} // namespace

ListsSection::ListsSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("lists"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.lists"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const ListTileRow& row : listTileRows) {
        const QString key = QString::fromLatin1(row.key);
        // The title stays empty until render sets it. For "groups" the second argument is
        // "settings.groups".
        SettingsTile* tile
            = frame()->listTile(key, QStringLiteral("settings.") + key, row.icon, QString(), row.open);
        column->addWidget(tile);
        _tiles.append(tile);
    }
}

QStringList ListsSection::tileKeys()
{
    QStringList keys;
    for (const ListTileRow& row : listTileRows)
        keys << QString::fromLatin1(row.key);
    return keys;
}

SettingsTile* ListsSection::tile(const QString& key) const
{
    // The position in the table is the position in _tiles: "expenses" gives 3, the fourth tile. An
    // unknown key gives -1 and so null.
    const int at = tileKeys().indexOf(key);
    return at >= 0 ? _tiles.at(at) : nullptr;
}

QVariant ListsSection::read(const Settings& settings) const
{
    // The language, then one lock flag per tile in table order: six values for five tiles. Without
    // a frame each flag is false.
    QVariantList out { settings.locale() };
    for (const QString& key : tileKeys())
        out << (frame() && frame()->isLocked(key));
    return out;
}

void ListsSection::render(const Settings&)
{
    const L& texts = l();
    const QStringList keys = tileKeys();
    for (int i = 0; i < _tiles.size(); ++i) {
        _tiles[i]->setTitle(listTileRows[i].title(texts));
        // Locks are asked for on every render, so a tile follows a change in what is locked.
        _tiles[i]->setLocked(frame() && frame()->isLocked(keys[i]));
    }
}

} // namespace tavlo
