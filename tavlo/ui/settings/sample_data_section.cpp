/*
 * Offers the sample set through one button that is hidden once the settings say the samples were
 * loaded. A click goes through loadSampleData to the busy runner, which gets the future of
 * SampleData::loadOnce.
 */
#include "tavlo/ui/settings/sample_data_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t sampleGlyph = 0xE2C4; // file_download
} // namespace

SampleDataSection::SampleDataSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("sampleData"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.sampleData"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.sampleDataHint"));
    column->addWidget(_hint);
    _load = settingsButton(QStringLiteral("set.loadSampleData"), QStringLiteral("outlined"), sampleGlyph);
    column->addWidget(_load, 0, Qt::AlignLeading);
    connect(_load, &QPushButton::clicked, this, [this] { loadSampleData(); });
}

QVariant SampleDataSection::read(const Settings& settings) const
{
    // Lists the same inputs that render draws from: the language, the loaded flag and the busy
    // state. If render comes to use another value, it belongs here too.
    return QVariantList { settings.locale(), settings.samplesLoaded(), frameBusy() };
}

void SampleDataSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.sampleDataHint());
    _load->setText(texts.loadSampleData());
    _load->setVisible(!settings.samplesLoaded());
    _load->setEnabled(!(frameBusy()));
}

void SampleDataSection::loadSampleData()
{
    // The method is public and can be called without the button, so the disabled button alone
    // would not keep a second load from starting while the frame is busy.
    if (!frame() || frameBusy())
        return;
    // The database and the settings belong to the access scope, which outlives the load.
    runBusy([this] { return SampleData::loadOnce(db(), settings()); });
}

} // namespace tavlo
