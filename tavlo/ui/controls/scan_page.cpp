/*
 * Asks for one code in a dialog with a single text field, filled by a scanner that types like a
 * keyboard or by hand. The dialog is built from scratch for each scan and run through the host,
 * and the answer is the trimmed text or nothing. Cancel, an empty field and a screen that has gone
 * all give the same empty answer, so the caller cannot tell them apart.
 */
#include "tavlo/ui/controls/scan_page.h"

#include "tavlo/ui/controls/lang_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// Sized for a finger on a touch terminal.
constexpr int scanTouchHeight = 56;
constexpr int scanFieldPx = 22;
constexpr int scanPageWidth = 440;

QPushButton* scanButton(QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role,
    const char* name, const char* kind)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(QLatin1String(name));
    button->setProperty("quvKind", QLatin1String(kind));
    // Slightly lower than the field: 56 - 8 gives buttons 48 pixels high.
    button->setMinimumHeight(scanTouchHeight - 8);
    button->setMinimumWidth(120);
    return button;
}

} // namespace

QFuture<std::optional<QString>> ScanPage::scan(const ControlContext& ctx)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    const L* l = ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("scanDialog"));
    // Set by hand from the texts' language; without texts the dialog runs left to right.
    dialog->setLayoutDirection(l && !l->isEnglish() ? Qt::RightToLeft : Qt::LeftToRight);
    const QString prompt = inLang(l, "Scan or type a code", "امسح أو اكتب الكود");
    dialog->setWindowTitle(prompt);
    dialog->setMinimumWidth(scanPageWidth);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(16);
    auto* label = new QLabel(prompt, dialog);
    label->setObjectName(QStringLiteral("scanPrompt"));
    QFont titleFont = label->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    label->setFont(titleFont);
    column->addWidget(label);

    auto* input = new QLineEdit(dialog);
    input->setObjectName(QStringLiteral("scanField"));
    // Codes read left to right in Arabic too.
    input->setLayoutDirection(Qt::LeftToRight);
    input->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont fieldFont = input->font();
    fieldFont.setPixelSize(scanFieldPx);
    input->setFont(fieldFont);
    input->setMinimumHeight(scanTouchHeight);
    label->setBuddy(input);
    column->addWidget(input);

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = scanButton(
        buttons, inLang(l, "Cancel", "إلغاء"), QDialogButtonBox::RejectRole, "cancelButton", "text");
    // Keeps Enter from pressing Cancel, as it could with an auto-default button; OK is made the
    // default instead.
    cancel->setAutoDefault(false);
    QPushButton* ok
        = scanButton(buttons, inLang(l, "OK", "موافق"), QDialogButtonBox::AcceptRole, "okButton", "filled");
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // A scanner ends its code with Enter.
    QObject::connect(input, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    input->setFocus();

    QFuture<std::optional<QString>> code = runDialog<std::optional<QString>>(
        *ctx.host, dialog,
        [input](int result) -> std::optional<QString> {
            // The text is read only when the dialog ends, so the field must still exist then. "
            // A12 " gives "A12", while a field of blanks gives no code even after OK.
            const QString typed = input->text().trimmed();
            if (result != QDialog::Accepted || typed.isEmpty())
                return std::nullopt;
            return typed;
        },
        std::nullopt);
    // Asked for again after runDialog has taken over the dialog, so that a scanner's first
    // keystrokes go into the field and not to a button.
    input->setFocus();
    return code;
}

} // namespace tavlo
