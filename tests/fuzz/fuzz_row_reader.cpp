// The row readers over rows of arbitrary stored values: every table's cells, and the plain
// conversions of each value. A value that does not fit fails with RowReadError, nothing else.
#include "tavlo/db/schema/tables.h"

#include <cstdint>
#include <cstring>
#include <limits>

using namespace tavlo::db;

namespace {

// Takes bytes from the front of the input; zeros once it is used up.
struct FuzzRowBytes {
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    template <typename T> T take()
    {
        T v {};
        const std::size_t n = std::min(size, sizeof v);
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
};

SqlValue fuzzValue(FuzzRowBytes& in)
{
    switch (in.byte() % 6) {
    case 0:
        return SqlValue();
    case 1:
        return SqlValue(in.take<qint64>());
    case 2:
        return SqlValue(in.take<double>());
    case 3: {
        // Reals near the edges of the 64-bit range.
        constexpr double inf = std::numeric_limits<double>::infinity();
        static const double edges[] = { 9223372036854775807.0, 9223372036854775808.0, -9223372036854775808.0,
            -9223372036854777856.0, 1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN() };
        return SqlValue(edges[in.byte() % (sizeof edges / sizeof edges[0])]);
    }
    default: {
        const std::size_t n = std::min<std::size_t>(in.byte() % 24, in.size);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(in.data), qsizetype(n));
        in.data += n;
        in.size -= n;
        return SqlValue(text);
    }
    }
}

void fuzzConversions(const SqlValue& v)
{
    try {
        v.toInt();
    } catch (const RowReadError&) {
    }
    v.toReal();
    v.toText();
    v.debugText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzRowBytes in { data, size };
    const auto& tables = AppDatabaseSchema::tables();
    const TableDescription& table = *tables[in.byte() % tables.size()];
    const bool prefixed = in.byte() % 2;
    std::vector<QString> names;
    std::vector<SqlValue> values;
    for (const ColumnInfo& c : table.columns()) {
        // Now and then a column is missing.
        if (in.byte() % 16 == 0)
            continue;
        names.push_back(prefixed ? QStringLiteral("t.") + c.name() : c.name());
        values.push_back(fuzzValue(in));
        fuzzConversions(values.back());
    }
    const SqlRow row(std::make_shared<const std::vector<QString>>(std::move(names)), std::move(values));
    try {
        const std::vector<SqlValue> cells = table.readCells(row, prefixed ? QStringLiteral("t") : QString());
        for (const SqlValue& cell : cells)
            fuzzConversions(cell);
    } catch (const RowReadError&) {
    }
    // Typed readers of two tables with INTEGER, REAL, TEXT and date-time columns.
    try {
        MatBalancesTable::instance().read(row, prefixed ? QStringLiteral("t") : QString());
    } catch (const RowReadError&) {
    }
    try {
        MatTransfersTable::instance().read(row, prefixed ? QStringLiteral("t") : QString());
    } catch (const RowReadError&) {
    }
    return 0;
}
