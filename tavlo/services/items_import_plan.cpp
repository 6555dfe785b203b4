// The plan of an items import: which rows add items, which update them, which cannot be used.
#include "tavlo/core/text_limits.h"
#include "tavlo/services/background_job.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"

#include <QHash>
#include <QSet>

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

// A text cell with its line breaks folded: a spreadsheet cell may wrap a long name onto lines of
// its own ("Alt+Enter"), which the shop means as one name; each break with the blanks around it
// becomes one space.
QString itemsPlanTextCell(const QStringList& row, const ItemsPlanColumns& columns, int field)
{
    QString text = itemsPlanCell(row, columns, field);
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r') {
            folded += c;
            ++i;
            continue;
        }
        while (!folded.isEmpty() && folded.back().isSpace())
            folded.chop(1);
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        folded += u' ';
    }
    return folded;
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

// Where a usable row stands: in the adds or the updates, at which place.
struct ItemsPlanPlace {
    bool update = false;
    size_t at = 0;
};

} // namespace

struct ItemsImportPlanner::State {
    explicit State(const db::ItemViews& list)
        : items(list)
    {
    }

    // The columns of the header `cells`, and the catalogue's items by code.
    void header(const QStringList& cells);
    // The catalogue's items by trimmed name, made for the first row without code.
    const QHash<QString, size_t>& itemsByName();
    void row(const SheetRow& sheetRow);
    // A unit or group named on many rows is held once.
    QString held(const QString& text);

    const db::ItemViews& items;
    const QStringList& keys = CsvImport::itemFieldKeys();
    bool headerTaken = false;
    ItemsPlanColumns at {};
    ImportPlan plan;
    // Later items replace earlier ones.
    QHash<QString, size_t> byCode;
    std::optional<QHash<QString, size_t>> byName;
    // A row that a later one with its key replaces is no longer alive, so the later one stands
    // where it came; the rows that are not alive are dropped at the end.
    std::vector<bool> addAlive;
    std::vector<bool> updateAlive;
    QHash<QString, ItemsPlanPlace> lastOfCode;
    QHash<QString, ItemsPlanPlace> lastOfName;
    QSet<QString> names;
};

void ItemsImportPlanner::State::header(const QStringList& cells)
{
    const QMap<QString, int> columns = CsvImport::mapHeader(cells, plan.unknownHeaders);
    plan.hasName = columns.contains(QStringLiteral("name"));
    if (!plan.hasName)
        return;
    for (int f = 0; f < ItemsPlanField::count; ++f)
        at[f] = columns.value(keys.at(f), -1);
    byCode.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].mat.code.isEmpty())
            byCode.insert(items[i].mat.code, i);
    }
}

const QHash<QString, size_t>& ItemsImportPlanner::State::itemsByName()
{
    if (!byName) {
        byName.emplace();
        byName->reserve(qsizetype(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            const QString name = items[i].mat.aNa.trimmed();
            if (!name.isEmpty())
                byName->insert(name, i);
        }
    }
    return *byName;
}

QString ItemsImportPlanner::State::held(const QString& text)
{
    if (text.isEmpty())
        return text;
    const auto known = names.constFind(text);
    return known != names.constEnd() ? *known : *names.insert(text);
}

void ItemsImportPlanner::State::row(const SheetRow& sheetRow)
{
    const QStringList& cells = sheetRow.cells;
    ImportRow row;
    row.row = sheetRow.number;
    const QString codeCell = itemsPlanCell(cells, at, ItemsPlanField::code);
    row.code = textTooLong(codeCell) ? codeCell : CountImport::cleanCode(codeCell);
    row.name = itemsPlanTextCell(cells, at, ItemsPlanField::name);
    row.nameEn = itemsPlanTextCell(cells, at, ItemsPlanField::nameEn);
    row.unit = held(itemsPlanTextCell(cells, at, ItemsPlanField::unit));
    row.group = held(itemsPlanTextCell(cells, at, ItemsPlanField::group));
    if (row.name.isEmpty() && row.code.isEmpty())
        return;

    // A text beyond textFieldMax is refused like one with control characters.
    QStringList wrong;
    if (textTooLong(row.code) || itemsPlanRefusedText(row.code, false))
        wrong << keys.at(ItemsPlanField::code);
    for (const auto& [field, text] : { std::pair { ItemsPlanField::name, &row.name },
             std::pair { ItemsPlanField::nameEn, &row.nameEn }, std::pair { ItemsPlanField::unit, &row.unit },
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
        row.byWeight = CsvImport::flag(itemsPlanCell(cells, at, ItemsPlanField::weight));

    const QString& key = row.code.isEmpty() ? row.name : row.code;
    const QHash<QString, size_t>& lookup = row.code.isEmpty() ? itemsByName() : byCode;
    const auto found = lookup.constFind(key);
    if (found != lookup.constEnd())
        row.existing = db::ItemsImportItem::of(items[*found]);

    if (row.name.isEmpty() && !row.existing)
        wrong.prepend(keys.at(ItemsPlanField::name));
    row.problem = wrong.join(QStringLiteral(", "));
    if (!row.problem.isEmpty()) {
        plan.bad.push_back(std::move(row));
        return;
    }
    const ItemsPlanPlace place { row.existing.has_value(),
        row.existing ? plan.updates.size() : plan.adds.size() };
    QHash<QString, ItemsPlanPlace>& last = row.code.isEmpty() ? lastOfName : lastOfCode;
    const auto earlier = last.find(key);
    if (earlier != last.end()) {
        (earlier->update ? updateAlive : addAlive)[earlier->at] = false;
        *earlier = place;
    } else {
        last.insert(key, place);
    }
    (place.update ? updateAlive : addAlive).push_back(true);
    (place.update ? plan.updates : plan.adds).push_back(std::move(row));
}

ItemsImportPlanner::ItemsImportPlanner(const db::ItemViews& items)
    : _d(std::make_unique<State>(items))
{
}

ItemsImportPlanner::~ItemsImportPlanner() = default;

void ItemsImportPlanner::expect(qsizetype rows)
{
    const auto data = size_t(std::max<qsizetype>(rows - 1, 0));
    ImportPlan& plan = _d->plan;
    plan.adds.reserve(plan.adds.size() + data);
    plan.updates.reserve(plan.updates.size() + data);
    _d->addAlive.reserve(_d->addAlive.size() + data);
    _d->updateAlive.reserve(_d->updateAlive.size() + data);
    _d->lastOfCode.reserve(_d->lastOfCode.size() + qsizetype(data));
}

void ItemsImportPlanner::take(const SheetRow& row)
{
    if (!_d->headerTaken) {
        _d->headerTaken = true;
        _d->header(row.cells);
    } else if (_d->plan.hasName) {
        _d->row(row);
    }
}

ImportPlan ItemsImportPlanner::finish()
{
    const auto dropReplaced = [](std::vector<ImportRow>& list, const std::vector<bool>& alive) {
        size_t kept = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            if (alive[k] && kept++ != k)
                list[kept - 1] = std::move(list[k]);
        }
        list.erase(list.begin() + std::ptrdiff_t(kept), list.end());
    };
    ImportPlan plan = std::move(_d->plan);
    dropReplaced(plan.adds, _d->addAlive);
    dropReplaced(plan.updates, _d->updateAlive);
    _d.reset();
    return plan;
}

ImportPlan CsvImport::plan(
    const QList<QStringList>& rows, const db::ItemViews& items, const QList<int>& numbers)
{
    ItemsImportPlanner planner(items);
    planner.expect(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        planner.take({ i < numbers.size() ? numbers.at(i) : int(i + 1), rows.at(i) });
    return planner.finish();
}

ImportPlan CsvImport::plan(QList<SheetRow> rows, const db::ItemViews& items)
{
    ItemsImportPlanner planner(items);
    planner.expect(rows.size());
    for (SheetRow& row : rows) {
        planner.take(row);
        row.cells = {};
    }
    return planner.finish();
}

QFuture<ImportPlan> CsvImport::planInBackground(QList<SheetRow> rows, db::ItemViews items)
{
    return runInBackground([rows = std::move(rows), items = std::move(items)]() mutable {
        return plan(std::move(rows), items);
    });
}

} // namespace tavlo
