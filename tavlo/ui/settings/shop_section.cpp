/*
 * Edits the shop's name, phone, language and default unit, passing each change to the settings as
 * it is made. The user's edits go out through store, and render fills the controls from the
 * settings without storing anything. This holds because the handlers listen to textEdited and
 * activated, which Qt emits for the user's actions and not for setText or setCurrentIndex. The
 * units come from the frame and may not have arrived, so their block starts hidden.
 */
#include "tavlo/ui/settings/shop_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavlo {

namespace {

QVBoxLayout* shopCaptioned(QVBoxLayout* column, QLabel* caption, QWidget* field)
{
    column->addWidget(caption);
    column->addSpacing(4);
    column->addWidget(field);
    // As its buddy, the field takes the focus when a mnemonic in the caption is pressed.
    caption->setBuddy(field);
    return column;
}

} // namespace

ShopSection::ShopSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("shop"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.shop"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _shopCaption = settingsCaption(QStringLiteral("set.shopNameCaption"));
    _shop = new QLineEdit;
    _shop->setObjectName(QStringLiteral("set.shopName"));
    shopCaptioned(column, _shopCaption, _shop);
    column->addSpacing(12);

    _phoneCaption = settingsCaption(QStringLiteral("set.phoneCaption"));
    _phone = new QLineEdit;
    _phone->setObjectName(QStringLiteral("set.phone"));
    // A phone number reads left to right in an Arabic interface too.
    _phone->setLayoutDirection(Qt::LeftToRight);
    // This only guides an on-screen keyboard; a hardware keyboard can still enter other
    // characters, and they are stored as well.
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    shopCaptioned(column, _phoneCaption, _phone);
    column->addSpacing(12);

    _languageCaption = settingsCaption(QStringLiteral("set.languageCaption"));
    _language = new QComboBox;
    _language->setObjectName(QStringLiteral("set.language"));
    // Each language in its own words, whatever the interface speaks.
    _language->addItem(QStringLiteral("العربية"), QStringLiteral("ar"));
    _language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    shopCaptioned(column, _languageCaption, _language);

    // The caption, the box and the 12 pixels above them share one widget, so hiding it leaves no
    // gap in the column.
    _unitBlock = new QWidget;
    auto* unitColumn = new QVBoxLayout(_unitBlock);
    unitColumn->setContentsMargins(0, 12, 0, 0);
    unitColumn->setSpacing(0);
    _unitCaption = settingsCaption(QStringLiteral("set.defaultUnitCaption"));
    _unit = new QComboBox;
    _unit->setObjectName(QStringLiteral("set.defaultUnit"));
    shopCaptioned(unitColumn, _unitCaption, _unit);
    column->addWidget(_unitBlock);
    _unitBlock->hide();

    // Stored as typed: untrimmed, empty allowed.
    connect(_shop, &QLineEdit::textEdited, this,
        [this](const QString& text) { store([&](Settings& s) { s.setShopName(text); }); });
    connect(_phone, &QLineEdit::textEdited, this,
        [this](const QString& text) { store([&](Settings& s) { s.setPhone(text); }); });
    connect(_language, &QComboBox::activated, this, [this](int index) {
        // The item data holds the locale code; an index without one falls back to Arabic.
        const QString locale = index >= 0 ? _language->itemData(index).toString() : QString();
        store([&](Settings& s) { s.setLocale(locale.isEmpty() ? QStringLiteral("ar") : locale); });
    });
    connect(_unit, &QComboBox::activated, this, [this](int index) {
        // A cleared choice keeps the unit shown.
        const int at = index >= 0 ? index : _unit->currentIndex();
        // Still negative only when the box has no current item, so there is no uid to store.
        if (at < 0)
            return;
        const qint64 uid = _unit->itemData(at).toLongLong();
        store([&](Settings& s) { s.setDefaultUnit(uid); });
    });
}

QVariant ShopSection::read(const Settings& settings) const
{
    // The units are flattened to uid and name in turn, so two units give four entries and a
    // renamed unit changes the result. The has_value flag below tells a list that has not arrived
    // from an empty one, since both flatten to nothing.
    QVariantList units;
    if (frame() && frame()->units()) {
        for (const db::Unit& u : *frame()->units())
            units << u.uid << u.aNa;
    }
    return QVariantList { settings.locale(), settings.shopName(), settings.phone(), settings.defaultUnit(),
        frame() && frame()->units().has_value(), units };
}

void ShopSection::render(const Settings& settings)
{
    const L& texts = l();
    _shopCaption->setText(texts.shopName());
    _shop->setAccessibleName(texts.shopName());
    _phoneCaption->setText(texts.phone());
    _phone->setAccessibleName(texts.phone());
    _languageCaption->setText(texts.language());
    _language->setAccessibleName(texts.language());
    _unitCaption->setText(SettingsTexts::defaultUnit.of(texts));
    _unit->setAccessibleName(SettingsTexts::defaultUnit.of(texts));

    // A field already holding the stored text keeps its caret and selection.
    if (_shop->text() != settings.shopName())
        _shop->setText(settings.shopName());
    if (_phone->text() != settings.phone())
        _phone->setText(settings.phone());
    {
        QSignalBlocker quiet(_language);
        // A stored locale that is not in the list shows the first entry, Arabic, and the setting
        // itself stays as it is.
        const int at = _language->findData(settings.locale());
        _language->setCurrentIndex(at >= 0 ? at : 0);
    }

    // A list still on its way and an empty list both hide the block. The box then keeps its old
    // items, as it is refilled only past the return below.
    const bool haveUnits = frame() && frame()->units() && !frame()->units()->empty();
    _unitBlock->setVisible(haveUnits);
    if (!haveUnits)
        return;
    // Clearing and refilling moves the current index several times; the blocker keeps those
    // changes from anyone listening to the box.
    QSignalBlocker quiet(_unit);
    _unit->clear();
    int shown = 0;
    for (const db::Unit& u : *frame()->units()) {
        // Taken before the item is added, count() is the index that item will get: if the stored
        // unit is the third, two items are in the box and shown becomes 2.
        if (u.uid == settings.defaultUnit())
            shown = _unit->count();
        _unit->addItem(u.aNa, QVariant::fromValue<qint64>(u.uid));
    }
    // A stored unit that is gone shows the first, which is stored only once chosen.
    _unit->setCurrentIndex(shown);
}

} // namespace tavlo
