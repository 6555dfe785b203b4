/*
 * Shows the login form and decides whether an entry passes. The constructor fills the form from
 * the settings and the catalogue of the surrounding scope. The login button and Return in the
 * password field both lead to login(), which checks the entry against the settings and then either
 * shows the failure line or calls the callback given at construction. repair() opens the data
 * repair from the same page, handing it the means to close and reopen the database when the
 * application object is found.
 */
#include "tavlo/ui/shell/login_page.h"
#include "tavlo/ui/shell/centred_column.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/routes/shell_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

// Names and texts are read once, here; a change of language reaches the screen because the Gate
// then builds a new page.
LoginPage::LoginPage(std::function<void()> onPassed, QWidget* parent)
    : Page(parent)
    , _onPassed(std::move(onPassed))
{
    setObjectName(QStringLiteral("loginPage"));
    const AppScope& scope = AppScope::of(parent);
    const L& l = scope.l();
    const Settings& settings = scope.settings();
    const auto& colours = quv::tavloTheme().scheme;

    QVBoxLayout* column = centredColumn(this, 360 + 48, 24);

    column->addStretch(1);
    column->addWidget(new quv::QuvGlyph(0xEA12, colours.primary, 56), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // A long shop name ends in an ellipsis; centred text wider than the column would lose both ends.
    auto* shop = new OneLineLabel(settings.shopName());
    shop->setObjectName(QStringLiteral("loginShop"));
    shop->setAlignment(Qt::AlignCenter);
    QFont large = shop->font();
    large.setPixelSize(22);
    large.setWeight(QFont::DemiBold);
    shop->setFont(large);
    column->addWidget(shop);
    column->addSpacing(24);

    _user = new QLineEdit(settings.userName());
    _user->setObjectName(QStringLiteral("loginUser"));
    _user->setPlaceholderText(l.userName());
    // User names and passwords are typed left to right even when the rest of the page runs right
    // to left for Arabic.
    _user->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(new QLabel(_user->placeholderText()));
    column->addWidget(_user);
    column->addSpacing(12);
    _password = new QLineEdit;
    _password->setObjectName(QStringLiteral("loginPassword"));
    _password->setPlaceholderText(inLang(l, "Password", "كلمة السر"));
    _password->setEchoMode(QLineEdit::Password);
    _password->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(new QLabel(_password->placeholderText()));
    column->addWidget(_password);
    connect(_password, &QLineEdit::returnPressed, this, &LoginPage::login);

    _failure = new QLabel;
    _failure->setObjectName(QStringLiteral("loginFailure"));
    // The height is reserved while the text is still empty, so the buttons below do not jump when
    // a failure appears.
    _failure->setFixedHeight(24);
    QPalette pal = _failure->palette();
    pal.setColor(QPalette::WindowText, colours.error);
    _failure->setPalette(pal);
    column->addWidget(_failure);

    auto* button = new QPushButton(quv::QuvSymbols::icon(0xEA77, colours.onPrimary), l.login());
    button->setObjectName(QStringLiteral("loginButton"));
    button->setProperty("quvKind", QStringLiteral("filled"));
    connect(button, &QPushButton::clicked, this, &LoginPage::login);
    column->addWidget(button);
    column->addSpacing(16);
    auto* repairButton = new QPushButton(quv::QuvSymbols::icon(0xE3F3, colours.primary), l.repairData());
    repairButton->setObjectName(QStringLiteral("loginRepair"));
    repairButton->setProperty("quvKind", QStringLiteral("text"));
    repairButton->setIconSize(QSize(18, 18));
    connect(repairButton, &QPushButton::clicked, this, &LoginPage::repair);
    column->addWidget(repairButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LoginPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown more than once; only the first time moves the focus, so a later show
    // leaves it where the user put it.
    if (!_focusedOnce) {
        _focusedOnce = true;
        // The stored user name is already in its field (and an empty one is the right name when
        // none is stored), so the password is what is left to type.
        _password->setFocus(Qt::OtherFocusReason);
    }
}

QString LoginPage::failureText() const
{
    return _failure->text();
}

void LoginPage::login()
{
    Settings& settings = this->settings();
    // Case and outer spaces of the typed name do not count: " Huda " matches a stored "huda". The
    // password is compared exactly as typed.
    const QString name = _user->text().trimmed().toLower();
    const QString stored = settings.userName().toLower();
    const QString password = _password->text();
    // checkPassword is asked only when the names match; the admin password passes whatever name is
    // typed.
    const bool passes = (name == stored && settings.checkPassword(password)) || settings.checkAdmin(password);
    if (!passes) {
        _failed = true;
        _failure->setText(inLang(l(), "Wrong user name or password", "اسم المستخدم أو كلمة السر خاطئة"));
        // The next try starts from an empty password, with the cursor there.
        _password->clear();
        _password->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Kept as the last step: the Gate's callback replaces this page, hiding it and scheduling its
    // deletion, while the click is still being handled.
    if (_onPassed)
        _onPassed();
}

void LoginPage::repair()
{
    const ControlContext ctx = control();
    TavloApp* app = TavloApp::of(this, false);
    if (!app) {
        openDataRepair(ctx, &settings(), &db());
        return;
    }
    // The two functions may be called after the application object has gone; the QPointer then
    // reads null and a finished future is returned, so whoever waits on it is not left hanging.
    QPointer<TavloApp> root(app);
    openDataRepair(
        ctx, &settings(), &db(),
        [root] { return root ? root->closeDatabase() : QtFuture::makeReadyFuture(); },
        [root] { return root ? root->reopenDatabase() : QtFuture::makeReadyFuture(); });
}

} // namespace tavlo
