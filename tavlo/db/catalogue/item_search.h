#pragma once

#include "tavlo/db/item_view.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace tavlo::db {

// One entry's search key, in whichever form its keys are held.
struct ItemKeyView {
    QByteArrayView narrow;
    QStringView wide;
    bool isNarrow = false;

    QString toString() const;
};

// The lower-case search keys of a list (Arabic name, English name and code, one line each), one
// per entry and in its order, held end to end in one text: one allocation for the whole list, and a
// search is one pass over it. When every character is ASCII or of the Arabic letters' range
// (U+0600..U+067F), as a shop's names nearly always are, the text takes one byte a character
// (ASCII as itself, that range as 0x80..0xFF): half the memory, and a faster pass.
struct ItemKeys {
    // The keys one byte a character, when `isNarrow`; else `text` holds them.
    QByteArray narrow;
    QString text;
    bool isNarrow = false;
    // Where each entry's key starts, with one more start at the end (four bytes an entry: no
    // catalogue that fits in memory has keys of 4 G characters).
    std::vector<quint32> starts;

    size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
    ItemKeyView key(size_t i) const
    {
        // Each key is followed by one separator.
        const qsizetype from = starts[i];
        const qsizetype length = qsizetype(starts[i + 1]) - from - 1;
        if (isNarrow)
            return { QByteArrayView(narrow.constData() + from, length), {}, true };
        return { {}, QStringView(text).mid(from, length), false };
    }
};
using ItemSearchKeys = std::shared_ptr<const ItemKeys>;

// The one search rule of the item lists: group 0 keeps every item, -1 the items without group,
// another id that group's items; a search (trimmed, any case) keeps the items whose Arabic name,
// English name or code contains it. Pure functions of immutable input: they run on any thread.
struct ItemSearch {
    static ItemSearchKeys keysOf(const ItemViews& items);
    // The search as it is compared with the keys.
    static QString needleOf(const QString& search);
    static bool inGroup(const ItemView& item, qint64 group);
    // Positions into `items`, ascending, of the entries that pass `needle` (from needleOf) and
    // `group`; `keys` are those of `items` and may be null when the needle is empty (with a needle
    // and no matching keys nothing passes). With `among`, only those positions (ascending) are
    // looked at.
    static std::vector<int> rows(const ItemViews& items, const ItemKeys* keys, const QString& needle,
        qint64 group, const std::vector<int>* among = nullptr);
    // The same answer, the search split among `lanes` threads (rows() takes one per
    // kEntriesALane entries searched, up to four).
    static std::vector<int> rowsInLanes(const ItemViews& items, const ItemKeys* keys, const QString& needle,
        qint64 group, const std::vector<int>* among, int lanes);
    static constexpr size_t kEntriesALane = 250000;
};

} // namespace tavlo::db
