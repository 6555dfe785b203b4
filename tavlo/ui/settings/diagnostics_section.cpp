/*
 * Offers one button that saves the diagnostics log through the page's busy runner, with the button
 * turned off for as long as the page is busy.
 */
#include "tavlo/ui/settings/diagnostics_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/controls/save_diag_log.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t exportLogGlyph = 0xE868; // bug_report
} // namespace

DiagnosticsSection::DiagnosticsSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("diagnostics"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.diagnostics"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.diagnosticsHint"));
    column->addWidget(_hint);
    _export = settingsButton(QStringLiteral("set.exportLog"), QStringLiteral("outlined"), exportLogGlyph);
    column->addWidget(_export, 0, Qt::AlignLeading);
    connect(_export, &QPushButton::clicked, this, [this] { exportLog(); });
}

QVariant DiagnosticsSection::read(const Settings& settings) const
{
    // The button's state depends on the page's busy flag, so the flag belongs here beside the
    // locale; without it a change of busy state alone would not show in the value.
    return QVariantList { settings.locale(), frameBusy() };
}

void DiagnosticsSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.diagnosticsHint());
    _export->setText(texts.exportLog());
    _export->setEnabled(!(frameBusy()));
}

void DiagnosticsSection::exportLog()
{
    // Repeated here although the button is off while busy, because exportLog is public and a
    // second export must not start during another long action.
    if (!frame() || frameBusy())
        return;
    // The text is fetched before the run and captured by value, so the action does not depend on a
    // local variable of this method.
    const QString saved = SettingsTexts::logSaved.of(l());
    runBusy([this, saved] {
        // Dialogs supplied through the page's seams take precedence; the ordinary widget dialogs
        // are created only when there are none.
        const std::shared_ptr<TableSaveDialogs> given = frame()->seams().saveDialogs;
        std::shared_ptr<TableSaveDialogs> dialogs
            = given ? given : std::make_shared<WidgetTableSaveDialogs>(control());
        // A failed write reaches the busy runner through the future, which shows it.
        return saveDiagLog(frame()->frameWidget(), dialogs, QString(), saved);
    });
}

} // namespace tavlo
