#pragma once

#include "tavlo/ui/settings_section.h"

#include <QList>

namespace tavlo {

class SettingsFrame;
class SettingsTile;

// The master-data lists: item groups, currencies, payment methods, expenses and attributes, each
// a tile with its own lock key. The section itself never locks.
class ListsSection : public SettingsSection {
    Q_OBJECT
public:
    ListsSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The tile keys in their order.
    static QStringList tileKeys();
    SettingsTile* tile(const QString& key) const;

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QList<SettingsTile*> _tiles;
};

} // namespace tavlo
