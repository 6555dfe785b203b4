/*
 * Turns the invoice on the screen into a receipt and sends it to the A4, PDF or roll output. The
 * print call settles paper, copies and text direction first, then a flow step builds the receipt
 * from the document state and hands it over. The extra rows, for the main-currency equivalent, the
 * payments and the change, are worked out apart and join the other fields. Building the receipt
 * only reads the state, so an unsaved document can be printed too.
 */
#include "tavlo/core/format.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/shell/access_scope.h"

#include <algorithm>

namespace tavlo {

// A given `mode` overrides the paper setting for this print alone; any value other than "a4" or
// "pdf" goes to the roll.
QFuture<void> InvoiceEditor::print(const std::optional<QString>& mode)
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    const Settings& settings = _settings();
    const QString paper = mode.value_or(settings.printPaper());
    const int copies = settings.printCopies();
    const bool rtl = settings.locale() == QLatin1String("ar");
    Flow flow(this, [this](std::exception_ptr error) { _failed(error, _text(EditorTexts::printFailed)); });
    flow.then([this, settings = &settings, paper, copies, rtl] {
        // Built fresh for each print, so it shows the document as it is now.
        const ReceiptDoc doc = _receiptDoc();
        if (paper == QLatin1String("a4"))
            return output.a4(*settings, doc, copies, rtl);
        if (paper == QLatin1String("pdf"))
            return output.pdf(*settings, doc, rtl);
        return output.roll(*settings, doc, copies, rtl);
    });
    return startSettled(flow);
}

ReceiptDoc InvoiceEditor::_receiptDoc() const
{
    const InvoiceState& s = _state;
    const Settings& settings = _settings();
    const L& l = _l();
    ReceiptDoc::Fields f;
    f.shop = settings.shopName();
    f.title = docTypeName(l, s.iType);
    // Zero stands for a document not yet saved. When `save` prints, `_saved` has already stored
    // the written head, so the number is there.
    f.number = s.head ? s.head->iNum : 0;
    f.date = s.date;
    if (s.party)
        f.party = s.party->aNa;
    else
        f.party = (s.saleSide() ? EditorTexts::cashCustomer : EditorTexts::cashSupplier).of(l);
    f.payText = (s.howBill == 2 ? EditorTexts::credit : EditorTexts::cash).of(l);
    f.currency = Money::symbol(s.cur, settings.currency());
    for (const InvoiceLine& line : s.lines) {
        const QString answers = line.answersText();
        const QString name
            = answers.isEmpty() ? line.item.mat.aNa : line.item.mat.aNa + QStringLiteral(" - ") + answers;
        // Only scale items set their decimals, held to 0 through 4: 6 digits become 4, -1 becomes
        // 0. Clamping before the cast keeps a huge value from wrapping in the int.
        std::optional<int> decimals;
        if (line.item.mat.scaleItem == 1)
            decimals = int(std::clamp<qint64>(line.item.mat.scaleDigits, 0, 4));
        // Quantity and price stay per chosen unit, unlike in `_lineRows`: 2 units of `cu` 12 at 24
        // print as 2 at 24 but are stored as 24 at 2.
        f.lines.append(
            ReceiptLine(name, line.qty, line.price, line.afterDis(), line.unitName, line.dis(), decimals));
    }
    f.subtotal = s.matTotal();
    f.discount = s.discount();
    f.tax = s.taxTotal();
    f.delivery = s.deliveryAmount();
    f.total = s.total();
    f.labels = invoiceLabels(l);
    f.extraRows = _receiptExtra();
    f.header = settings.printHeaderLines();
    f.footer = settings.printFooterLines(EditorTexts::thankYou.of(l));
    f.note = settings.printNote() ? s.noteCtl.trimmed() : QString();
    f.headRows = foreignPrintRows(l, s.cur, settings.currency(), s.rate);
    return ReceiptDoc(std::move(f));
}

QList<ReceiptRow> InvoiceEditor::_receiptExtra() const
{
    const InvoiceState& s = _state;
    const Settings& settings = _settings();
    const L& l = _l();
    QList<ReceiptRow> rows;
    // The rate multiplies into the main currency: a total of 10 at rate 3.75 gives 37.5.
    if (s.cur && s.cur->isMain != 1 && settings.printMainEquivalent())
        rows.append(
            { EditorTexts::net.of(l) + u' ' + settings.currency(), Fmt::money(round2(s.total() * s.rate)) });
    if (s.paidOn()) {
        const PaidInfo paid = s.paidInfo();
        if (!paid.isEmpty()) {
            for (const PaidPart& part : paid.parts) {
                // Each part keeps its own currency symbol, so parts are listed and not summed.
                if (part.amt != 0)
                    rows.append({ EditorTexts::paid.of(l), Fmt::money(part.amt) + u' ' + part.sym });
            }
            const double change = paid.change();
            // A negative change, such as the shortfall of up to 0.005 that `_plainChecks` lets
            // pass, prints no row.
            if (change > 0)
                rows.append({ EditorTexts::change.of(l), Fmt::money(change) + u' ' + paid.changeSym });
        }
    }
    return rows;
}

} // namespace tavlo
