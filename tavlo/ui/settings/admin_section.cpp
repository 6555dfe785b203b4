/*
 * Offers the actions on the admin password and runs each one as a flow of steps around the dialogs
 * of SettingsLock. The constructor builds the controls for both states once; render then shows
 * either the button for a first password or the group for an existing one, depending on whether
 * the settings hold an admin. Only the removal changes the settings from here, after a
 * confirmation; the other actions leave that to SettingsLock.
 */
#include "tavlo/ui/settings/admin_section.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/settings_lock.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t adminSetGlyph = 0xE897;
constexpr char32_t adminPickGlyph = 0xE8E8;
} // namespace

AdminSection::AdminSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("admin"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.admin"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _hint = settingsHint(QStringLiteral("set.adminHint"));
    column->addWidget(_hint);
    column->addSpacing(8);
    _set = settingsButton(QStringLiteral("set.setAdmin"), QStringLiteral("tonal"), adminSetGlyph);
    column->addWidget(_set, 0, Qt::AlignLeading);
    // The four buttons for an existing password share one container, so render switches them with
    // a single setVisible. It starts hidden, which keeps the two states from showing together
    // before the first render.
    _existing = new QWidget;
    auto* flow = new quv::FlowLayout(_existing, 8);
    _pick = settingsButton(QStringLiteral("set.pickLocks"), QStringLiteral("tonal"), adminPickGlyph);
    _change = settingsButton(QStringLiteral("set.changeAdmin"), QStringLiteral("outlined"));
    _recovery = settingsButton(QStringLiteral("set.newRecovery"), QStringLiteral("outlined"));
    _remove = settingsButton(QStringLiteral("set.removeAdmin"), QStringLiteral("text"));
    _remove->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(quv::tavloTheme().scheme.error.name()));
    for (QPushButton* b : { _pick, _change, _recovery, _remove })
        flow->addWidget(b);
    column->addWidget(_existing);
    _existing->hide();

    // Wraps an action as a click handler that does nothing while the section has no frame. Four of
    // the five actions use frame() without a check of their own, so code that calls them directly
    // needs a frame first.
    const auto to = [this](void (AdminSection::*action)()) {
        return [this, action] {
            if (frame())
                (this->*action)();
        };
    };
    connect(_set, &QPushButton::clicked, this, to(&AdminSection::setAdminPassword));
    connect(_pick, &QPushButton::clicked, this, to(&AdminSection::pickLocks));
    connect(_change, &QPushButton::clicked, this, to(&AdminSection::changeAdminPassword));
    connect(_recovery, &QPushButton::clicked, this, to(&AdminSection::newRecoveryCode));
    connect(_remove, &QPushButton::clicked, this, to(&AdminSection::removeAdminPassword));
}

QVariant AdminSection::read(const Settings& settings) const
{
    // These are the two values that render depends on: the language for the texts and the presence
    // of an admin for the choice of buttons. A further setting shown by render belongs in this
    // list too.
    return QVariantList { settings.locale(), settings.hasAdmin() };
}

void AdminSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(SettingsTexts::adminHint.of(texts));
    _set->setText(SettingsTexts::setAdmin.of(texts));
    _pick->setText(SettingsTexts::pickLocks.of(texts));
    _change->setText(SettingsTexts::changeAdmin.of(texts));
    _recovery->setText(SettingsTexts::newRecovery.of(texts));
    _remove->setText(SettingsTexts::removeAdmin.of(texts));
    const bool has = settings.hasAdmin();
    _set->setVisible(!has);
    _existing->setVisible(has);
}

void AdminSection::setAdminPassword()
{
    // The ask step is a gate: openAll runs only when setAdmin has answered yes, so a dialog that
    // is given up does not open the page.
    flow()
        .ask([this] { return SettingsLock::setAdmin(frame()->frameWidget()); })
        .then([this] { frame()->openAll(); })
        .start();
}

void AdminSection::changeAdminPassword()
{
    flow().then([this] { return SettingsLock::setAdmin(frame()->frameWidget()); }).start();
}

void AdminSection::pickLocks()
{
    flow().then([this] { return SettingsLock::pickLocks(frame()->frameWidget()); }).start();
}

void AdminSection::newRecoveryCode()
{
    flow().then([this] { return SettingsLock::newRecoveryCode(frame()->frameWidget()); }).start();
}

void AdminSection::removeAdminPassword()
{
    flow()
        .ask([this] { return confirm(control(), SettingsTexts::removeAdminAsk.of(l())); })
        .then([this] { settings().clearAdmin(); })
        .start();
}

} // namespace tavlo
