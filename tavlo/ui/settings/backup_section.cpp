#include "tavlo/ui/settings/backup_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t backupGlyph = 0xE864; // backup
constexpr char32_t restoreGlyph = 0xE8B3; // restore
constexpr char32_t repairGlyph = 0xE869; // build
} // namespace

BackupSection::BackupSection(SettingsPage* page, QWidget* parent)
    : SettingsSection(QStringLiteral("backup"), parent)
    , _page(page)
{
    setObjectName(QStringLiteral("section.backup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _hint = settingsHint(QStringLiteral("set.backupHint"));
    column->addWidget(_hint);
    column->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _backup = settingsButton(QStringLiteral("set.backupNow"), QStringLiteral("filled"), backupGlyph);
    _restore = settingsButton(QStringLiteral("set.restore"), QStringLiteral("outlined"), restoreGlyph);
    for (QPushButton* button : { _backup, _restore }) {
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    column->addSpacing(8);
    _repair = settingsButton(QStringLiteral("settingsRepair"), QStringLiteral("text"), repairGlyph);
    column->addWidget(_repair, 0, Qt::AlignLeading);

    connect(_backup, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->backupNow();
    });
    connect(_restore, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->_restore();
    });
    connect(_repair, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->_repair();
    });
}

QVariant BackupSection::read(const Settings& settings) const
{
    return QVariantList { settings.locale(), _page && _page->busy() };
}

void BackupSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.backupHint());
    _backup->setText(texts.backupNow());
    _restore->setText(texts.restore());
    _repair->setText(texts.repairData());
    const bool idle = !(_page && _page->busy());
    for (QPushButton* button : { _backup, _restore, _repair })
        button->setEnabled(idle);
}

} // namespace tavlo
