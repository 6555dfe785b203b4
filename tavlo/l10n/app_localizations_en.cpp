/*
 * Supplies the English wording of the interface through the same method names as the Arabic class.
 * Most calls return a fixed string, while longer hints are fetched from shared UiTexts entries
 * with this object as the argument. Text that depends on a document name, line number or count is
 * joined together on each call. Nothing is cached and no field is touched, so the methods do not
 * depend on one another's order. A label added or reworded here usually needs its Arabic
 * counterpart changed too.
 */
#include "tavlo/l10n/app_localizations_en.h"

#include "tavlo/core/ui_texts.h"

namespace tavlo {

// The unit is written into the text and nothing here converts values, so the number displayed with
// this label has to be in millimetres already.
QString LEn::a4MarginMm() const
{
    return QStringLiteral("A4 margin (mm)");
}
QString LEn::a4Printer() const
{
    return QStringLiteral("A4 printer");
}
QString LEn::about() const
{
    return QStringLiteral("About");
}
QString LEn::aboutBy() const
{
    return QStringLiteral("QUV Tavlo by Olvane QUV");
}
QString LEn::aboutUpgradeTitle() const
{
    return QStringLiteral("When the shop grows");
}
QString LEn::adminPassword() const
{
    return QStringLiteral("Admin password");
}
// Deliberately not the English word: the Arabic class returns the same string, so the choice looks
// alike in both languages. It also means this source contains non-ASCII text and must be compiled
// with the encoding it was saved in.
QString LEn::arabic() const
{
    return QStringLiteral("العربية");
}
QString LEn::askEachTime() const
{
    return QStringLiteral("Ask each time (print dialog)");
}
QString LEn::backup() const
{
    return QStringLiteral("Backup");
}
QString LEn::backupFolder() const
{
    return QStringLiteral("Automatic backup folder");
}
// The argument is this English object, which is how the shared entry can tell the caller's
// language or reach its labels. The same entry also serves the Arabic class, so an edit to it can
// affect both.
QString LEn::backupFolderHint() const
{
    return UiTexts::backupFolderHint.of(*this);
}
// Unlike backupFolderHint(), this sentence is stored directly in each language class. Looking for
// it in UiTexts would miss it, and a change in meaning has to be made twice.
QString LEn::backupHint() const
{
    return QStringLiteral("Keep a copy off this phone");
}
QString LEn::backupNow() const
{
    return QStringLiteral("Back up now");
}
QString LEn::cashDrawer() const
{
    return QStringLiteral("Cash drawer");
}
QString LEn::cashDrawerHint() const
{
    return UiTexts::cashDrawerHint.of(*this);
}
QString LEn::changePassword() const
{
    return QStringLiteral("Change password");
}
QString LEn::chooseFolder() const
{
    return QStringLiteral("Choose folder");
}
QString LEn::chooseLogo() const
{
    return QStringLiteral("Choose logo");
}
QString LEn::colDis() const
{
    return QStringLiteral("Discount");
}
QString LEn::colName() const
{
    return QStringLiteral("Item");
}
QString LEn::colPrice() const
{
    return QStringLiteral("Price");
}
QString LEn::colQty() const
{
    return QStringLiteral("Qty");
}
// A column heading, kept as an abbreviation where the Arabic class has the full word. A longer
// text would take more room in the heading.
QString LEn::colTotal() const
{
    return QStringLiteral("Total");
}
QString LEn::columnWidth() const
{
    return QStringLiteral("Width");
}
QString LEn::colUnit() const
{
    return QStringLiteral("Unit");
}
QString LEn::currencies() const
{
    return QStringLiteral("Currencies");
}
QString LEn::custDisplay() const
{
    return QStringLiteral("Customer display");
}
// The number beside this label is a count of lines, not a length, so it cannot share a value with
// the millimetre margins.
QString LEn::cutFeed() const
{
    return QStringLiteral("Feed before cut (lines)");
}
QString LEn::deleteTransactions() const
{
    return QStringLiteral("Delete transactions");
}
QString LEn::deleteTransactionsSettingsHint() const
{
    return UiTexts::deleteTransactionsSettingsHint.of(*this);
}
QString LEn::deliveryMethods() const
{
    return QStringLiteral("Delivery methods");
}
QString LEn::diagnostics() const
{
    return QStringLiteral("Diagnostics");
}
QString LEn::diagnosticsHint() const
{
    return UiTexts::diagnosticsHint.of(*this);
}
// The closing colon is part of the string, and the sentence stays unfinished until a choice
// follows it. Use it as a lead-in, not as a title.
QString LEn::discountStartsAs() const
{
    return QStringLiteral("On a new document, discounts start as:");
}
QString LEn::discountValue() const
{
    return QStringLiteral("Value");
}
QString LEn::downloadTemplate() const
{
    return QStringLiteral("Template file");
}
// Returns the same word as none(), but the two stay separate because their Arabic texts differ.
// The same word in English is no proof that two methods can be merged.
QString LEn::drawerNone() const
{
    return QStringLiteral("None");
}
QString LEn::drawerOnCashSale() const
{
    return QStringLiteral("Open after a cash sale");
}
QString LEn::drawerPin() const
{
    return QStringLiteral("Pulse pin");
}
QString LEn::drawerPrinter() const
{
    return QStringLiteral("On the receipt printer");
}
// Completes cashDrawer() as a phrase, in parallel with drawerPrinter(). Rewording one of the pair
// without the other would make the choices read unevenly.
QString LEn::drawerSerial() const
{
    return QStringLiteral("On a COM port");
}
QString LEn::english() const
{
    return QStringLiteral("English");
}
// The message gives no cause and takes no argument, so whoever shows it must record the details of
// the failure elsewhere if they are needed.
QString LEn::errPartFailed() const
{
    return QStringLiteral("This part could not be shown");
}
QString LEn::expenses() const
{
    return QStringLiteral("Expenses");
}
QString LEn::exportLog() const
{
    return QStringLiteral("Export log");
}
QString LEn::hwCheck() const
{
    return QStringLiteral("Device check");
}
QString LEn::hwCheckHint() const
{
    return UiTexts::hwCheckHint.of(*this);
}
QString LEn::importFromCsv() const
{
    return QStringLiteral("Import from Excel or CSV");
}
QString LEn::importItems() const
{
    return QStringLiteral("Import items");
}
QString LEn::importItemsHint() const
{
    return UiTexts::importItemsHint.of(*this);
}
QString LEn::invoiceStyle() const
{
    return QStringLiteral("Sale invoice screen");
}
QString LEn::itemGroups() const
{
    return QStringLiteral("Item groups");
}
QString LEn::language() const
{
    return QStringLiteral("Language");
}
QString LEn::lineDiscounts() const
{
    return QStringLiteral("Discounts");
}
QString LEn::lists() const
{
    return QStringLiteral("Lists");
}
QString LEn::loadSampleData() const
{
    return QStringLiteral("Load sample data");
}
QString LEn::login() const
{
    return QStringLiteral("Login");
}
QString LEn::logo() const
{
    return QStringLiteral("Logo");
}
QString LEn::maintenance() const
{
    return QStringLiteral("Maintenance");
}
QString LEn::marginLeft() const
{
    return QStringLiteral("Left (mm)");
}
QString LEn::marginRight() const
{
    return QStringLiteral("Right (mm)");
}
QString LEn::marginsHint() const
{
    return UiTexts::marginsHint.of(*this);
}
QString LEn::marginTest() const
{
    return QStringLiteral("Margin test");
}
QString LEn::marginTop() const
{
    return QStringLiteral("Top (mm)");
}
QString LEn::mntSettingsHint() const
{
    return UiTexts::mntSettingsHint.of(*this);
}
QString LEn::none() const
{
    return QStringLiteral("None");
}
QString LEn::olvaneData() const
{
    return QStringLiteral("Olvane data");
}
QString LEn::olvaneDataHint() const
{
    return UiTexts::olvaneDataHint.of(*this);
}
QString LEn::olvaneExport() const
{
    return QStringLiteral("Export Tavlo data");
}
QString LEn::olvaneImport() const
{
    return QStringLiteral("Import from Olvane");
}
// The wording promises to reverse the latest import and no earlier ones. If the action behind it
// ever covers more, this text becomes misleading.
QString LEn::olvaneUndo() const
{
    return QStringLiteral("Undo last import");
}
QString LEn::openDrawer() const
{
    return QStringLiteral("Open drawer");
}
QString LEn::openingStock() const
{
    return QStringLiteral("Opening stock");
}
QString LEn::paperA4() const
{
    return QStringLiteral("A4 (PDF)");
}
QString LEn::paperThermal() const
{
    return QStringLiteral("Receipt roll");
}
QString LEn::paperWidth() const
{
    return QStringLiteral("Paper width");
}
QString LEn::payMethods() const
{
    return QStringLiteral("Payment methods");
}
QString LEn::phone() const
{
    return QStringLiteral("Phone");
}
// The parentheses tell the two kinds of display apart: one with two text lines, the other with
// eight digits. Support for another kind would call for new wording here and in Arabic.
QString LEn::poleDisplay() const
{
    return QStringLiteral("Pole display (two lines or 8-digit LED)");
}
QString LEn::pricesIncludeTax() const
{
    return QStringLiteral("Prices include tax");
}
QString LEn::printColumns() const
{
    return QStringLiteral("Columns");
}
QString LEn::printCopies() const
{
    return QStringLiteral("Copies");
}
QString LEn::printCopiesHint() const
{
    return UiTexts::printCopiesHint.of(*this);
}
QString LEn::printDesign() const
{
    return QStringLiteral("Print design");
}
QString LEn::printersHint() const
{
    return UiTexts::printersHint.of(*this);
}
QString LEn::printFooterHint() const
{
    return UiTexts::printFooterHint.of(*this);
}
QString LEn::printHeaderHint() const
{
    return UiTexts::printHeaderHint.of(*this);
}
QString LEn::printMainEquivalent() const
{
    return QStringLiteral("Print the main-currency value under the net");
}
QString LEn::printNote() const
{
    return QStringLiteral("Print the note with the invoice");
}
QString LEn::printNoteHint() const
{
    return UiTexts::printNoteHint.of(*this);
}
QString LEn::printOneCopy() const
{
    return QStringLiteral("Print one copy");
}
QString LEn::printPreview() const
{
    return QStringLiteral("Preview");
}
// A complete label of its own and not a number joined to printOneCopy(), since the noun changes
// from copy to copies and Arabic changes it differently again.
QString LEn::printTwoCopies() const
{
    return QStringLiteral("Print two copies");
}
QString LEn::purchaseTaxRate() const
{
    return QStringLiteral("Purchase tax rate %");
}
QString LEn::receiptPrinter() const
{
    return QStringLiteral("Receipt printer");
}
QString LEn::removeLogo() const
{
    return QStringLiteral("Remove logo");
}
QString LEn::repairData() const
{
    return QStringLiteral("Repair data");
}
QString LEn::requireLogin() const
{
    return QStringLiteral("Ask for password at start");
}
QString LEn::restore() const
{
    return QStringLiteral("Restore from file");
}
// The rate is read as a percentage because of the sign in the label. purchaseTaxRate() follows the
// same form, so both values should be shown on the same scale.
QString LEn::saleTaxRate() const
{
    return QStringLiteral("Sale tax rate %");
}
QString LEn::sampleData() const
{
    return QStringLiteral("Sample data");
}
QString LEn::sampleDataHint() const
{
    return UiTexts::sampleDataHint.of(*this);
}
QString LEn::scale() const
{
    return QStringLiteral("Scale");
}
QString LEn::scaleDevice() const
{
    return QStringLiteral("Connected scale");
}
QString LEn::scaleDeviceHint() const
{
    return UiTexts::scaleDeviceHint.of(*this);
}
QString LEn::scaleLabel() const
{
    return QStringLiteral("Label barcode");
}
QString LEn::scaleLabelHint() const
{
    return UiTexts::scaleLabelHint.of(*this);
}
QString LEn::scaleManual() const
{
    return QStringLiteral("Manual");
}
// Describes the manual choice with a literal, while the hints for the connected scale and the
// label barcode come from UiTexts. The three explanations are therefore maintained in two places.
QString LEn::scaleManualHint() const
{
    return QStringLiteral("The cashier types the weight from the scale");
}
QString LEn::scalePatterns() const
{
    return QStringLiteral("Label barcode patterns");
}
QString LEn::selectPrinter() const
{
    return QStringLiteral("Select printer");
}
QString LEn::settings() const
{
    return QStringLiteral("Settings");
}
QString LEn::shopName() const
{
    return QStringLiteral("Shop name");
}
// Despite the method name, the text is just "Keyboard". touchKeyboard() has to keep the word
// Windows in its own label so that the two can be told apart.
QString LEn::shortcuts() const
{
    return QStringLiteral("Keyboard");
}
// Lists five shortcuts as plain text, divided by a middle dot, which is not an ASCII character.
// Nothing ties the list to the real bindings, so adding or moving a key means updating this string
// by hand.
QString LEn::shortcutsHint() const
{
    return QStringLiteral(
        "Ctrl+S save · Ctrl+P save and print · Ctrl+N new ticket · F2 barcode field · F11 full screen");
}
QString LEn::showRates() const
{
    return QStringLiteral("Show the exchange rate");
}
QString LEn::showToday() const
{
    return QStringLiteral("Show the Today card");
}
QString LEn::stores() const
{
    return QStringLiteral("Stores");
}
QString LEn::storesList() const
{
    return QStringLiteral("Store list");
}
QString LEn::styleNormal() const
{
    return QStringLiteral("Normal");
}
QString LEn::styleTouch() const
{
    return QStringLiteral("Touch");
}
QString LEn::tax() const
{
    return QStringLiteral("Tax");
}
QString LEn::taxEnabled() const
{
    return QStringLiteral("Tax enabled");
}
QString LEn::testPrint() const
{
    return QStringLiteral("Test print");
}
QString LEn::theme() const
{
    return QStringLiteral("Appearance");
}
QString LEn::thermalMargins() const
{
    return QStringLiteral("Receipt margins");
}
QString LEn::touchKeyboard() const
{
    return QStringLiteral("Windows keyboard");
}
QString LEn::touchKeyboardAlways() const
{
    return QStringLiteral("Always");
}
QString LEn::touchKeyboardAlwaysHint() const
{
    return UiTexts::touchKeyboardAlwaysHint.of(*this);
}
QString LEn::touchKeyboardHint() const
{
    return UiTexts::touchKeyboardHint.of(*this);
}
QString LEn::touchKeyboardOff() const
{
    return QStringLiteral("Off");
}
// The hint for the off choice is written here, but those for always and on touch are taken from
// UiTexts. Someone revising all three has to look in both places.
QString LEn::touchKeyboardOffHint() const
{
    return QStringLiteral("The app never opens the Windows keyboard.");
}
QString LEn::touchKeyboardOnTouch() const
{
    return QStringLiteral("On touch");
}
QString LEn::touchKeyboardOnTouchHint() const
{
    return UiTexts::touchKeyboardOnTouchHint.of(*this);
}
QString LEn::touchKeyboardTest() const
{
    return QStringLiteral("Test the keyboard");
}
QString LEn::userName() const
{
    return QStringLiteral("User name");
}
QString LEn::version() const
{
    return QStringLiteral("Version");
}
QString LEn::windowsPrinters() const
{
    return QStringLiteral("Printers (Windows)");
}
QString LEn::xcenter() const
{
    return QStringLiteral("Attributes (XCenter)");
}

// Passing "Sale invoice" gives "Allow line discount on Sale invoice". The trailing space in the
// literal keeps the words apart, and the name keeps the capitals and language it arrives with.
QString LEn::lineDiscountFor(const QString& documentName) const
{
    return QStringLiteral("Allow line discount on ") + documentName;
}

QString LEn::printHeaderLine(int line) const
{
    return QStringLiteral("Header line ") + QString::number(line);
}

QString LEn::printFooterLine(int line) const
{
    return QStringLiteral("Footer line ") + QString::number(line);
}

QString LEn::todayInvoices(int count) const
{
    // Zero gets its own sentence; otherwise the last return would show "0 invoices".
    if (count == 0)
        return QStringLiteral("No invoices");
    // Tests the whole count, so 21 and 101 correctly take the plural. English needs no remainder
    // step like the one in the Arabic method, because its noun does not depend on the last digits.
    if (count == 1)
        return QStringLiteral("1 invoice");
    // Handles two and above, such as "2 invoices". A negative count also lands here and keeps its
    // sign, so -1 would give "-1 invoices".
    return QString::number(count) + QStringLiteral(" invoices");
}

} // namespace tavlo
