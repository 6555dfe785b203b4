/*
 * Builds the login part of the settings page: the stored user name as read-only text, a switch for
 * requiring a login and a button that opens the password dialog. Values flow both ways: render()
 * copies the settings into the controls, and a toggle of the switch writes back through store().
 * read() gathers the locale, the user name and the switch value, which are what render() draws
 * from.
 */
#include "tavlo/ui/settings/login_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/change_password_dialog.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t passwordGlyph = 0xE0DA;
} // namespace

LoginSection::LoginSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("login"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.login"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _userCaption = settingsCaption(QStringLiteral("set.userNameCaption"));
    column->addWidget(_userCaption);
    column->addSpacing(4);
    _user = new QLineEdit;
    _user->setObjectName(QStringLiteral("set.userName"));
    _user->setReadOnly(true);
    _user->setLayoutDirection(Qt::LeftToRight);
    _userCaption->setBuddy(_user);
    column->addWidget(_user);
    column->addSpacing(8);
    _require = settingsSwitch(QStringLiteral("set.requireLogin"));
    column->addWidget(_require);
    column->addSpacing(8);
    _change = settingsButton(QStringLiteral("set.changePassword"), QStringLiteral("tonal"), passwordGlyph);
    column->addWidget(_change, 0, Qt::AlignLeading);

    connect(_require, &QCheckBox::toggled, this,
        [this](bool on) { store([&](Settings& s) { s.setRequireLogin(on); }); });
    // Not disabled while the page is busy.
    connect(_change, &QPushButton::clicked, this, [this] { changePassword(); });
}

QVariant LoginSection::read(const Settings& settings) const
{
    return QVariantList { settings.locale(), settings.userName(), settings.requireLogin() };
}

void LoginSection::render(const Settings& settings)
{
    const L& texts = l();
    _userCaption->setText(texts.userName());
    _user->setAccessibleName(texts.userName());
    _user->setText(settings.userName());
    // Without the blocker, setChecked() would emit toggled when the stored value differs from the
    // switch, and the handler from the constructor would write the setting during a mere redraw.
    // It holds until render() returns.
    QSignalBlocker quiet(_require);
    _require->setText(texts.requireLogin());
    _require->setChecked(settings.requireLogin());
    _change->setText(texts.changePassword());
}

void LoginSection::changePassword()
{
    if (!frame())
        return;
    const Settings& s = settings();
    // A page opened with the admin password replaces the login password without the current one.
    const bool askCurrent = s.hasPassword() && !(s.hasAdmin() && frame()->level() == LockLevel::admin);
    // askCurrent is false when no password is stored. With one stored, it is false only if an
    // admin password also exists and the page is at admin level; at another level, the current
    // password is asked for.
    ChangePasswordDialog::open(frame()->frameWidget(), askCurrent);
}

} // namespace tavlo
