#include "tavlo/db/catalogue/item_search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace tavlo::db {

namespace {

// Arabic letters have no case; a shop's names are Arabic and ASCII nearly always.
bool caselessArabic(char16_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Lowers `text` in place, as QString::toLower would, when it holds only ASCII and caseless Arabic
// (far quicker than the general tables); false, and `text` untouched, otherwise.
bool lowerArabicAndAscii(QString& text)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] >= 0x80 && !caselessArabic(in[i]))
            return false;
    }
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (out[i] >= u'A' && out[i] <= u'Z')
            out[i] = char16_t(out[i] + (u'a' - u'A'));
    }
    return true;
}

// A key's start as it is held; keys past 4 G characters are refused.
quint32 keyStartAt(qsizetype at)
{
    if (at < 0 || at > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::length_error("the search keys of the items are too long");
    return quint32(at);
}

// The one-byte form of a key character: ASCII as itself, U+0600..U+067F as 0x80..0xFF; -1 for
// any other.
int narrowKeyByte(char16_t c)
{
    if (c < 0x80)
        return int(c);
    if (c >= 0x0600 && c < 0x0680)
        return 0x80 + int(c - 0x0600);
    return -1;
}

// Writes `text` lowered at `out` one byte a character; false at the first character that has no
// such form.
bool appendNarrowKey(const QString& text, char*& out)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        char16_t c = in[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        const int b = narrowKeyByte(c);
        if (b < 0)
            return false;
        *out++ = char(b);
    }
    return true;
}

// The keys one byte a character, when every character allows it.
bool narrowKeysOf(const ItemViews& items, qsizetype length, ItemKeys& keys)
{
    QByteArray text(length, Qt::Uninitialized);
    char* const begin = text.data();
    char* out = begin;
    for (const ItemView& v : items) {
        keys.starts.push_back(keyStartAt(qsizetype(out - begin)));
        if (!appendNarrowKey(v.mat.aNa, out))
            return false;
        *out++ = '\n';
        if (!appendNarrowKey(v.mat.eNa, out))
            return false;
        *out++ = '\n';
        if (!appendNarrowKey(v.mat.code, out))
            return false;
        *out++ = '\n';
    }
    keys.starts.push_back(keyStartAt(qsizetype(out - begin)));
    keys.narrow = std::move(text);
    keys.isNarrow = true;
    return true;
}

// The needle in the keys' one-byte form; false when it holds a character no such key can hold.
bool narrowNeedleOf(const QString& needle, QByteArray& out)
{
    out.resize(needle.size());
    const char16_t* in = reinterpret_cast<const char16_t*>(needle.constData());
    for (qsizetype i = 0; i < needle.size(); ++i) {
        const int b = narrowKeyByte(in[i]);
        if (b < 0)
            return false;
        out[i] = char(b);
    }
    return true;
}

// The entry whose key holds text position `at`, at or after `entry`. Hits come in text order and
// mostly a few entries on: the step doubles from `entry` before a binary search of the last step,
// so a needle that hits nearly every entry costs a few compares a hit instead of a search of all.
size_t entryAt(const std::vector<quint32>& starts, size_t entry, qsizetype at)
{
    size_t low = entry; // starts[low] <= at
    size_t step = 1;
    size_t high = low + step;
    while (high < starts.size() && qsizetype(starts[high]) <= at) {
        low = high;
        step *= 2;
        high = low + step;
    }
    high = std::min(high, starts.size());
    return size_t(std::upper_bound(starts.begin() + qsizetype(low), starts.begin() + qsizetype(high), at)
               - starts.begin())
        - 1;
}

// The entries in [first, end) whose key holds the needle, appended to `out` in order: one pass over
// their text; a hit is kept when it lies inside one entry's key, and the search goes on at the next
// entry. `find` gives the first place of the needle wholly inside [from, stop) of the text, or -1.
template <typename Find>
void passRows(const ItemViews& items, const ItemKeys& keys, qsizetype needleSize, qint64 group, size_t first,
    size_t end, const Find& find, std::vector<int>& out)
{
    const std::vector<quint32>& starts = keys.starts;
    const qsizetype stop = qsizetype(starts[end]);
    size_t entry = first;
    qsizetype from = qsizetype(starts[first]);
    for (;;) {
        const qsizetype at = find(from, stop);
        if (at < 0)
            break;
        // The next hit is mostly in the next entry or one of the few after it.
        for (int step = 0; step < 4 && entry < end && qsizetype(starts[entry + 1]) <= at; ++step)
            ++entry;
        if (entry < end && qsizetype(starts[entry + 1]) <= at)
            entry = entryAt(starts, entry, at);
        if (entry >= end)
            break;
        if (at + needleSize <= qsizetype(starts[entry + 1]) - 1) {
            if (ItemSearch::inGroup(items[entry], group))
                out.push_back(int(entry));
            from = qsizetype(starts[entry + 1]);
        } else {
            from = at + 1;
        }
    }
}

// What `pass` keeps of the positions 0..count, split among `lanes` threads, each taking an equal
// run; `pass(first, end, rows)` appends what it keeps of [first, end) to `rows` in order, and the
// runs' answers laid end to end are the answer.
template <typename Pass> std::vector<int> inLanes(size_t count, int lanes, const Pass& pass)
{
    // Room for every position is taken at once: a needle that hits nearly all of them grows the
    // answer without copying it again and again, and the pages of the room it leaves unused are
    // never touched.
    std::vector<int> out;
    out.reserve(count);
    const size_t laneCount = std::clamp<size_t>(size_t(std::max(lanes, 1)), 1, std::max<size_t>(count, 1));
    const auto laneStart = [&](size_t lane) { return count * lane / laneCount; };
    // Every allocation before the first thread starts: nothing after it throws but a thread's start.
    std::vector<std::vector<int>> laneRows(laneCount - 1);
    for (size_t lane = 1; lane < laneCount; ++lane)
        laneRows[lane - 1].reserve(laneStart(lane + 1) - laneStart(lane));
    std::vector<std::thread> threads;
    threads.reserve(laneCount - 1);
    for (size_t lane = 1; lane < laneCount; ++lane) {
        std::vector<int>& rows = laneRows[lane - 1];
        const size_t first = laneStart(lane);
        const size_t end = laneStart(lane + 1);
        try {
            // The lane grows a vector on its own stack: the lanes' vectors lie side by side, and
            // growing them there would pass one cache line between the cores at every hit.
            threads.emplace_back([&rows, &pass, first, end] {
                std::vector<int> grown = std::move(rows);
                pass(first, end, grown);
                rows = std::move(grown);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this thread takes the lane after its own.
            threads.emplace_back();
        }
    }
    pass(0, laneStart(1), out);
    for (size_t lane = 1; lane < laneCount; ++lane) {
        std::thread& thread = threads[lane - 1];
        if (thread.joinable())
            thread.join();
        else
            pass(laneStart(lane), laneStart(lane + 1), laneRows[lane - 1]);
        out.insert(out.end(), laneRows[lane - 1].begin(), laneRows[lane - 1].end());
    }
    if (out.size() < out.capacity() / 4)
        out.shrink_to_fit();
    return out;
}

// The positions of the entries whose key holds the needle, over a text of either form (see
// passRows), in `lanes` threads: a whole pass takes equal runs of entries (a run's end is an entry's
// end, and a needle is never found across it), a search among earlier hits equal runs of them.
template <typename Find>
std::vector<int> keyRowsOf(const ItemViews& items, const ItemKeys& keys, qsizetype needleSize, qint64 group,
    const std::vector<int>* among, int lanes, const Find& find)
{
    const std::vector<quint32>& starts = keys.starts;
    if (among) {
        return inLanes(among->size(), lanes, [&](size_t first, size_t end, std::vector<int>& rows) {
            for (size_t at = first; at < end; ++at) {
                const int i = (*among)[at];
                if (i < 0 || size_t(i) >= items.size())
                    continue;
                if (find(qsizetype(starts[size_t(i)]), qsizetype(starts[size_t(i) + 1]) - 1) >= 0
                    && ItemSearch::inGroup(items[size_t(i)], group))
                    rows.push_back(i);
            }
        });
    }
    return inLanes(items.size(), lanes, [&](size_t first, size_t end, std::vector<int>& rows) {
        passRows(items, keys, needleSize, group, first, end, find, rows);
    });
}

// How many threads a search over `count` entries takes: one for a list a single thread passes
// within a millisecond or two, more for a bigger one, never more than the cores nor four.
int lanesFor(size_t count)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min({ std::max<size_t>(count / ItemSearch::kEntriesALane, 1), cores, size_t(4) }));
}

} // namespace

QString ItemKeyView::toString() const
{
    if (!isNarrow)
        return wide.toString();
    QString out(narrow.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < narrow.size(); ++i) {
        const auto b = uchar(narrow[i]);
        to[i] = b < 0x80 ? char16_t(b) : char16_t(0x0600 + (b - 0x80));
    }
    return out;
}

ItemSearchKeys ItemSearch::keysOf(const ItemViews& items)
{
    auto keys = std::make_shared<ItemKeys>();
    keys->starts.reserve(items.size() + 1);
    qsizetype length = 0;
    for (const ItemView& v : items)
        length += v.mat.aNa.size() + v.mat.eNa.size() + v.mat.code.size() + 3;
    if (narrowKeysOf(items, length, *keys))
        return keys;
    keys->starts.clear();
    QString text;
    text.reserve(length);
    const QChar lf(u'\n');
    for (const ItemView& v : items) {
        keys->starts.push_back(keyStartAt(text.size()));
        text += v.mat.aNa;
        text += lf;
        text += v.mat.eNa;
        text += lf;
        text += v.mat.code;
        text += lf;
    }
    keys->starts.push_back(keyStartAt(text.size()));
    // Lowered in place. Lowering maps each character alone, so the keys stay where they were,
    // unless a character lowers to more than one (U+0130): then entry by entry.
    const qsizetype before = text.size();
    keys->text = lowerArabicAndAscii(text) ? std::move(text) : std::move(text).toLower();
    if (keys->text.size() != before) {
        keys->text.clear();
        keys->starts.clear();
        for (const ItemView& v : items) {
            keys->starts.push_back(keyStartAt(keys->text.size()));
            keys->text += (v.mat.aNa + lf + v.mat.eNa + lf + v.mat.code).toLower();
            keys->text += lf;
        }
        keys->starts.push_back(keyStartAt(keys->text.size()));
    }
    keys->text.squeeze();
    return keys;
}

QString ItemSearch::needleOf(const QString& search)
{
    return search.trimmed().toLower();
}

bool ItemSearch::inGroup(const ItemView& item, qint64 group)
{
    if (group == -1)
        return !item.mat.catId.has_value();
    return group == 0 || item.mat.catId == group;
}

std::vector<int> ItemSearch::rows(const ItemViews& items, const ItemKeys* keys, const QString& needle,
    qint64 group, const std::vector<int>* among)
{
    return rowsInLanes(items, keys, needle, group, among, lanesFor(among ? among->size() : items.size()));
}

std::vector<int> ItemSearch::rowsInLanes(const ItemViews& items, const ItemKeys* keys, const QString& needle,
    qint64 group, const std::vector<int>* among, int lanes)
{
    std::vector<int> out;
    if (needle.isEmpty()) {
        const auto keep = [&](size_t i) { return inGroup(items[i], group); };
        if (among) {
            for (int i : *among) {
                if (i >= 0 && size_t(i) < items.size() && keep(size_t(i)))
                    out.push_back(i);
            }
            return out;
        }
        out.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (keep(i))
                out.push_back(int(i));
        }
        return out;
    }
    if (!keys || keys->size() != items.size())
        return out;
    if (keys->isNarrow) {
        QByteArray narrowNeedle;
        // A character no such key can hold: nothing passes.
        if (!narrowNeedleOf(needle, narrowNeedle))
            return out;
        const char* const text = keys->narrow.constData();
        const char* const sought = narrowNeedle.constData();
        const qsizetype length = narrowNeedle.size();
        // The needle's first byte by memchr, the rest compared in place: a needle is a few
        // characters, and a needle that hits nearly every entry makes one find a hit.
        const auto find = [&](qsizetype from, qsizetype end) -> qsizetype {
            const char* at = text + from;
            const char* const stop = text + end - (length - 1);
            while (at < stop) {
                at = static_cast<const char*>(std::memchr(at, sought[0], size_t(stop - at)));
                if (!at)
                    return -1;
                qsizetype i = 1;
                while (i < length && at[i] == sought[i])
                    ++i;
                if (i == length)
                    return qsizetype(at - text);
                ++at;
            }
            return -1;
        };
        return keyRowsOf(items, *keys, narrowNeedle.size(), group, among, lanes, find);
    }
    const QStringView text(keys->text);
    const auto find = [&](qsizetype from, qsizetype end) -> qsizetype {
        const qsizetype at = text.mid(from, end - from).indexOf(needle);
        return at < 0 ? -1 : from + at;
    };
    return keyRowsOf(items, *keys, needle.size(), group, among, lanes, find);
}

} // namespace tavlo::db
