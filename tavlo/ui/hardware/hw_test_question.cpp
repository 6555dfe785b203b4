/*
 * Puts a yes or no question in a modal dialog and returns the answer as a future. Each button
 * closes the dialog with its own result code, and the function handed to runDialog turns that code
 * into true, false or no answer. The cleanup callback is tied to the dialog's destruction rather
 * than to the answer, and runs at once when no dialog can be made.
 */
#include "tavlo/ui/hardware/hw_test_question.h"

#include "tavlo/core/ui_text.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/hw_check_page_texts.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// The dialog's result codes of the two buttons; a rejection (Esc, close) is 0.
constexpr int hwAnsweredNo = 2;
// Both codes also stay clear of QDialog::Accepted, which is 1, so a plain accept() would count as
// no answer and not as a yes.
constexpr int hwAnsweredYes = 3;

QPushButton* hwAnswerButton(
    QDialog* dialog, const QString& key, const QString& text, const QString& kind, int code)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(key);
    button->setProperty("quvKind", kind);
    button->setAutoDefault(false);
    button->setMinimumSize(96, 44);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(code); });
    return button;
}

} // namespace

QFuture<std::optional<bool>> askTestSeen(
    const ControlContext& ctx, const QString& question, std::function<void()> gone)
{
    // Here the callback runs before this function returns, so a caller must have everything it
    // touches ready before asking.
    if (!ctx.shown() || !ctx.host || !ctx.l) {
        if (gone)
            gone();
        return QtFuture::makeReadyFuture(std::optional<bool>());
    }
    namespace T = HwCheckPageTexts;
    const L& l = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("hwAsk"));
    dialog->setModal(true);
    dialog->setWindowTitle(l.hwCheck());
    dialog->setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    // The connection keeps its own copy of the callback. destroyed is emitted while the dialog is
    // being torn down, so the callback must not use the dialog.
    if (gone)
        QObject::connect(dialog, &QObject::destroyed, [gone] { gone(); });
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(20);
    auto* text = new QLabel(question, dialog);
    text->setObjectName(QStringLiteral("hwAskText"));
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    ThemeText::titleMedium().applyTo(text);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(hwAnswerButton(
        dialog, QStringLiteral("hwAskNo"), T::no.of(l), QStringLiteral("outlined"), hwAnsweredNo));
    QPushButton* yes = hwAnswerButton(
        dialog, QStringLiteral("hwAskYes"), T::yes.of(l), QStringLiteral("filled"), hwAnsweredYes);
    row->addWidget(yes);
    column->addLayout(row);
    yes->setFocus();
    return runDialog<std::optional<bool>>(
        *ctx.host, dialog,
        [](int code) -> std::optional<bool> {
            if (code == hwAnsweredYes)
                return true;
            if (code == hwAnsweredNo)
                return false;
            return std::nullopt;
        },
        std::nullopt);
}

} // namespace tavlo
