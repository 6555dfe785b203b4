/*
 * Fills the about tile of the settings with a painted brand mark and two lines of text, and opens
 * the about page on a click. The constructor builds the tile once with an empty title; render puts
 * the words in for the current language, so the tile has none until render has run.
 */
#include "tavlo/ui/settings/about_section.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/about_page.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// The brand mark, 40 by 40 logical pixels, in the palette's accent.
class AboutMark : public QWidget {
public:
    AboutMark() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The mark takes the full width of 40 and gets its height from the design's proportions;
        // half of the height left over goes above it. A design half as high as it is wide gives h
        // = 20 and a shift of 10.
        const double h = 40 * quv::QuvMarkPainter::designHeight / quv::QuvMarkPainter::designWidth;
        painter.translate(0, (40 - h) / 2);
        quv::QuvMarkPainter(1.0, quv::C::accent()).paint(painter, QSizeF(40, h));
    }
};

} // namespace

AboutSection::AboutSection(QWidget* parent)
    : SettingsSection(QStringLiteral("about"), parent)
{
    setObjectName(QStringLiteral("section.about"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _tile = new SettingsTile(0, QString());
    _tile->setObjectName(QStringLiteral("settings.about"));
    _tile->setLeading(new AboutMark);
    column->addWidget(_tile);
    connect(_tile, &QAbstractButton::clicked, this, [this] { AboutPage::open(this); });
}

QVariant AboutSection::read(const Settings& settings) const
{
    return settings.locale();
}

void AboutSection::render(const Settings&)
{
    const L& texts = l();
    _tile->setTitle(texts.aboutBy());
    _tile->setSubtitle(texts.version() + SettingsTexts::versionTail.toString() + texts.aboutUpgradeTitle());
}

} // namespace tavlo
