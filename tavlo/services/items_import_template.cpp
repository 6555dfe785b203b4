// The items template "tavlo-items.csv": the nine columns the import knows and two sample rows.
#include "tavlo/services/csv_import.h"

#include <array>

namespace tavlo {

namespace {

using ItemsTemplateRow = std::array<const char*, 9>;

// The headings must stay among the synonyms of itemsHeaderFields(), or the filled-in template
// would not be recognised on import.
const std::array<ItemsTemplateRow, 3> kItemsTemplateAr = { {
    { "الباركود", "الاسم", "الاسم الإنجليزي", "الوحدة", "المجموعة", "سعر البيع", "سعر الشراء", "الكمية",
        "بالوزن" },
    { "6281000000001", "سكر 1 كغ", "Sugar 1kg", "كيس", "مواد غذائية", "6500", "5200", "40", "" },
    { "6281000000010", "بندورة", "Tomatoes", "كغ", "خضار وفواكه", "3000", "2200", "30", "نعم" },
} };

const std::array<ItemsTemplateRow, 3> kItemsTemplateEn = { {
    { "Barcode", "Name", "Name En", "Unit", "Group", "Sale price", "Purchase price", "Opening qty",
        "By weight" },
    { "6281000000001", "Sugar 1kg", "", "bag", "Groceries", "6500", "5200", "40", "" },
    { "6281000000010", "Tomatoes", "", "kg", "Vegetables", "3000", "2200", "30", "yes" },
} };

// Quotes a cell only when it holds a quote, comma or line break: 6" pipe becomes "6"" pipe", while
// plain text passes unchanged.
QString itemsTemplateCell(const QString& cell)
{
    if (!cell.contains(u'"') && !cell.contains(u',') && !cell.contains(u'\r') && !cell.contains(u'\n'))
        return cell;
    QString quoted = cell;
    // Inner quotes are doubled before the outer pair is added; the other way round, the outer pair
    // would be doubled too.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

// Builds the file as UTF-8 with each row ended by CR LF, the last one included. On import,
// normalized() drops the leading mark should it still cling to the first heading.
QByteArray CsvImport::templateFile(bool arabic)
{
    QString text;
    for (const ItemsTemplateRow& row : arabic ? kItemsTemplateAr : kItemsTemplateEn) {
        QStringList cells;
        for (const char* cell : row)
            cells << itemsTemplateCell(QString::fromUtf8(cell));
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    // The mark makes spreadsheet programs read the Arabic text as UTF-8.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace tavlo
