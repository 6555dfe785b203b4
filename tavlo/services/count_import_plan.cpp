/*
 * Turns the rows of a count file into a plan: lines with the accepted quantities per item, and
 * issues for the counted rows that cannot be used. CountImport::plan goes through the rows once,
 * taking the first cell as code and the second as quantity, and finds items through a CodeIndex
 * built for that call. Afterwards CountImportLine::result combines a line's quantities with an
 * existing one, and countProblemText gives the wording of an issue.
 */
#include "tavlo/services/count_import.h"

#include "tavlo/core/text_limits.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/services/code_index.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace tavlo {

namespace {

// One digit, maybe a point and digits, then E, an optional plus and digits: 1.23457E+12.
bool countPlanLooksShortened(const QString& code)
{
    // Used only once the lookup has found nothing, so an item whose real code is 1E5 is still
    // matched. A negative exponent is not taken for a shortened code.
    static const QRegularExpression shortened(QStringLiteral("^[0-9](\\.[0-9]+)?[eE]\\+?[0-9]+$"));
    return shortened.match(code).hasMatch();
}

constexpr qint64 countPlanServiceKind = 11;

} // namespace

double CountImportLine::result(std::optional<double> existing, CountMerge merge) const
{
    double total = 0.0;
    // With 5 existing and the values 2 and 3, last gives 3 and sum gives 10. Without values, both
    // give the existing quantity.
    if (merge == CountMerge::last) {
        total = values.isEmpty() ? existing.value_or(0.0) : values.last();
    } else {
        total = existing.value_or(0.0);
        for (double value : values)
            total += value;
    }
    // Removes the binary residue of adding decimals: 0.1 + 0.2 comes out as 0.3.
    return std::round(total * 10000.0) / 10000.0;
}

int CountImportPlan::repeated() const
{
    int count = 0;
    for (const CountImportLine& line : lines)
        count += line.values.size() > 1 ? 1 : 0;
    return count;
}

QString countProblemText(const L& l, CountProblem problem)
{
    switch (problem) {
    case CountProblem::noBarcode:
        return CountTexts::noBarcode.of(l);
    case CountProblem::notFound:
        return CountTexts::notFound.of(l);
    case CountProblem::ambiguous:
        return CountTexts::ambiguous.of(l);
    case CountProblem::service:
        return CountTexts::service.of(l);
    case CountProblem::shortened:
        return UiTexts::countProblemShortened.of(l);
    case CountProblem::noQuantity:
        return CountTexts::noQuantity.of(l);
    case CountProblem::badQuantity:
        return CountTexts::badQuantity.of(l);
    case CountProblem::negativeQuantity:
        return CountTexts::negativeQuantity.of(l);
    case CountProblem::tooLong:
        return CountTexts::tooLong.of(l, { QString::number(textFieldMax) });
    }
    return {};
}

CountImportPlan CountImport::plan(const QList<SheetRow>& rows, const db::ItemViews& items)
{
    const CodeIndex index(items);
    CountImportPlan plan;
    // Item id to index in plan.lines. An index stays valid when the vector grows and moves its
    // elements, where a pointer would not.
    QHash<qint64, size_t> lineOf;
    // True until the first row that is not empty; only that row can be taken for the title.
    bool titleChance = true;
    for (const SheetRow& row : rows) {
        const QString first = row.cells.isEmpty() ? QString() : row.cells.at(0).trimmed();
        const QString quantityText = row.cells.size() < 2 ? QString() : row.cells.at(1).trimmed();
        // Looked up or shown, a cell of megabytes would hold the plan and the dialog up.
        if (textTooLong(first) || textTooLong(quantityText)) {
            titleChance = false;
            ++plan.counted;
            plan.issues.push_back(
                { row.number, textGlimpse(first), textGlimpse(quantityText), CountProblem::tooLong });
            continue;
        }
        const QString code = cleanCode(first);
        // Empty rows leave before the title test, so blank rows above a title do not use up its
        // chance.
        if (code.isEmpty() && quantityText.isEmpty())
            continue;
        const std::vector<db::ItemView> matches
            = code.isEmpty() ? std::vector<db::ItemView>() : index.find(code);
        // Read even when no item matched, because the title test needs it.
        const std::optional<double> quantity = CountImport::quantity(quantityText);
        if (titleChance) {
            titleChance = false;
            // A first row "Code, Qty" has neither a number nor a known item and is dropped without
            // being counted. A first row "Code, 5" has a number, so it is counted and reported as
            // not found.
            if (!quantity && matches.empty())
                continue;
        }
        ++plan.counted;
        auto skip = [&](CountProblem problem) {
            plan.issues.push_back({ row.number, code, quantityText, problem });
        };
        // The first reason that applies is the one reported, so the order matters: problems with
        // the code or the item come before those with the quantity. An unknown code with a bad
        // quantity is reported as not found. A quantity of zero is accepted.
        if (code.isEmpty())
            skip(CountProblem::noBarcode);
        else if (matches.empty())
            skip(countPlanLooksShortened(code) ? CountProblem::shortened : CountProblem::notFound);
        else if (matches.size() > 1)
            skip(CountProblem::ambiguous);
        else if (matches.front().mat.isMat == countPlanServiceKind)
            skip(CountProblem::service);
        else if (quantityText.isEmpty())
            skip(CountProblem::noQuantity);
        else if (!quantity)
            skip(CountProblem::badQuantity);
        else if (*quantity < 0)
            skip(CountProblem::negativeQuantity);
        else {
            const db::ItemView& item = matches.front();
            // Keyed by the item and not by the code text, so rows that spell one item's code
            // differently, such as 0123 and 123.0, end up in the same line.
            const auto found = lineOf.constFind(item.mat.mid);
            if (found == lineOf.cend()) {
                // Inserted before the push_back, while the size is still the index of the new
                // line.
                lineOf.insert(item.mat.mid, plan.lines.size());
                plan.lines.push_back({ item, { *quantity } });
            } else {
                plan.lines[*found].values.append(*quantity);
            }
        }
    }
    return plan;
}

} // namespace tavlo
