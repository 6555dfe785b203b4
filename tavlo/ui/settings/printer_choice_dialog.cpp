#include "tavlo/ui/settings/printer_choice_dialog.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"

#include <QDialog>
#include <QListWidget>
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
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(Answer());
    const L& texts = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("printerChoiceDialog"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("printerChoices"));
    list->setAccessibleName(title);
    auto* ask = new QListWidgetItem(texts.askEachTime(), list);
    ask->setData(printerChoiceIdRole, QString());
    if (printers.isEmpty()) {
        auto* none = new QListWidgetItem(SettingsTexts::nothingFound.of(texts), list);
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
    auto chosen = std::make_shared<Answer>();
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, chosen](QListWidgetItem* item) {
        if (!(item->flags() & Qt::ItemIsEnabled))
            return;
        *chosen = item->data(printerChoiceIdRole).toString();
        dialog->accept();
    });
    fitDialog(dialog);
    return runDialog<Answer>(
        *ctx.host, dialog, [chosen](int code) { return code == QDialog::Accepted ? *chosen : Answer(); },
        Answer());
}

} // namespace tavlo
