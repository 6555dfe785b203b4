/*
 * Offers two tiles that open the store pages and, once at least two stores are known, five default
 * stores and the choice between one-stage and two-stage transfers. One index from 0 to 4 ties
 * together the table of captions, the getter, the setter and the array of fields, so all four must
 * keep the same order. On each render the tiles are set first, then the fields are either rebuilt
 * or updated in place. A choice made in a field goes back to the settings through store.
 */
#include "tavlo/ui/settings/stores_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace tavlo {

namespace {

constexpr char32_t storesListGlyph = 0xE1A1;
constexpr char32_t openingStockGlyph = 0xE179;

// The five defaults in the section's order: their field, caption and, for the return stores, the
// empty entry.
struct StoreDefault {
    const char* objectName;
    const UiText* caption;
    const UiText* none;
};

// The texts are held as pointers and resolved in _makeFields, so rebuilt fields get the language
// then in use. A null `none` means the field is given no text for an empty entry.
const StoreDefault storeDefaults[] = {
    { "set.saleStore", &SettingsTexts::saleStore, nullptr },
    { "set.saleReturnStore", &SettingsTexts::saleReturnStore, &SettingsTexts::sameAsSale },
    { "set.purchaseStore", &SettingsTexts::purchaseStore, nullptr },
    { "set.purchaseReturnStore", &SettingsTexts::purchaseReturnStore, &SettingsTexts::sameAsPurchase },
    { "set.stockStore", &SettingsTexts::stockStore, nullptr },
};

// Reads the setting behind the entry of storeDefaults at `index`; the last entry, 4, takes the
// default branch.
qint64 storeDefault(const Settings& s, size_t index)
{
    switch (index) {
    case 0:
        return s.saleStore();
    case 1:
        return s.saleReturnStore();
    case 2:
        return s.purchaseStore();
    case 3:
        return s.purchaseReturnStore();
    default:
        return s.stockStore();
    }
}

// Has to map each index to the same setting as storeDefault, or a field would show one default and
// change another.
void setStoreDefault(Settings& s, size_t index, qint64 wid)
{
    switch (index) {
    case 0:
        s.setSaleStore(wid);
        break;
    case 1:
        s.setSaleReturnStore(wid);
        break;
    case 2:
        s.setPurchaseStore(wid);
        break;
    case 3:
        s.setPurchaseReturnStore(wid);
        break;
    default:
        s.setStockStore(wid);
        break;
    }
}

// Flattens the stores to id and name in turn, a form that QVariant can compare: two stores give
// four entries. A list that has not arrived gives the same empty result as a list without stores,
// and render treats both alike.
QVariantList storeRows(const std::optional<std::vector<db::Store>>& stores)
{
    QVariantList out;
    if (stores) {
        for (const db::Store& s : *stores)
            out << s.wid << s.aNa;
    }
    return out;
}

} // namespace

StoresSection::StoresSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("stores"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.stores"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QString key = QStringLiteral("stores");
    // The frame makes the tiles, so it must not be null here. Both tiles carry the section's own
    // key and so share its lock; their titles stay empty until render sets them.
    _list = frame()->listTile(key, QStringLiteral("settings.stores"), storesListGlyph, QString(), openStores);
    column->addWidget(_list);
    _opening = frame()->listTile(
        key, QStringLiteral("settings.openingStock"), openingStockGlyph, QString(), openOpeningStock);
    column->addWidget(_opening);
    column->addSpacing(8);
    _oneStore = settingsHint(QStringLiteral("set.oneStoreHint"));
    column->addWidget(_oneStore);

    // All that needs a second store sits in this one widget, so render can show or hide it in one
    // step.
    _many = new QWidget;
    _many->setObjectName(QStringLiteral("set.storeDefaults"));
    auto* many = new QVBoxLayout(_many);
    many->setContentsMargins(0, 0, 0, 0);
    many->setSpacing(12);
    // The fields have a column of their own, so that new ones appended by _makeFields still stand
    // above the transfer controls.
    auto* fields = new QWidget;
    _fieldColumn = new QVBoxLayout(fields);
    _fieldColumn->setContentsMargins(0, 0, 0, 0);
    _fieldColumn->setSpacing(12);
    many->addWidget(fields);
    _transferTitle = new QLabel;
    _transferTitle->setObjectName(QStringLiteral("set.transferTitle"));
    many->addWidget(_transferTitle);
    _oneStage = settingsSegment(QStringLiteral("set.oneStage"));
    _twoStages = settingsSegment(QStringLiteral("set.twoStages"));
    many->addWidget(settingsSegments(_oneStage, _twoStages));
    _transferHint = settingsHint(QStringLiteral("set.transferHint"));
    many->addWidget(_transferHint);
    column->addWidget(_many);
    _many->hide();

    connect(_oneStage, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setTransferTwoStage(false); }); });
    connect(_twoStages, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setTransferTwoStage(true); }); });
}

// Gathers what render shows: the language, the lock, the stores, the five defaults and the
// transfer mode, so a change in one of them changes the result.
QVariant StoresSection::read(const Settings& settings) const
{
    QVariantList out { settings.locale(), frame() && frame()->isLocked(key()),
        frame() ? storeRows(frame()->stores()) : QVariantList() };
    for (size_t i = 0; i < std::size(storeDefaults); ++i)
        out << storeDefault(settings, i);
    out << settings.transferTwoStage();
    return out;
}

// Replaces all five fields. The store list must have arrived, as it is read here without a check;
// render tests for it before calling.
void StoresSection::_makeFields(const Settings& settings)
{
    const L& texts = l();
    const std::vector<db::Store>& stores = *frame()->stores();
    for (size_t i = 0; i < _fields.size(); ++i) {
        // The array starts with null pointers, so the first call has nothing to retire. Later, an
        // old field is hidden at once because it stays in the column until the event loop deletes
        // it, and a hidden widget takes no room there.
        if (_fields[i]) {
            // Later: the old field may be the one whose choice brought this render.
            _fields[i]->hide();
            _fields[i]->deleteLater();
        }
        const StoreDefault& d = storeDefaults[i];
        std::optional<QString> none;
        if (d.none)
            none = d.none->of(texts);
        // The callback holds a guarded pointer, so a choice arriving after the section is gone
        // does nothing. It copies `i`, which fixes the setting that this field writes.
        QPointer<StoresSection> self(this);
        auto* field = new StoreField(
            stores, storeDefault(settings, i), d.caption->of(texts),
            [self, i](qint64 wid) {
                if (self)
                    self->store([&](Settings& s) { setStoreDefault(s, i, wid); });
            },
            true, none);
        field->setObjectName(QString::fromLatin1(d.objectName));
        _fieldColumn->addWidget(field);
        field->show();
        _fields[i] = field;
    }
}

void StoresSection::render(const Settings& settings)
{
    const L& texts = l();
    const bool locked = frame() && frame()->isLocked(key());
    _list->setTitle(texts.storesList());
    _list->setLocked(locked);
    _opening->setTitle(texts.openingStock());
    _opening->setLocked(locked);
    _oneStore->setText(SettingsTexts::oneStore.of(texts));
    // A stream still on its way counts as no store.
    const bool many = frame() && frame()->stores() && frame()->stores()->size() >= 2;
    _oneStore->setVisible(!many);
    _many->setVisible(many);
    // The fields stay as they are while hidden. As _fieldsFor still describes them, they are only
    // updated if the same list comes back in the same language.
    if (!many)
        return;
    // New fields for a new language or a new list; otherwise each follows its value.
    const QVariant fieldsFor = QVariantList { settings.locale(), storeRows(frame()->stores()) };
    // The chosen defaults are not part of this comparison: picking another sales store updates the
    // fields in place, while renaming a store rebuilds them. _fieldsFor starts as an invalid
    // QVariant, so the first pass always builds, and the update branch never meets a null field.
    if (fieldsFor != _fieldsFor) {
        _fieldsFor = fieldsFor;
        _makeFields(settings);
    } else {
        const std::vector<db::Store> stores = *frame()->stores();
        for (size_t i = 0; i < _fields.size(); ++i)
            _fields[i]->update(stores, storeDefault(settings, i));
    }
    _transferTitle->setText(SettingsTexts::transfers.of(texts));
    _oneStage->setText(SettingsTexts::oneStage.of(texts));
    _twoStages->setText(SettingsTexts::twoStages.of(texts));
    // Both buttons are set from the stored mode, so they show what is stored and not merely what
    // was last clicked.
    const bool two = settings.transferTwoStage();
    _oneStage->setChecked(!two);
    _twoStages->setChecked(two);
    _transferHint->setText((two ? SettingsTexts::twoStageHint : SettingsTexts::oneStageHint).of(texts));
}

} // namespace tavlo
