// The plan of an items import: which rows add items, which update them, which cannot be used.
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"

#include <QHash>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace tavlo {

namespace {

// As far as the shop's own number fields go.
constexpr double kItemsPlanLargest = 1e12;

// The trimmed cell of the key's column; empty without such a column or past the row's end.
QString itemsPlanCell(const QStringList& row, const QMap<QString, int>& columns, const QString& key)
{
    const auto at = columns.constFind(key);
    if (at == columns.constEnd() || *at >= row.size())
        return {};
    return row.at(*at).trimmed();
}

// Control characters would reach the pole display and the printers as commands, and a text
// starting with "=" is formula text that a spreadsheet runs when the catalogue is exported again.
bool itemsPlanRefusedText(const QString& text, bool formulaToo)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return formulaToo && text.startsWith(u'=');
}

// A price or quantity cell: none when empty; false when it holds no number the shop can take.
bool itemsPlanNumber(const QString& cell, std::optional<double>& value)
{
    value.reset();
    if (cell.isEmpty())
        return true;
    const std::optional<double> read = CountImport::quantity(cell);
    if (!read || std::abs(*read) > kItemsPlanLargest)
        return false;
    value = read;
    return true;
}

} // namespace

ImportPlan CsvImport::plan(const QList<QStringList>& rows, const db::ItemViews& items, const QList<int>& numbers)
{
    ImportPlan plan;
    if (rows.isEmpty())
        return plan;
    const QMap<QString, int> columns = mapHeader(rows.first(), plan.unknownHeaders);
    plan.hasName = columns.contains(QStringLiteral("name"));
    if (!plan.hasName)
        return plan;
    const bool hasWeight = columns.contains(QStringLiteral("weight"));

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

    static const QString kCode = QStringLiteral("code");
    static const QString kName = QStringLiteral("name");
    static const QString kNameEn = QStringLiteral("nameEn");
    static const QString kUnit = QStringLiteral("unit");
    static const QString kGroup = QStringLiteral("group");
    static const QString kSale = QStringLiteral("sale");
    static const QString kBuy = QStringLiteral("buy");
    static const QString kOpening = QStringLiteral("opening");
    static const QString kWeight = QStringLiteral("weight");

    // The usable rows in file order; a row that a later one with its key replaces is no longer
    // alive, so the later one stands where it came.
    std::vector<ImportRow> usable;
    std::vector<bool> alive;
    QHash<QString, size_t> lastOfKey;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& cells = rows.at(i);
        ImportRow row;
        row.row = i < numbers.size() ? numbers.at(i) : int(i + 1);
        row.code = CountImport::cleanCode(itemsPlanCell(cells, columns, kCode));
        row.name = itemsPlanCell(cells, columns, kName);
        row.nameEn = itemsPlanCell(cells, columns, kNameEn);
        row.unit = itemsPlanCell(cells, columns, kUnit);
        row.group = itemsPlanCell(cells, columns, kGroup);
        if (row.name.isEmpty() && row.code.isEmpty())
            continue;

        QStringList wrong;
        if (itemsPlanRefusedText(row.code, false))
            wrong << kCode;
        for (const auto& [key, text] : { std::pair { &kName, &row.name }, std::pair { &kNameEn, &row.nameEn },
                 std::pair { &kUnit, &row.unit }, std::pair { &kGroup, &row.group } }) {
            if (itemsPlanRefusedText(*text, true))
                wrong << *key;
        }
        for (const auto& [key, value] : { std::pair { &kSale, &row.sale }, std::pair { &kBuy, &row.buy },
                 std::pair { &kOpening, &row.opening } }) {
            if (!itemsPlanNumber(itemsPlanCell(cells, columns, *key), *value))
                wrong << *key;
        }
        if (hasWeight)
            row.byWeight = _flag(itemsPlanCell(cells, columns, kWeight));

        const auto found = row.code.isEmpty() ? byName.constFind(row.name) : byCode.constFind(row.code);
        if (found != (row.code.isEmpty() ? byName.constEnd() : byCode.constEnd()))
            row.existing = items[*found];

        if (row.name.isEmpty() && !row.existing)
            wrong.prepend(kName);
        row.problem = wrong.join(QStringLiteral(", "));
        if (!row.problem.isEmpty()) {
            plan.bad.push_back(std::move(row));
            continue;
        }
        const QString key = row.code.isEmpty() ? QStringLiteral("n:") + row.name : QStringLiteral("c:") + row.code;
        const auto earlier = lastOfKey.constFind(key);
        if (earlier != lastOfKey.constEnd())
            alive[*earlier] = false;
        lastOfKey.insert(key, usable.size());
        usable.push_back(std::move(row));
        alive.push_back(true);
    }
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
    // With a promise of its own the worker hands on an error as it is.
    return QtConcurrent::run(
        [rows = std::move(rows), items = std::move(items)](QPromise<ImportPlan>& promise) {
            try {
                QList<QStringList> cells;
                QList<int> numbers;
                cells.reserve(rows.size());
                numbers.reserve(rows.size());
                for (const SheetRow& row : rows) {
                    cells.append(row.cells);
                    numbers.append(row.number);
                }
                promise.addResult(plan(cells, items, numbers));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        });
}

} // namespace tavlo
