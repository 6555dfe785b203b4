#pragma once

#include "tavlo/ui/settings_section.h"

#include <QVariant>

#include <array>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

class SettingsFrame;
class SettingsTile;
class StoreField;

// Stores: the tiles of the store list and of the opening stock, then, with two stores or more,
// the default store of each kind of document and the transfer mode (with one store, only a hint
// that a second brings transfers).
class StoresSection : public SettingsSection {
    Q_OBJECT
public:
    StoresSection(SettingsFrame* frame, QWidget* parent = nullptr);

    SettingsTile* listTile() const { return _list; }
    SettingsTile* openingTile() const { return _opening; }
    // The five store fields in order: sales, sale returns, purchases, purchase returns, count.
    StoreField* field(int index) const { return _fields.at(index); }
    QLabel* oneStoreHint() const { return _oneStore; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    void _makeFields(const Settings& settings);

    SettingsTile* _list;
    SettingsTile* _opening;
    QLabel* _oneStore;
    QWidget* _many;
    QVBoxLayout* _fieldColumn;
    std::array<StoreField*, 5> _fields {};
    QVariant _fieldsFor;
    QLabel* _transferTitle;
    QPushButton* _oneStage;
    QPushButton* _twoStages;
    QLabel* _transferHint;
};

} // namespace tavlo
