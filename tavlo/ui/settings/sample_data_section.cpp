#include "tavlo/ui/settings/sample_data_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t sampleGlyph = 0xE2C4; // file_download
} // namespace

SampleDataSection::SampleDataSection(SettingsPage* page, QWidget* parent)
    : SettingsSection(QStringLiteral("sampleData"), parent)
    , _page(page)
{
    setObjectName(QStringLiteral("section.sampleData"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.sampleDataHint"));
    column->addWidget(_hint);
    _load = settingsButton(QStringLiteral("set.loadSampleData"), QStringLiteral("outlined"), sampleGlyph);
    column->addWidget(_load, 0, Qt::AlignLeading);
    connect(_load, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->loadSampleData();
    });
}

QVariant SampleDataSection::read(const Settings& settings) const
{
    return QVariantList { settings.locale(), settings.samplesLoaded(), _page && _page->busy() };
}

void SampleDataSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.sampleDataHint());
    _load->setText(texts.loadSampleData());
    _load->setVisible(!settings.samplesLoaded());
    _load->setEnabled(!(_page && _page->busy()));
}

} // namespace tavlo
