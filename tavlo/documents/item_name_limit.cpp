/*
 * Shortens an over-long item name, sometimes to slightly below the limit.
 */
#include "tavlo/documents/item_name_limit.h"

namespace tavlo {

QString itemNameCut(const QString& name)
{
    if (name.size() <= itemNameMax)
        return name;
    qsizetype end = itemNameMax;
    // Here the cut falls at 79, not 80.
    if (name.at(end - 1).isHighSurrogate())
        --end;
    QString cut = name.left(end);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut;
}

} // namespace tavlo
