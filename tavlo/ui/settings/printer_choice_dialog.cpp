/*
 * Builds the list from which a printer is picked and turns the chosen row into a future answer.
 * Choosable rows carry an identifier as item data; picking one copies it into a shared answer and
 * accepts the dialog, and the closing function passes that answer on only for an accepted code. An
 * empty text therefore means "ask each time", while no value means that nothing was chosen.
 */
#include "tavlo/ui/settings/printer_choice_dialog.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"
#include "tavlo/ui/controls/lang_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// The identifier an option answers; the "Nothing found" line carries none.
constexpr int printerChoiceIdRole = Qt::UserRole + 1;

} // namespace

QString PrinterChoiceDialog::optionText(const InstalledPrinter& printer)
{
    return printer.isDefault ? printer.name + SettingsTexts::defaultMark.toString() : printer.name;
}

QString PrinterChoiceDialog::nameOf(const QList<InstalledPrinter>& printers, const QString& id)
{
    for (const InstalledPrinter& printer : printers) {
        if (printer.id == id)
            return printer.name;
    }
    return {};
}

QFuture<std::optional<QString>> PrinterChoiceDialog::choose(
    const ControlContext& ctx, const QString& title, const QList<InstalledPrinter>& printers)
{
    using Answer = std::optional<QString>;
    // Without a shown screen, a host or texts no dialog can be put up. The caller then gets a
    // finished future without a value, the same answer as for a dismissal.
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(Answer());
    const L& texts = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    // The heading says which printer is being chosen where a window title is not drawn (a
    // full-screen till), and the button row closes it without a choice.
    QVBoxLayout* column
        = startEditDialog(dialog, QStringLiteral("printerChoiceDialog"), texts.isEnglish(), title);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("printerChoices"));
    list->setAccessibleName(title);
    auto* ask = new QListWidgetItem(texts.askEachTime(), list);
    ask->setData(printerChoiceIdRole, QString());
    if (printers.isEmpty()) {
        auto* none = new QListWidgetItem(SettingsTexts::nothingFound.of(texts), list);
        // Without flags the row is not enabled, which is what pick tests. It has no identifier, so
        // picking it would give an empty text and read as "ask each time".
        none->setFlags(Qt::NoItemFlags);
        none->setSizeHint(QSize(0, 48));
    }
    for (const InstalledPrinter& printer : printers) {
        // Isolated left to right, so that in Arabic too the star stands after the name.
        auto* item = new QListWidgetItem(QChar(0x2066) + optionText(printer) + QChar(0x2069), list);
        item->setData(printerChoiceIdRole, printer.id);
    }
    list->setMinimumWidth(360);
    column->addWidget(list);
    auto* buttons = new QDialogButtonBox(dialog);
    addDialogButton(buttons, QStringLiteral("cancelButton"), inLang(texts, "Cancel", "إلغاء"),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Shared by pick and the closing function, because both run after choose has returned.
    auto chosen = std::make_shared<Answer>();
    const auto pick = [dialog, chosen](QListWidgetItem* item) {
        if (!(item->flags() & Qt::ItemIsEnabled))
            return;
        *chosen = item->data(printerChoiceIdRole).toString();
        dialog->accept();
    };
    // Activation adds the keyboard. Where one click sends both signals, they write the same
    // identifier.
    QObject::connect(list, &QListWidget::itemClicked, dialog, pick);
    QObject::connect(list, &QListWidget::itemActivated, dialog, pick);
    fitDialog(dialog);
    return runDialog<Answer>(
        *ctx.host, dialog, [chosen](int code) { return code == QDialog::Accepted ? *chosen : Answer(); },
        Answer());
}

} // namespace tavlo
