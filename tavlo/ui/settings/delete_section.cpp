/*
 * Puts a hint and an error-coloured button on the settings page and turns a press of that button
 * into a chain of dialogs that ends at the bulk delete. The texts and the button's enabled state
 * come from render, while its colours are kept apart in _paintInk, which follows the theme. The
 * chain starts in one of two ways, depending on whether an admin password is stored, and both ways
 * meet in the same last steps.
 */
#include "tavlo/ui/settings/delete_section.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"
#include <QDialog>
#include <QDialogButtonBox>

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t deleteGlyph = 0xE16C; // delete_sweep

// "Delete transactions" without an admin password: whether the user will set one now.
QFuture<bool> askSetAdmin(const ControlContext& ctx)
{
    // Without a visible screen or a dialog host the answer is an already finished false, the same
    // as a cancelled dialog gives, so the caller needs no case of its own.
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(false);
    const L& texts = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    QVBoxLayout* column = startEditDialog(
        dialog, QStringLiteral("deleteGateDialog"), texts.isEnglish(), texts.deleteTransactions());
    column->addWidget(new ShortBody(ctx.l, SettingsTexts::deleteNeedsAdmin.of(texts)));
    auto* box = new QDialogButtonBox(dialog);
    addDialogButton(box, QStringLiteral("cancelButton"), SettingsTexts::cancel.of(texts),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    QPushButton* set = addDialogButton(box, QStringLiteral("okButton"), SettingsTexts::setAdmin.of(texts),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    set->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(box);
    // Accepting gives true, and cancelling or closing the dialog gives false. Nothing is stored
    // here; setting the password is the caller's next step.
    return runDialog<bool>(
        *ctx.host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

} // namespace

DeleteSection::DeleteSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("deleteItems"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.deleteItems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.deleteTransactionsHint"));
    column->addWidget(_hint);
    _delete = settingsButton(QStringLiteral("set.deleteTransactions"), QStringLiteral("tonal"));
    column->addWidget(_delete, 0, Qt::AlignLeading);
    _paintInk();
    connect(&quv::QuvTheme::changed(), &quv::QuvPaletteValue::valueChanged, this, [this] { _paintInk(); });
    connect(_delete, &QPushButton::clicked, this, [this] { deleteTransactions(); });
}

// The pixmaps and the style sheet hold fixed colours, so this has to run again whenever the theme
// changes. It writes to _delete, so the constructor may call it only after creating the button.
void DeleteSection::_paintInk()
{
    // The tonal button's own colours, with the text and icon in the error colour; the button's
    // sheet outranks the application's, so the disabled look is restated.
    const QColor ink = quv::C::danger();
    const qreal dpr = devicePixelRatioF();
    QIcon icon;
    // Each icon mode gets its own pixmap; with only the normal one, Qt would derive the disabled
    // look from the error-coloured glyph instead of using the muted colour of the disabled text.
    icon.addPixmap(quv::QuvSymbols::pixmap(deleteGlyph, ink, 18, dpr), QIcon::Normal);
    icon.addPixmap(quv::QuvSymbols::pixmap(deleteGlyph, quv::C::muted(), 18, dpr), QIcon::Disabled);
    _delete->setIcon(icon);
    _delete->setIconSize(QSize(18, 18));
    _delete->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                               .arg(ink.name(), quv::C::muted().name()));
}

QVariant DeleteSection::read(const Settings& settings) const
{
    // These are the two things render depends on: the locale for both texts and the busy state for
    // the button.
    return QVariantList { settings.locale(), frameBusy() };
}

void DeleteSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.deleteTransactionsSettingsHint());
    _delete->setText(texts.deleteTransactions());
    _delete->setEnabled(!(frameBusy()));
}

void DeleteSection::deleteTransactions()
{
    // The button is off while the page is busy, but this method is public and can be called
    // without it, so the state is checked here as well.
    if (!frame() || frameBusy())
        return;
    Flow gate = flow();
    if (settings().hasAdmin()) {
        gate.ask([this] { return SettingsLock::askAdmin(frame()->frameWidget()); });
    } else {
        // The page can be left while the first dialog is open, and the next step uses frame()
        // without a null check, so the frame is checked between the two dialogs.
        gate.ask([this] { return askSetAdmin(control()); })
            .onlyIf([this] { return frameShown(); })
            .ask([this] { return SettingsLock::setAdmin(frame()->frameWidget()); })
            // The first admin password opens every locked section of this page.
            .then([this] { frame()->openAll(); });
    }
    // Both branches continue here, and the frame is checked once more because a password dialog
    // has been open since the last check.
    gate.onlyIf([this] { return frameShown(); })
        .then([this] { return openDeleteTransactions(frame()->frameWidget()); })
        // Whatever the page deleted or undid, the sections read the database anew.
        .then([this] { frame()->raiseDataGen(); })
        .start();
}

} // namespace tavlo
