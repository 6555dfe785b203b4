/*
 * Turns a document's values into the captions and texts that layouts print. The caption sets are
 * picked by the type of the language catalogue, and ReceiptDoc later combines its note with the
 * caption it was given. Header and footer texts are tidied on each call, while the stored fields
 * stay as the producer filled them.
 */
#include "tavlo/services/printing.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/app_localizations_en.h"

namespace tavlo {

ReceiptLine::ReceiptLine(QString name, double qty, double price, double total, QString unit, double discount,
    std::optional<int> weightDecimals)
    : _name(std::move(name))
    , _qty(qty)
    , _price(price)
    , _total(total)
    , _unit(std::move(unit))
    , _discount(discount)
    , _weightDecimals(weightDecimals)
{
}

QString ReceiptLine::qtyText() const
{
    // Tests whether decimals are set, not their value: 0 decimals still formats as a weight.
    return _weightDecimals ? Fmt::weight(_qty, *_weightDecimals) : Fmt::qty(_qty);
}

ReceiptLabels invoiceLabels(const L& l)
{
    if (dynamic_cast<const LEn*>(&l)) {
        // Filled by position: the order must follow the fields of ReceiptLabels, and since all are
        // QString a swapped pair would still compile.
        return { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Qty"),
            QStringLiteral("Price"), QStringLiteral("Total"), QStringLiteral("Subtotal"),
            QStringLiteral("Discount"), QStringLiteral("Tax"), QStringLiteral("Net"), QStringLiteral("Item"),
            QStringLiteral("Unit"), QStringLiteral("Delivery fee"), QStringLiteral("Note") };
    }
    return { QStringLiteral("الرقم"), QStringLiteral("التاريخ"), QStringLiteral("الكمية"),
        QStringLiteral("السعر"), QStringLiteral("الإجمالي"), QStringLiteral("المجموع"),
        QStringLiteral("الحسم"), QStringLiteral("الضريبة"), QStringLiteral("الصافي"),
        QStringLiteral("المادة"), QStringLiteral("الوحدة"), QStringLiteral("أجرة التوصيل"),
        QStringLiteral("البيان") };
}

ReceiptLabels voucherLabels(const L& l)
{
    // The four empty texts at the end are item, unit, delivery and note; the empty note caption
    // makes noteLine() print the note alone.
    if (dynamic_cast<const LEn*>(&l)) {
        return { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Qty"),
            QStringLiteral("Price"), QStringLiteral("Total"), QStringLiteral("Subtotal"),
            QStringLiteral("Discount"), QStringLiteral("Tax"), QStringLiteral("Amount"), QString(), QString(),
            QString(), QString() };
    }
    return { QStringLiteral("الرقم"), QStringLiteral("التاريخ"), QStringLiteral("الكمية"),
        QStringLiteral("السعر"), QStringLiteral("الإجمالي"), QStringLiteral("المجموع"),
        QStringLiteral("الحسم"), QStringLiteral("الضريبة"), QStringLiteral("المبلغ"), QString(), QString(),
        QString(), QString() };
}

QString ReceiptDoc::noteLine() const
{
    const QString note = _f.note.trimmed();
    if (note.isEmpty())
        return {};
    // Note " Fragile " gives "Note: Fragile" with the English invoice captions and "Fragile" with
    // the voucher ones.
    if (_f.labels.note.isEmpty())
        return note;
    return _f.labels.note + QStringLiteral(": ") + note;
}

QStringList ReceiptDoc::_printed(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts) {
        // {" A ", " ", "B"} becomes {"A", "B"}, so a blank text cannot serve as a spacer line.
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

} // namespace tavlo
