/*
 * Turns a saved transfer, its line states and the store map into a report table of ready-made
 * texts, whose subtitle reuses the route text that can also be built on its own.
 */
#include "tavlo/ui/transfers/transfer_sheet.h"

#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/documents/transfer_line.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/transfer_texts.h"

namespace tavlo {

namespace {

QString transferSheetStoreName(const std::map<qint64, db::Store>& stores, qint64 wid)
{
    // A store id missing from the map gives an empty name, so the route keeps its arrow with that
    // side blank.
    const auto found = stores.find(wid);
    return found == stores.end() ? QString() : found->second.aNa;
}

} // namespace

QString transferRoute(
    const L& l, const std::map<qint64, db::Store>& stores, qint64 from, qint64 to, bool isolated)
{
    // Each name is isolated separately, so a right-to-left name cannot reorder the arrow or the
    // other name.
    const auto name = [&](qint64 wid) {
        const QString text = transferSheetStoreName(stores, wid);
        return isolated ? firstStrongIsolate(text) : text;
    };
    return name(from) + TransferTexts::arrow.of(l) + name(to);
}

ReportTable transferTable(const L& l, const db::Transfer& transfer,
    const std::vector<db::TransferLineState>& lines, const std::map<qint64, db::Store>& stores)
{
    namespace TT = TransferTexts;
    ReportTable table;
    table.title = TT::title.of(l) + QStringLiteral(" #") + QString::number(transfer.rNo);
    table.subtitle = Fmt::date(transfer.rDate) + QStringLiteral("  ·  ")
        + transferRoute(l, stores, transfer.wid, transfer.wid2);
    if (!transfer.rDoc.isEmpty())
        table.subtitle += QStringLiteral("  ·  ") + transfer.rDoc;
    const bool twoStage = transfer.twoStage == 1;
    table.headers = { TT::barcode.of(l), TT::name.of(l), TT::sent.of(l) };
    table.widths = { 2, 5, 1.5 };
    table.numeric = { false, false, true };
    // Headers, widths, numeric flags and row cells must stay equal in number: three for one stage,
    // four when `twoStage` is exactly 1.
    if (twoStage) {
        table.headers.append(TT::received.of(l));
        table.widths.append(1.5);
        table.numeric.append(true);
    }
    for (const db::TransferLineState& line : lines) {
        QStringList row { line.item.code, line.item.aNa, transferQtyText(line.sent, line.factor) };
        if (twoStage)
            row.append(transferQtyText(line.received, line.factor));
        table.rows.append(row);
    }
    // Copied only after the loop has filled the rows; an earlier copy would miss lines.
    table.csvRows = table.rows;
    return table;
}

} // namespace tavlo
