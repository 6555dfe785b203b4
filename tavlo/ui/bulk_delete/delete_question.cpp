/*
 * Builds the yes-or-no dialog shown before a bulk delete and hands the answer back as a future, so
 * the caller can go on without blocking. The heading, the body and the two buttons are stacked in
 * one column. The button box turns a press into accept or reject, and that exit code becomes the
 * bool.
 */
#include "tavlo/ui/bulk_delete/delete_question.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "quv_ui/src/type.h"
#include "tavlo/l10n/bulk_delete_texts.h"
#include "tavlo/ui/bulk_delete/danger_button.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/short_body.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t questionDeleteGlyph = 0xE872; // delete
}

QFuture<bool> askDelete(const ControlContext& ctx, const QString& title, const QString& text,
    const QString& shortKey, const QString& deleteText)
{
    // With no shown control, host or texts to ask with, the answer is an already finished false,
    // which reads as a cancel.
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(false);
    namespace WipeT = BulkDeleteTexts;
    const L& l = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("wipeDialog"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(12);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("wipeDialogTitle"));
    heading->setWordWrap(true);
    quv::T::bold(18, quv::C::ink()).applyTo(heading);
    column->addWidget(heading);
    column->addWidget(new ShortBody(ctx.l, withBreaks(text), shortKey, dialog), 1);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(WipeT::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto* remove = new DangerButton(questionDeleteGlyph, deleteText, DangerButton::Look::filled);
    remove->setObjectName(QStringLiteral("okButton"));
    // Enter must not delete by accident: the safe answer is the default.
    remove->setAutoDefault(false);
    // The button is made without a parent; the box takes it over here, and the accept role makes
    // its press emit accepted().
    buttons->addButton(remove, QDialogButtonBox::AcceptRole);
    // The button box does not close a dialog by itself, so both of its signals must be connected.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // screen() can be null, and then the dialog keeps its own size and place.
    if (const QScreen* screen = ctx.screen->screen())
        keepDialogInside(dialog, screen->availableGeometry());
    return runDialog<bool>(
        *ctx.host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

} // namespace tavlo
