/*
 * Derives the counts and line subsets of an invoice plan from its lines at the moment of the call,
 * and words the reason a row was skipped. Nothing is cached, so results follow later changes to
 * the lines. The returned vectors hold copies; editing them leaves the plan as it was.
 */
#include "tavlo/services/invoice_import_plan.h"

#include "tavlo/core/text_limits.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/invoice_import_texts.h"

#include <QSet>

namespace tavlo {

QString InvLine::newKey() const
{
    // The prefix keeps a code and a name with the same text apart: code "123" gives "c:123", name
    // "123" gives "n:123".
    return code.isEmpty() ? QStringLiteral("n:") + name : QStringLiteral("c:") + code;
}

int InvPlan::merged() const
{
    int n = 0;
    for (const InvLine& line : lines)
        n += line.rows.size() > 1 ? 1 : 0;
    return n;
}

int InvPlan::unitUnknown() const
{
    int n = 0;
    for (const InvLine& line : lines)
        n += line.unitUnknown ? 1 : 0;
    return n;
}

int InvPlan::priceMissing() const
{
    int n = 0;
    for (const InvLine& line : lines)
        n += line.price ? 0 : 1;
    return n;
}

bool InvPlan::qtyMissing() const
{
    // Only the first line is asked, so the flag has to be the same on all lines of a plan; an
    // empty plan gives false.
    return !lines.empty() && lines.front().noQtyColumn;
}

std::vector<InvLine> InvPlan::newLines() const
{
    std::vector<InvLine> out;
    for (const InvLine& line : lines) {
        if (line.isNew())
            out.push_back(line);
    }
    return out;
}

int InvPlan::newItems() const
{
    // One new code at two prices makes two lines but a single key, so it counts as one item.
    QSet<QString> keys;
    for (const InvLine& line : lines) {
        if (line.isNew())
            keys.insert(line.newKey());
    }
    return int(keys.size());
}

std::vector<InvLine> InvPlan::ambiguousLines() const
{
    std::vector<InvLine> out;
    for (const InvLine& line : lines) {
        if (line.ambiguous())
            out.push_back(line);
    }
    return out;
}

QString invProblemText(const L& l, InvProblem problem)
{
    namespace ImpT = InvoiceImportTexts;
    switch (problem) {
    case InvProblem::noItem:
        return ImpT::noItem.of(l);
    case InvProblem::shortened:
        return UiTexts::countProblemShortened.of(l);
    case InvProblem::notFoundNoName:
        return ImpT::notFoundNoName.of(l);
    case InvProblem::badQty:
        return ImpT::badQty.of(l);
    case InvProblem::zeroQty:
        return ImpT::zeroQty.of(l);
    case InvProblem::negativeQty:
        return ImpT::negativeQty.of(l);
    case InvProblem::badPrice:
        return ImpT::badPrice.of(l);
    case InvProblem::negativePrice:
        return ImpT::negativePrice.of(l);
    case InvProblem::tooLong:
        return ImpT::tooLong.of(l, { QString::number(textFieldMax) });
    }
    return {};
}

} // namespace tavlo
