/*
 * Lets the user choose a receipt printer, an A4 printer and the receipt paper width, and start a
 * test print. A printer choice runs as a plain flow: list the printers, ask in a dialog, store
 * identifier and name; the settings notice then brings the new name through render. The test print
 * goes through the frame's busy runner instead, and is the one control here that render disables
 * while a long action runs.
 */
#include "tavlo/ui/settings/win_printers_section.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/win_printers.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/printer_choice_dialog.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_print.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t winPrintersReceiptGlyph = 0xE8B0; // receipt
constexpr char32_t winPrintersA4Glyph = 0xE873; // description
constexpr char32_t winPrintersTestGlyph = 0xE8AD; // print

} // namespace

WinPrintersSection::WinPrintersSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("winPrinters"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.winPrinters"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.printersHint"));
    column->addWidget(_hint);
    // The title, name and select pointers are set by this call, so they can be used or connected
    // only after it.
    column->addWidget(_printerRow(QStringLiteral("receiptPrinter"), winPrintersReceiptGlyph, &_receiptTitle,
        &_receiptName, &_receiptSelect));

    auto* paper = new QWidget;
    auto* paperRow = new QHBoxLayout(paper);
    paperRow->setContentsMargins(0, 0, 0, 0);
    paperRow->setSpacing(12);
    _paperCaption = settingsCaption(QStringLiteral("set.paperWidthCaption"));
    paperRow->addWidget(_paperCaption);
    _p58 = settingsSegment(QStringLiteral("paperWidth58"));
    _p80 = settingsSegment(QStringLiteral("paperWidth80"));
    // Isolated left to right: "58 mm" in Arabic too.
    _p58->setText(QStringLiteral("\u206658 mm\u2069"));
    _p80->setText(QStringLiteral("\u206680 mm\u2069"));
    QWidget* widths = settingsSegments(_p58, _p80);
    widths->setMinimumWidth(200);
    paperRow->addWidget(widths);
    paperRow->addStretch(1);
    _test = settingsButton(QStringLiteral("testPrint"), QStringLiteral("text"), winPrintersTestGlyph);
    paperRow->addWidget(_test);
    column->addWidget(paper);
    connect(_p58, &QPushButton::clicked, this, [this] { store([](Settings& s) { s.setPaperWidth(58); }); });
    connect(_p80, &QPushButton::clicked, this, [this] { store([](Settings& s) { s.setPaperWidth(80); }); });
    connect(_test, &QPushButton::clicked, this, [this] {
        // The button is greyed only at a render; the click asks for the live state in case an
        // action has begun since.
        if (!frameBusy())
            testPrint();
    });

    column->addWidget(
        _printerRow(QStringLiteral("a4Printer"), winPrintersA4Glyph, &_a4Title, &_a4Name, &_a4Select));
    connect(_receiptSelect, &QPushButton::clicked, this, [this] { chooseSystemPrinter(true); });
    connect(_a4Select, &QPushButton::clicked, this, [this] { chooseSystemPrinter(false); });
}

// Builds one row: the icon, the title above the name, and the select button. Names are made from
// the key, so "a4Printer" gives a4PrinterRow, a4PrinterTitle and so on. The three widgets go back
// through the pointers without their texts, which render sets. The row has no parent until the
// caller adds it to a layout.
QWidget* WinPrintersSection::_printerRow(
    const QString& key, char32_t icon, QLabel** title, QLabel** name, QPushButton** select)
{
    auto* row = new QWidget;
    row->setObjectName(key + QStringLiteral("Row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* glyph = new quv::QuvGlyph(icon, ThemeText::primary(), 24);
    layout->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    *title = settingsCaption(key + QStringLiteral("Title"));
    *name = settingsHint(key + QStringLiteral("Name"));
    texts->addWidget(*title);
    texts->addWidget(*name);
    layout->addLayout(texts, 1);
    *select = settingsButton(key + QStringLiteral("Select"), QStringLiteral("text"));
    layout->addWidget(*select);
    return row;
}

QVariant WinPrintersSection::read(const Settings& settings) const
{
    // The identifier and the name are both listed, since render decides by the first and shows the
    // second.
    return QVariantList { settings.locale(), settings.receiptPrinterUrl(), settings.receiptPrinterName(),
        settings.a4PrinterUrl(), settings.a4PrinterName(), settings.paperWidth(), frameBusy() };
}

void WinPrintersSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.printersHint());
    _receiptTitle->setText(texts.receiptPrinter());
    // The identifier decides: when it is empty the row says that the printer is asked for each
    // time, even if a name is stored.
    _receiptName->setText(
        settings.receiptPrinterUrl().isEmpty() ? texts.askEachTime() : settings.receiptPrinterName());
    _receiptSelect->setText(texts.selectPrinter());
    // Both select buttons carry the same words, so the printer's title goes in front to tell them
    // apart for a screen reader.
    _receiptSelect->setAccessibleName(texts.receiptPrinter() + QStringLiteral(": ") + texts.selectPrinter());
    _a4Title->setText(texts.a4Printer());
    _a4Name->setText(settings.a4PrinterUrl().isEmpty() ? texts.askEachTime() : settings.a4PrinterName());
    _a4Select->setText(texts.selectPrinter());
    _a4Select->setAccessibleName(texts.a4Printer() + QStringLiteral(": ") + texts.selectPrinter());
    _paperCaption->setText(texts.paperWidth());
    // Any width but 80 shows as 58: a stored 72 would check the 58 segment, and rendering does not
    // change the stored number.
    const bool wide = settings.paperWidth() == 80;
    _p58->setChecked(!wide);
    _p80->setChecked(wide);
    _test->setText(texts.testPrint());
    _test->setEnabled(!(frameBusy()));
}

void WinPrintersSection::testPrint()
{
    // The frame needs no null check in here, as runBusy does not call the action without one. The
    // shop name is read when the action runs.
    runBusy([this] { return settingsPdf(frame()->frameWidget()).testRoll(settings().shopName()); });
}

void WinPrintersSection::chooseSystemPrinter(bool receipt)
{
    if (!frame())
        return;
    // A lister set in the frame's seams takes the place of WinPrinters::installed(). The listing
    // is started here, before the flow, whose first step only waits for it.
    const SettingsSeams::PrinterLister& lister = frame()->seams().printerLister;
    const QFuture<QList<InstalledPrinter>> listed = lister ? lister() : WinPrinters::installed();
    // The dialog answers with an identifier alone, so the list is kept for the last step to look
    // up the name. It is shared because the steps run after this method has returned.
    auto printers = std::make_shared<QList<InstalledPrinter>>();
    flow()
        .then([listed] { return listed; })
        .then([this, receipt, printers](const QList<InstalledPrinter>& found) {
            *printers = found;
            const L& texts = l();
            const QString title = receipt ? texts.receiptPrinter() : texts.a4Printer();
            return PrinterChoiceDialog::choose(control(), title, found);
        })
        .then([this, receipt, printers](const std::optional<QString>& id) {
            // No answer from the dialog leaves the stored printer as it was.
            if (!id)
                return;
            const QString name = PrinterChoiceDialog::nameOf(*printers, *id);
            if (receipt)
                settings().setReceiptPrinter(*id, name);
            else
                settings().setA4Printer(*id, name);
        })
        .start();
}

} // namespace tavlo
