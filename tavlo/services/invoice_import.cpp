/*
 * Reads the rows of an invoice sheet into lines matched against the shop's items. `findTitles`
 * supplies the column map and the index of the title row, and `plan` takes both, looks up each row
 * by code and then by name, checks its numbers and merges rows that mean the same thing. Titles,
 * item names and unit texts are compared through the one key made by `norm`, so a change there
 * shifts all three kinds of matching. A row that cannot be used becomes an issue in the plan and
 * does not stop the others.
 */
#include "tavlo/services/invoice_import.h"

#include "tavlo/core/text_limits.h"
#include "tavlo/services/code_index.h"
#include "tavlo/services/count_import.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace tavlo {

namespace {

// Characters that, in runs with white space, become one blank in a matching key.
bool invNormIsJoiner(QChar c)
{
    switch (c.unicode()) {
    case u'_':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'#':
    case u'(':
    case u')':
        return true;
    default:
        // This takes in line breaks and no-break spaces, so a title wrapped inside its cell still
        // gives one blank between its words.
        return c.isSpace();
    }
}

// A group without a field marks titles that are recognised but must not be used as a column.
struct InvTitleGroup {
    std::optional<InvField> field;
    std::vector<QStringView> words;
};

// Tried in this order; the first group with a word inside the title decides. The Arabic words
// are written as _norm spells them (ه for ة, ا for أ and إ).
const std::vector<InvTitleGroup>& invTitleGroups()
{
    // The order settles titles that hold words of several groups. "Total price" must be ignored
    // before "price" is seen, and "discount" contains "count". "Sale price" must not become the
    // purchase price, "unit price" is a price and not a unit, and "item no" is a code although
    // "item" alone is a name. A word added here with a letter that `norm` folds away would never
    // match.
    static const std::vector<InvTitleGroup> groups {
        { std::nullopt,
            { u"اجمالي", u"مجموع", u"total", u"amount", u"قيمه", u"subtotal", u"ضريبه", u"tax", u"vat",
                u"خصم", u"discount", u"ملاحظ", u"note" } },
        { InvField::salePrice, { u"بيع", u"مبيع", u"sale", u"selling", u"retail", u"مستهلك" } },
        { InvField::price, { u"سعر", u"price", u"cost", u"كلفه", u"تكلفه", u"افرادي", u"rate" } },
        { InvField::qty, { u"كميه", u"qty", u"quantity", u"عدد", u"pcs", u"count" } },
        { InvField::unit, { u"وحده", u"unit", u"uom" } },
        { InvField::code,
            { u"باركود", u"barcode", u"كود", u"رمز", u"code", u"sku", u"ean", u"upc", u"رقم الماده",
                u"رقم الصنف", u"item no", u"item number", u"part no", u"product no" } },
        { InvField::name,
            { u"اسم", u"name", u"بيان", u"صنف", u"descr", u"item", u"product", u"ماده", u"مواد", u"منتج" } },
    };
    return groups;
}

// One digit, maybe a point and digits, then E, an optional plus and digits: 6.29E+12.
bool invLooksShortened(const QString& code)
{
    static const QRegularExpression shortened(QStringLiteral("^[0-9](\\.[0-9]+)?[eE]\\+?[0-9]+$"));
    return shortened.match(code).hasMatch();
}

QString invCell(const SheetRow& row, const InvColumns& columns, InvField field)
{
    // A missing column, a negative index and a row too short for the column all read as an empty
    // cell.
    const auto it = columns.find(field);
    if (it == columns.end() || it->second < 0 || it->second >= row.cells.size())
        return {};
    return row.cells.at(it->second).trimmed();
}

// Equal prices give equal text; -0 is 0.
QString invPriceKey(const std::optional<double>& price)
{
    if (!price)
        return {};
    // Seventeen significant digits keep any two different doubles apart. A missing price gives an
    // empty text, which differs from the "0" of a price of zero.
    const double p = *price == 0 ? 0.0 : *price;
    return QString::number(p, 'g', 17);
}

} // namespace

QString InvoiceImport::norm(QStringView text)
{
    const QString lowered = CountImport::cleanCode(text).toLower();
    QString out;
    out.reserve(lowered.size());
    // A joiner is only remembered, and its blank is written just before the next kept character.
    // Lowered text "item no. (1)" thus gives "item no 1", with no blank at either end.
    bool blankPending = false;
    for (QChar c : lowered) {
        const char16_t u = c.unicode();
        // Dropped marks leave `blankPending` alone, so they neither split a word nor join two.
        if ((u >= 0x064B && u <= 0x0652) || u == 0x0640)
            continue;
        if (invNormIsJoiner(c)) {
            blankPending = true;
            continue;
        }
        if (blankPending && !out.isEmpty())
            out.append(u' ');
        blankPending = false;
        if (u == 0x0623 || u == 0x0625 || u == 0x0622)
            out.append(QChar(0x0627));
        else if (u == 0x0629)
            out.append(QChar(0x0647));
        else if (u == 0x0649)
            out.append(QChar(0x064A));
        else
            out.append(c);
    }
    return out;
}

std::optional<InvField> InvoiceImport::fieldOfTitle(QStringView title)
{
    const QString key = norm(title);
    if (key.isEmpty())
        return std::nullopt;
    for (const InvTitleGroup& group : invTitleGroups()) {
        for (QStringView word : group.words) {
            // The word may sit anywhere in the title. A hit in the group without a field returns
            // nothing and ends the search, so later groups never see that title.
            if (key.contains(word))
                return group.field;
        }
    }
    return std::nullopt;
}

InvColumns InvoiceImport::titles(const QStringList& cells)
{
    InvColumns columns;
    for (int i = 0; i < cells.size(); ++i) {
        // `emplace` leaves an existing entry alone, which is what lets the leftmost column win.
        if (const std::optional<InvField> field = fieldOfTitle(cells.at(i)))
            columns.emplace(*field, i);
    }
    return columns;
}

std::optional<std::pair<InvColumns, int>> InvoiceImport::findTitles(const QList<SheetRow>& rows)
{
    const int last = std::min<int>(12, int(rows.size()));
    for (int i = 0; i < last; ++i) {
        const QStringList& cells = rows.at(i).cells;
        const InvColumns columns = titles(cells);
        if (!columns.count(InvField::code) && !columns.count(InvField::name))
            continue;
        // A heading such as "Product list" names one field, the name, and must not pass for a
        // title row.
        if (columns.size() < 2)
            continue;
        bool number = false;
        // The whole row is tested, not just the titled columns: a data row whose text happens to
        // contain title words usually gives itself away by a number.
        for (const QString& cell : cells)
            number = number || CountImport::quantity(cell).has_value();
        // The index counts within `rows`, as `plan` expects for its titleRow; it is not the row
        // number shown in issues.
        if (!number)
            return std::make_pair(columns, i);
    }
    return std::nullopt;
}

InvUnitIndex InvoiceImport::unitIndex(const std::vector<db::Unit>& units)
{
    InvUnitIndex index;
    for (const db::Unit& unit : units) {
        for (const QString* text : { &unit.aNa, &unit.eNa, &unit.uNo }) {
            const QString key = norm(*text);
            // Empty keys are kept out, or a unit cell holding only "-" would find whichever unit
            // had an empty text.
            if (!key.isEmpty() && !index.contains(key))
                index.insert(key, unit.uid);
        }
    }
    return index;
}

InvUnit InvoiceImport::unitOf(const db::Mat& item, const QString& unitText, const InvUnitIndex& index)
{
    if (unitText.trimmed().isEmpty())
        return { 1, 1, item.uid, false };
    std::optional<qint64> id;
    if (const auto it = index.constFind(norm(unitText)); it != index.cend())
        id = *it;
    // If "box" names unit 7 and the item's second unit is 7 with factor 12, the row is in unit 2
    // with 12 base units each. A factor of 0 falls through to the base unit instead.
    if (id && item.uid2 == id && item.cu2 > 0)
        return { item.cu2, 2, id, false };
    if (id && item.uid3 == id && item.cu3 > 0)
        return { item.cu3, 3, id, false };
    return { 1, 1, item.uid, !id || id != item.uid };
}

InvPlan InvoiceImport::plan(const QList<SheetRow>& rows, const InvColumns& columns,
    const db::ItemViews& items, const std::vector<db::Unit>& units, int titleRow)
{
    const CodeIndex codes(items);
    // Maps a name key to positions in `items`. Items sharing a name all stay listed, so the row
    // can offer them as candidates.
    QHash<QString, std::vector<size_t>> names;
    for (size_t i = 0; i < items.size(); ++i) {
        const QString arabic = norm(items[i].mat.aNa);
        if (!arabic.isEmpty())
            names[arabic].push_back(i);
        const QString english = norm(items[i].mat.eNa);
        // An item whose two names give the same key must be listed once; twice would look like two
        // matches and make the item ambiguous.
        if (!english.isEmpty() && english != arabic)
            names[english].push_back(i);
    }
    QHash<qint64, QString> unitNames;
    for (const db::Unit& unit : units)
        unitNames.insert(unit.uid, unit.aNa);
    const InvUnitIndex unitIdx = unitIndex(units);
    const bool noQty = !columns.count(InvField::qty);

    InvPlan plan;
    QHash<QString, size_t> lineOf;
    // A titleRow of 3 starts at index 4, and -1 starts at 0.
    const qsizetype first = std::max<qsizetype>(0, qsizetype(titleRow) + 1);
    for (qsizetype r = first; r < rows.size(); ++r) {
        const SheetRow& row = rows.at(r);
        const QString codeCell = invCell(row, columns, InvField::code);
        const QString name = invCell(row, columns, InvField::name);
        const QString qtyText = invCell(row, columns, InvField::qty);
        const QString priceText = invCell(row, columns, InvField::price);
        const QString saleText = invCell(row, columns, InvField::salePrice);
        const QString unitText = invCell(row, columns, InvField::unit);
        // A new item would take the code and the name as they are: one beyond the limit is refused.
        if (textTooLong(codeCell) || textTooLong(name) || textTooLong(qtyText) || textTooLong(priceText)
            || textTooLong(saleText) || textTooLong(unitText)) {
            ++plan.rowsCounted;
            // The issue keeps only a glimpse of the texts, so an oversized cell is not carried
            // into the plan.
            plan.issues.push_back(
                { row.number, textGlimpse(codeCell), textGlimpse(name), InvProblem::tooLong });
            continue;
        }
        const QString code = CountImport::cleanCode(codeCell);
        // This only records the problem; each use has to leave the row itself with `continue`. A
        // row therefore reports its first problem only.
        auto skip = [&](InvProblem problem) { plan.issues.push_back({ row.number, code, name, problem }); };

        if (code.isEmpty() && name.isEmpty()) {
            // Without a code or name, only a row with both quantity and price looks like a
            // forgotten item. Blank rows, notes and sums are passed over and not counted.
            if (!qtyText.isEmpty() && !priceText.isEmpty()) {
                ++plan.rowsCounted;
                skip(InvProblem::noItem);
            }
            continue;
        }
        ++plan.rowsCounted;
        std::vector<db::ItemView> found = code.isEmpty() ? std::vector<db::ItemView>() : codes.find(code);
        // The lookup comes first, so a real code that looks like 5E10 still finds its item. The
        // name is not tried for a shortened code, which also keeps a damaged code from reaching a
        // new item.
        if (!code.isEmpty() && found.empty() && invLooksShortened(code)) {
            skip(InvProblem::shortened);
            continue;
        }
        const QString normName = norm(name);
        bool foundByName = false;
        if (found.empty() && !name.isEmpty()) {
            if (const auto it = names.constFind(normName); it != names.cend()) {
                for (size_t i : *it)
                    found.push_back(items[i]);
            }
            // Set only when the row had a code that found nothing; a row that gave just a name is
            // not counted in `byName`.
            foundByName = !code.isEmpty() && !found.empty();
        }
        if (found.empty() && name.isEmpty()) {
            skip(InvProblem::notFoundNoName);
            continue;
        }
        double qty = 1;
        if (!noQty) {
            const std::optional<double> q = CountImport::quantity(qtyText);
            if (!q) {
                skip(InvProblem::badQty);
                continue;
            }
            if (*q == 0) {
                skip(InvProblem::zeroQty);
                continue;
            }
            if (*q < 0) {
                skip(InvProblem::negativeQty);
                continue;
            }
            qty = *q;
        }
        std::optional<double> price;
        // An empty price is allowed and stays missing, while text that is no number refuses the
        // row.
        if (!priceText.isEmpty()) {
            price = CountImport::quantity(priceText);
            if (!price) {
                skip(InvProblem::badPrice);
                continue;
            }
            if (*price < 0) {
                skip(InvProblem::negativePrice);
                continue;
            }
        }
        // A negative sale price would be stored on a new item: it counts as none, like text.
        std::optional<double> salePrice = saleText.isEmpty() ? std::nullopt : CountImport::quantity(saleText);
        if (salePrice && *salePrice < 0)
            salePrice.reset();

        std::optional<db::ItemView> item;
        // With several matches the item stays open and the line gets the candidates instead.
        if (found.size() == 1)
            item = found.front();
        // Units belong to an item, so without a single match the line stays at unit 1 and factor
        // 1; the sheet's own unit text is kept on the line.
        const InvUnit unit
            = item ? unitOf(item->mat, unitText, unitIdx) : InvUnit { 1, 1, std::nullopt, false };

        // Rows with equal keys become one line. The prefix keeps the kinds apart, so item id 12
        // never meets a new code "12". Item 42 in unit 2 at 3.5 gives "m:42|2|3.5", whether the
        // row found it by code or by name.
        QString key;
        if (item)
            key = QStringLiteral("m:") + QString::number(item->mat.mid);
        else if (found.size() > 1)
            key = QStringLiteral("a:") + (code.isEmpty() ? normName : code);
        else
            key = code.isEmpty() ? QStringLiteral("n:") + normName : QStringLiteral("c:") + code;
        key += u'|' + QString::number(unit.unitNo) + u'|' + invPriceKey(price);

        auto at = lineOf.constFind(key);
        if (at == lineOf.cend()) {
            // The first row of a key sets the texts and the sale price; later rows add only their
            // row number and quantity.
            InvLine line;
            line.code = code;
            line.name = name;
            line.item = item;
            if (found.size() > 1)
                line.candidates = found;
            line.unitNo = unit.unitNo;
            line.factor = unit.factor;
            line.uid = unit.uid;
            if (unit.uid)
                line.unitName = unitNames.value(*unit.uid);
            line.unitText = unitText;
            line.unitUnknown = unit.unknown;
            line.price = price;
            line.salePrice = salePrice;
            line.noQtyColumn = noQty;
            // The size is taken before the push, so it is the new line's index. Indexes stay right
            // while the list grows, which references into it might not.
            at = lineOf.insert(key, plan.lines.size());
            plan.lines.push_back(std::move(line));
        }
        InvLine& line = plan.lines[*at];
        line.rows.append(row.number);
        if (foundByName)
            ++plan.byName;
        // Rounding to four decimals after each addition keeps binary remainders out: 0.1 + 0.2
        // gives 0.3, not 0.30000000000000004.
        line.qty = std::round((line.qty + qty) * 10000.0) / 10000.0;
    }
    return plan;
}

} // namespace tavlo
