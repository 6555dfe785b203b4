/*
 * Tells from the values alone which columns of a sheet hold code, name, quantity and price. One
 * pass gathers figures for each column over the first rows; the choices then follow in a fixed
 * order, code, name, and last quantity and price, because each step leaves out the columns already
 * taken. A field for which nothing fits is left out of the result.
 */
#include "tavlo/services/invoice_import.h"

#include "tavlo/services/code_index.h"
#include "tavlo/services/count_import.h"

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr int invGuessRows = 60;

// What the values of one column look like over the rows looked at.
struct InvGuessColumn {
    int cells = 0; // non-empty
    int numbers = 0;
    int codeHits = 0;
    int letterHits = 0;
    int longDigits = 0; // cells whose clean code is 6 or more digits
    // Kept by row so that `invGuessIsValue` can compare three columns on the same row;
    // `numberList` closes the gaps for the order and median tests.
    std::vector<std::optional<double>> values; // per row; none when not a number
    std::vector<double> numberList; // the numbers in row order

    // At least 80 % numbers, in whole-number arithmetic: 8 of 10 passes, 7 of 9 does not (70 <
    // 72). An empty column is never numeric.
    bool numeric() const { return cells > 0 && numbers * 10 >= cells * 8; }
};

bool invGuessHasLetter(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0x0600 && u <= 0x06FF))
            return true;
    }
    return false;
}

bool invGuessLongDigits(const QString& code)
{
    if (code.size() < 6)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// 1, 2, 3 ...: at least two numbers, each exactly one more than the one before.
bool invGuessRunningCounter(const InvGuessColumn& column)
{
    const std::vector<double>& n = column.numberList;
    if (n.size() < 2)
        return false;
    // The start does not matter, so 5, 6, 7 counts too, and cells that are no number are skipped
    // over.
    for (size_t i = 1; i < n.size(); ++i) {
        if (n[i] != n[i - 1] + 1)
            return false;
    }
    return true;
}

bool invGuessAllWhole(const InvGuessColumn& column)
{
    // True for an empty list as well; `guess` asks only about numeric columns, which hold at least
    // one number.
    return std::all_of(column.numberList.begin(), column.numberList.end(),
        [](double x) { return std::isfinite(x) && x == std::floor(x); });
}

double invGuessMedian(const InvGuessColumn& column)
{
    // Sorts a copy, as the running counter test needs the row order. For an even count the upper
    // middle is taken: 1, 2, 5, 9 gives 5.
    std::vector<double> sorted = column.numberList;
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

// Whether d is e x f in at least 80 % of the rows where all three are numbers.
bool invGuessIsValue(const InvGuessColumn& d, const InvGuessColumn& e, const InvGuessColumn& f)
{
    int rows = 0;
    int hits = 0;
    for (size_t r = 0; r < d.values.size(); ++r) {
        if (!d.values[r] || !e.values[r] || !f.values[r])
            continue;
        ++rows;
        const double x = *d.values[r];
        // The slack allows for rounded totals: 3 x 3.333 = 9.999 against 10.00 is off by 0.001,
        // within 0.001 + 0.011.
        if (std::fabs(*e.values[r] * *f.values[r] - x) <= std::fabs(x) * 0.0001 + 0.011)
            ++hits;
    }
    return rows > 0 && hits * 10 >= rows * 8;
}

} // namespace

InvColumns InvoiceImport::guess(const QList<SheetRow>& rows, const db::ItemViews& items)
{
    const int count = std::min<int>(invGuessRows, int(rows.size()));
    int width = 0;
    for (int r = 0; r < count; ++r)
        width = std::max(width, int(rows.at(r).cells.size()));

    const CodeIndex codes(items);
    std::vector<InvGuessColumn> cols(static_cast<size_t>(width));
    // Every column gets one slot per row, even where rows are shorter, so the same row index is
    // valid in all of them.
    for (InvGuessColumn& column : cols)
        column.values.assign(size_t(count), std::nullopt);
    for (int r = 0; r < count; ++r) {
        const QStringList& cells = rows.at(r).cells;
        for (int c = 0; c < cells.size(); ++c) {
            const QString cell = cells.at(c).trimmed();
            if (cell.isEmpty())
                continue;
            InvGuessColumn& column = cols[size_t(c)];
            ++column.cells;
            if (const std::optional<double> x = CountImport::quantity(cell)) {
                ++column.numbers;
                column.values[size_t(r)] = *x;
                column.numberList.push_back(*x);
            }
            // One cell can count several times: a numeric barcode is a number, may be a known code
            // and may be long digits.
            const QString code = CountImport::cleanCode(cell);
            if (!code.isEmpty() && !codes.find(code).empty())
                ++column.codeHits;
            if (invGuessLongDigits(code))
                ++column.longDigits;
            if (invGuessHasLetter(cell))
                ++column.letterHits;
        }
    }

    int codeCol = -1;
    for (int c = 0; c < width; ++c) {
        // The strict comparison gives a tie to the leftmost column.
        if (cols[size_t(c)].codeHits > 0
            && (codeCol < 0 || cols[size_t(c)].codeHits > cols[size_t(codeCol)].codeHits))
            codeCol = c;
    }
    if (codeCol < 0) {
        for (int c = 0; c < width; ++c) {
            const InvGuessColumn& column = cols[size_t(c)];
            // With no known code in the sheet, the first numeric column where at least half of the
            // cells are long digit runs is taken.
            if (column.numeric() && column.longDigits * 2 >= column.cells) {
                codeCol = c;
                break;
            }
        }
    }
    int nameCol = -1;
    for (int c = 0; c < width; ++c) {
        if (c == codeCol || cols[size_t(c)].letterHits == 0)
            continue;
        if (nameCol < 0 || cols[size_t(c)].letterHits > cols[size_t(nameCol)].letterHits)
            nameCol = c;
    }
    // Last resort: the nearest numeric column left of the name, passing over one that merely
    // numbers the rows.
    if (codeCol < 0 && nameCol >= 0) {
        for (int c = nameCol - 1; c >= 0; --c) {
            if (cols[size_t(c)].numeric() && !invGuessRunningCounter(cols[size_t(c)])) {
                codeCol = c;
                break;
            }
        }
    }

    std::vector<int> candidates;
    for (int c = 0; c < width; ++c) {
        if (c != codeCol && c != nameCol && cols[size_t(c)].numeric())
            candidates.push_back(c);
    }
    if (candidates.size() >= 3) {
        int drop = -1;
        for (size_t d = 0; d < candidates.size(); ++d) {
            bool value = false;
            for (size_t e = 0; e < candidates.size() && !value; ++e) {
                for (size_t f = e + 1; f < candidates.size() && !value; ++f) {
                    if (e == d || f == d)
                        continue;
                    value = invGuessIsValue(cols[size_t(candidates[d])], cols[size_t(candidates[e])],
                        cols[size_t(candidates[f])]);
                }
            }
            // The last match wins. If each quantity is 1, price and total are each the product of
            // the other two, and the one further right is dropped as the total.
            if (value)
                drop = int(d);
        }
        if (drop >= 0)
            candidates.erase(candidates.begin() + drop);
    }

    InvColumns columns;
    if (codeCol >= 0)
        columns[InvField::code] = codeCol;
    if (nameCol >= 0)
        columns[InvField::name] = nameCol;
    // A single number column is the price; without a quantity column, `plan` counts each row as 1.
    if (candidates.size() == 1) {
        columns[InvField::price] = candidates.front();
    } else if (candidates.size() >= 2) {
        const int a = candidates[0];
        const int b = candidates[1];
        const bool aWhole = invGuessAllWhole(cols[size_t(a)]);
        const bool bWhole = invGuessAllWhole(cols[size_t(b)]);
        // Of the two leftmost candidates, b is the quantity unless a is the only whole one, or
        // both are whole and a's median is not larger. Medians 3 and 1500 make a the quantity.
        int qty = b;
        if (aWhole && bWhole)
            qty = invGuessMedian(cols[size_t(a)]) <= invGuessMedian(cols[size_t(b)]) ? a : b;
        else if (aWhole)
            qty = a;
        columns[InvField::qty] = qty;
        columns[InvField::price] = qty == a ? b : a;
    }
    return columns;
}

} // namespace tavlo
