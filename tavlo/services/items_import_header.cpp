// The header of an items sheet: which column holds which field, by English or Arabic names.
#include "tavlo/services/csv_import.h"

#include <QHash>

#include <array>
#include <vector>

namespace tavlo {

namespace {

// One field of the sheet: the key it is known by and the header texts that name it. The position
// in the array matters as well: the planner's ItemsPlanField indexes itemFieldKeys() by number, so
// a field added or moved here must be added or moved there too.
struct ItemsHeaderField {
    const char* key;
    std::vector<const char*> synonyms;
};

// In key order; a header that two keys could claim goes to the first.
const std::array<ItemsHeaderField, 9>& itemsHeaderFields()
{
    static const std::array<ItemsHeaderField, 9> fields = { {
        { "code",
            { "code", "barcode", "item code", "sku", "الباركود", "باركود", "الرمز", "رمز", "الكود", "كود",
                "رمز المادة" } },
        { "name",
            { "name", "item", "item name", "description", "الاسم", "اسم", "المادة", "الصنف", "اسم المادة",
                "اسم الصنف", "البيان" } },
        { "nameEn",
            { "name en", "name_en", "nameen", "english", "english name", "الاسم الانجليزي", "الاسم الإنجليزي",
                "الاسم بالانجليزية", "الاسم بالإنجليزية" } },
        { "unit", { "unit", "uom", "الوحدة", "وحدة" } },
        { "group",
            { "group", "item group", "category", "department", "المجموعة", "مجموعة", "الفئة", "القسم",
                "التصنيف" } },
        { "sale",
            { "sale", "sale price", "saleprice", "price", "selling price", "سعر البيع", "البيع", "السعر",
                "سعر" } },
        { "buy",
            { "purchase", "purchase price", "buy", "buy price", "cost", "cost price", "سعر الشراء", "الشراء",
                "التكلفة", "الكلفة" } },
        { "opening",
            { "opening", "opening qty", "opening quantity", "qty", "quantity", "stock", "balance", "الكمية",
                "كمية", "الرصيد", "رصيد", "رصيد اول المدة", "رصيد أول المدة", "المخزون" } },
        { "weight",
            { "weight", "by weight", "scale", "sold by weight", "بالوزن", "يباع بالوزن", "يُباع بالوزن",
                "ميزان", "وزن" } },
    } };
    return fields;
}

// Normalised synonym -> key; the first key that names a text keeps it.
const QHash<QString, QString>& itemsHeaderKeys()
{
    // Built on the first call and shared afterwards. Synonyms pass through the same normalized()
    // as the header cells, so both sides of the lookup have one form.
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> map;
        for (const ItemsHeaderField& field : itemsHeaderFields()) {
            for (const char* synonym : field.synonyms) {
                const QString norm = CsvImport::normalized(QString::fromUtf8(synonym));
                if (!map.contains(norm))
                    map.insert(norm, QString::fromLatin1(field.key));
            }
        }
        return map;
    }();
    return keys;
}

} // namespace

// Keeps the table's order, which callers rely on when they take a key by its position.
const QStringList& CsvImport::itemFieldKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const ItemsHeaderField& field : itemsHeaderFields())
            list << QString::fromLatin1(field.key);
        return list;
    }();
    return keys;
}

// Brings a header or flag text to the form used for comparing: lower case, without quotes and
// invisible marks, each run of blanks made one space. For example, "Item   Name" with its quotes
// around it becomes item name.
QString CsvImport::normalized(QStringView text)
{
    const QString lower = text.trimmed().toString().toLower();
    QString out;
    out.reserve(lower.size());
    bool blank = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        // Direction marks, a byte order mark and quotes can cling to a cell unseen; left in, they
        // would keep a known heading from matching.
        if (u == 0x200F || u == 0x200E || u == 0xFEFF || u == u'"')
            continue;
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        // A run of blanks is only remembered until the next kept character, so three spaces
        // between two words put out one.
        if (blank)
            out.append(u' ');
        blank = false;
        out.append(c);
    }
    if (blank)
        out.append(u' ');
    return out;
}

// Three answers: yes, no, or none for any other text, an empty cell included. The lists are
// compared with normalised text, so new entries must be written in that form, in lower case.
std::optional<bool> CsvImport::flag(QStringView text)
{
    static const QStringList yes = { QStringLiteral("1"), QStringLiteral("y"), QStringLiteral("yes"),
        QStringLiteral("true"), QStringLiteral("x"), QStringLiteral("\u2713"), QStringLiteral("نعم"),
        QStringLiteral("بالوزن"), QStringLiteral("وزن"), QStringLiteral("ميزان") };
    static const QStringList no = { QStringLiteral("0"), QStringLiteral("n"), QStringLiteral("no"),
        QStringLiteral("false"), QStringLiteral("لا") };
    const QString norm = normalized(text);
    if (yes.contains(norm))
        return true;
    if (no.contains(norm))
        return false;
    return std::nullopt;
}

// Gives each field key its 0-based column; a field without a heading is absent. Texts that name no
// field are appended to `unknown`, which is not cleared first.
QMap<QString, int> CsvImport::mapHeader(const QStringList& header, QStringList& unknown)
{
    QMap<QString, int> columns;
    for (int i = 0; i < header.size(); ++i) {
        const QString norm = normalized(header.at(i));
        // A blank heading is neither mapped nor reported as unknown.
        if (norm.isEmpty())
            continue;
        const auto found = itemsHeaderKeys().constFind(norm);
        if (found == itemsHeaderKeys().constEnd()) {
            unknown.append(header.at(i).trimmed());
            continue;
        }
        // The leftmost column wins: with "Price" in column 0 and "Sale price" in column 1, sale
        // stays at 0 and the second is passed over without being reported.
        if (!columns.contains(*found))
            columns.insert(*found, i);
    }
    return columns;
}

} // namespace tavlo
