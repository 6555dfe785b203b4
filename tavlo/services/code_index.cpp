/*
 * Looks items up by a cleaned code through two hash maps whose values are positions in one stored
 * item list. The constructor fills both maps with the same positions, so each exact entry also has
 * its loose counterpart, and find weighs one against the other. An item whose code cleans to
 * nothing is left out of both.
 */
#include "tavlo/services/code_index.h"

#include "tavlo/services/count_import.h"

namespace tavlo {

namespace {

// A digit 1 to 9 followed only by digits.
bool codeIndexIsPlainNumber(const QString& code)
{
    if (code.isEmpty() || code.at(0) < u'1' || code.at(0) > u'9')
        return false;
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

CodeIndex::CodeIndex(const db::ItemViews& items)
{
    _items.reserve(items.size());
    for (const db::ItemView& item : items) {
        const QString code = CountImport::cleanCode(item.mat.code);
        if (code.isEmpty())
            continue;
        // Taken before the push_back, so it is the index the item is about to get.
        const int position = int(_items.size());
        _items.push_back(item);
        _exact[code].append(position);
        _loose[CountImport::looseCode(code)].append(position);
    }
}

std::vector<db::ItemView> CodeIndex::find(const QString& code) const
{
    const auto exact = _exact.constFind(code);
    const auto loose = _loose.constFind(CountImport::looseCode(code));
    const QList<int> looseList = loose == _loose.cend() ? QList<int>() : *loose;
    if (exact != _exact.cend() && exact->size() == 1) {
        // With items 123 and 0123, both under the loose key 123, looking up 123 gives both.
        // Looking up 0123 gives only its own item, as the leading zero makes it no plain number.
        if (codeIndexIsPlainNumber(code) && looseList.size() >= 2)
            return _of(looseList);
        return _of(*exact);
    }
    // Several items sharing the exact code end here too: equal codes have equal loose keys, so the
    // loose list holds them all.
    return _of(looseList);
}

std::vector<db::ItemView> CodeIndex::_of(const QList<int>& positions) const
{
    std::vector<db::ItemView> found;
    found.reserve(size_t(positions.size()));
    for (int position : positions)
        found.push_back(_items[size_t(position)]);
    return found;
}

} // namespace tavlo
