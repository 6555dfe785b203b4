// The plan of an items import: which rows add items, which update them, which cannot be used.
#include "tavlo/core/text_limits.h"
#include "tavlo/services/background_job.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tavlo {

namespace {

// As far as the shop's own number fields go.
constexpr double kItemsPlanLargest = 1e12;

// The fields in key order, as positions into the columns found for them.
struct ItemsPlanField {
    enum : int { code, name, nameEn, unit, group, sale, buy, opening, weight, count };
};
using ItemsPlanColumns = std::array<int, ItemsPlanField::count>;

// The trimmed cell of the field's column; empty without such a column or past the row's end.
QString itemsPlanCell(const QStringList& row, const ItemsPlanColumns& columns, int field)
{
    const int at = columns[field];
    if (at < 0 || at >= row.size())
        return {};
    return row.at(at).trimmed();
}

// Control characters would reach the pole display and the printers as commands, and a text
// starting with "=" is formula text that a spreadsheet runs when the catalogue is exported again.
bool itemsPlanRefusedText(const QString& text, bool formulaToo)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return formulaToo && text.startsWith(u'=');
}

// Digits with at most one point between digits, the shape nearly every price cell has, read at
// once: the value is the one CountImport::quantity gives (both round correctly), without its
// pattern matching, which is most of a plan's time.
std::optional<double> itemsPlanPlainNumber(const QString& cell)
{
    constexpr qsizetype kLongest = 32;
    const qsizetype size = cell.size();
    if (size == 0 || size > kLongest)
        return std::nullopt;
    char ascii[kLongest];
    qsizetype point = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = cell.at(i).unicode();
        if (u == u'.' && point < 0 && i > 0 && i + 1 < size)
            point = i;
        else if (u < u'0' || u > u'9')
            return std::nullopt;
        ascii[i] = char(u);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii, ascii + size, value);
    if (error != std::errc() || end != ascii + size)
        return std::nullopt;
    return value;
}

// A price or quantity cell: none when empty; false when it holds no number the shop can take.
bool itemsPlanNumber(const QString& cell, std::optional<double>& value)
{
    value.reset();
    if (cell.isEmpty())
        return true;
    std::optional<double> read = itemsPlanPlainNumber(cell);
    if (!read)
        read = CountImport::quantity(cell);
    if (!read || std::abs(*read) > kItemsPlanLargest)
        return false;
    value = read;
    return true;
}

} // namespace

ImportPlan CsvImport::plan(
    const QList<QStringList>& rows, const db::ItemViews& items, const QList<int>& numbers)
{
    ImportPlan plan;
    if (rows.isEmpty())
        return plan;
    const QMap<QString, int> columns = mapHeader(rows.first(), plan.unknownHeaders);
    plan.hasName = columns.contains(QStringLiteral("name"));
    if (!plan.hasName)
        return plan;
    const QStringList& keys = itemFieldKeys();
    ItemsPlanColumns at;
    for (int f = 0; f < ItemsPlanField::count; ++f)
        at[f] = columns.value(keys.at(f), -1);

    // Later items replace earlier ones.
    QHash<QString, size_t> byCode;
    QHash<QString, size_t> byName;
    byCode.reserve(qsizetype(items.size()));
    byName.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const db::Mat& mat = items[i].mat;
        if (!mat.code.isEmpty())
            byCode.insert(mat.code, i);
        const QString name = mat.aNa.trimmed();
        if (!name.isEmpty())
            byName.insert(name, i);
    }

    // The usable rows in file order; a row that a later one with its key replaces is no longer
    // alive, so the later one stands where it came.
    std::vector<ImportRow> usable;
    std::vector<bool> alive;
    QHash<QString, size_t> lastOfKey;
    usable.reserve(size_t(rows.size()));
    alive.reserve(size_t(rows.size()));
    lastOfKey.reserve(rows.size());
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& cells = rows.at(i);
        ImportRow row;
        row.row = i < numbers.size() ? numbers.at(i) : int(i + 1);
        const QString codeCell = itemsPlanCell(cells, at, ItemsPlanField::code);
        row.code = textTooLong(codeCell) ? codeCell : CountImport::cleanCode(codeCell);
        row.name = itemsPlanCell(cells, at, ItemsPlanField::name);
        row.nameEn = itemsPlanCell(cells, at, ItemsPlanField::nameEn);
        row.unit = itemsPlanCell(cells, at, ItemsPlanField::unit);
        row.group = itemsPlanCell(cells, at, ItemsPlanField::group);
        if (row.name.isEmpty() && row.code.isEmpty())
            continue;

        // A text beyond textFieldMax is refused like one with control characters.
        QStringList wrong;
        if (textTooLong(row.code) || itemsPlanRefusedText(row.code, false))
            wrong << keys.at(ItemsPlanField::code);
        for (const auto& [field, text] : { std::pair { ItemsPlanField::name, &row.name },
                 std::pair { ItemsPlanField::nameEn, &row.nameEn },
                 std::pair { ItemsPlanField::unit, &row.unit },
                 std::pair { ItemsPlanField::group, &row.group } }) {
            if (textTooLong(*text) || itemsPlanRefusedText(*text, true))
                wrong << keys.at(field);
        }
        for (const auto& [field, value] :
            { std::pair { ItemsPlanField::sale, &row.sale }, std::pair { ItemsPlanField::buy, &row.buy },
                std::pair { ItemsPlanField::opening, &row.opening } }) {
            const QString cell = itemsPlanCell(cells, at, field);
            if (textTooLong(cell) || !itemsPlanNumber(cell, *value))
                wrong << keys.at(field);
        }
        if (at[ItemsPlanField::weight] >= 0)
            row.byWeight = _flag(itemsPlanCell(cells, at, ItemsPlanField::weight));

        const QHash<QString, size_t>& lookup = row.code.isEmpty() ? byName : byCode;
        const auto found = lookup.constFind(row.code.isEmpty() ? row.name : row.code);
        if (found != lookup.constEnd())
            row.existing = items[*found];

        if (row.name.isEmpty() && !row.existing)
            wrong.prepend(keys.at(ItemsPlanField::name));
        row.problem = wrong.join(QStringLiteral(", "));
        if (!row.problem.isEmpty()) {
            plan.bad.push_back(std::move(row));
            continue;
        }
        const QString key
            = row.code.isEmpty() ? QStringLiteral("n:") + row.name : QStringLiteral("c:") + row.code;
        const auto earlier = lastOfKey.constFind(key);
        if (earlier != lastOfKey.constEnd())
            alive[*earlier] = false;
        lastOfKey.insert(key, usable.size());
        usable.push_back(std::move(row));
        alive.push_back(true);
    }
    // Sized first: a growing list would move its rows, each with its item, again and again.
    const auto updates = size_t(std::count_if(
        usable.begin(), usable.end(), [](const ImportRow& row) { return row.existing.has_value(); }));
    plan.updates.reserve(updates);
    plan.adds.reserve(usable.size() - updates);
    for (size_t i = 0; i < usable.size(); ++i) {
        if (!alive[i])
            continue;
        if (usable[i].existing)
            plan.updates.push_back(std::move(usable[i]));
        else
            plan.adds.push_back(std::move(usable[i]));
    }
    return plan;
}

QFuture<ImportPlan> CsvImport::planInBackground(QList<SheetRow> rows, db::ItemViews items)
{
    return runInBackground([rows = std::move(rows), items = std::move(items)] {
        QList<QStringList> cells;
        QList<int> numbers;
        cells.reserve(rows.size());
        numbers.reserve(rows.size());
        for (const SheetRow& row : rows) {
            cells.append(row.cells);
            numbers.append(row.number);
        }
        return plan(cells, items, numbers);
    });
}

} // namespace tavlo
