#include "tavlo/ui/settings/change_password_dialog.h"

#include "tavlo/core/flow.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

struct PasswordAnswer {
    bool saved = false;
    QString current;
    QString password;
    QString confirmation;
};

QLineEdit* passwordRow(QVBoxLayout* column, const QString& label, const QString& key)
{
    auto* caption = new QLabel(label);
    column->addWidget(caption);
    auto* field = new QLineEdit;
    field->setObjectName(key);
    field->setAccessibleName(label);
    field->setEchoMode(QLineEdit::Password);
    field->setLayoutDirection(Qt::LeftToRight);
    caption->setBuddy(field);
    column->addWidget(field);
    return field;
}

} // namespace

std::optional<QString> ChangePasswordDialog::refusal(const L& l, Settings& settings, bool askCurrent,
    const QString& current, const QString& password, const QString& confirmation)
{
    if (askCurrent && !settings.checkPassword(current))
        return SettingsTexts::wrongLogin.of(l);
    if (password.size() < minLength)
        return SettingsTexts::tooShort.of(l);
    if (confirmation != password)
        return SettingsTexts::mismatch.of(l);
    return std::nullopt;
}

QFuture<void> ChangePasswordDialog::open(QWidget* context, bool askCurrent)
{
    AppScope& scope = AppScope::of(context);
    if (!scope.host())
        return QtFuture::makeReadyFuture();
    const L& l = scope.l();
    auto* dialog = new QDialog(context);
    QVBoxLayout* column
        = startEditDialog(dialog, QStringLiteral("changePasswordDialog"), l.isEnglish(), l.changePassword());
    QLineEdit* current = nullptr;
    if (askCurrent) {
        current = passwordRow(column, SettingsTexts::currentPassword.of(l), QStringLiteral("pw.current"));
        column->addSpacing(10);
    }
    QLineEdit* password = passwordRow(column, SettingsTexts::password.of(l), QStringLiteral("pw.new"));
    column->addSpacing(10);
    QLineEdit* confirmation
        = passwordRow(column, SettingsTexts::confirmPassword.of(l), QStringLiteral("pw.confirm"));
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* cancel = box->addButton(SettingsTexts::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QPushButton* save = box->addButton(SettingsTexts::save.of(l), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("okButton"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(box);
    (current ? current : password)->setFocus();

    auto answer = runDialog<PasswordAnswer>(
        *scope.host(), dialog,
        [current, password, confirmation](int code) {
            return PasswordAnswer { code == QDialog::Accepted, current ? current->text() : QString(),
                password->text(), confirmation->text() };
        },
        PasswordAnswer {});
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QPointer<QWidget> screen(context);
    // Answered by the application: the page may go while the dialog is open.
    Flow(QCoreApplication::instance(), [](std::exception_ptr error) { ErrorReport::report(error); })
        .then([answer] { return answer; })
        .then([screen, askCurrent](const PasswordAnswer& a) {
            AppScope* scope = screen ? AppScope::find(screen) : nullptr;
            if (!a.saved || !scope)
                return;
            const L& l = scope->l();
            Settings& settings = scope->settings();
            if (auto refused = refusal(l, settings, askCurrent, a.current, a.password, a.confirmation)) {
                ContextX::snack(screen, *refused);
            } else {
                settings.setPassword(a.password);
                ContextX::snack(screen, SettingsTexts::saved.of(l));
            }
        })
        .finally([promise] { promise->finish(); })
        .start();
    return promise->future();
}

} // namespace tavlo
