/*
 * Builds the hint and the two buttons that start the items import and the template download. A
 * click goes straight to importCsv or saveTemplate unless the frame is busy. The same busy state
 * is part of what read returns and decides in render whether the buttons are enabled.
 */
#include "tavlo/ui/settings/items_import_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t itemsImportGlyph = 0xE2C4; // file_download: into this shop
constexpr char32_t itemsTemplateGlyph = 0xE873; // description

} // namespace

ItemsImportSection::ItemsImportSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("importItems"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.importItems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.importItemsHint"));
    column->addWidget(_hint);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    _import = settingsButton(QStringLiteral("importFromCsv"), QStringLiteral("tonal"), itemsImportGlyph);
    _template
        = settingsButton(QStringLiteral("downloadTemplate"), QStringLiteral("outlined"), itemsTemplateGlyph);
    // Equal stretch and an expanding width give both buttons the same share of the row, whatever
    // the length of their texts in either language.
    for (QPushButton* button : { _import, _template }) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);

    connect(_import, &QPushButton::clicked, this, [this] {
        // Asked again at the click, because the enabled state is only as recent as the last
        // render.
        if (!_busy())
            importCsv();
    });
    connect(_template, &QPushButton::clicked, this, [this] {
        if (!_busy())
            saveTemplate();
    });
}

bool ItemsImportSection::_busy() const
{
    return frameBusy();
}

QVariant ItemsImportSection::read(const Settings& settings) const
{
    // Being busy is not a stored setting, but render depends on it, so it is reported beside the
    // language.
    return QVariantList { settings.locale(), _busy() };
}

void ItemsImportSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.importItemsHint());
    _import->setText(texts.importFromCsv());
    _template->setText(texts.downloadTemplate());
    _import->setEnabled(!_busy());
    _template->setEnabled(!_busy());
}

} // namespace tavlo
