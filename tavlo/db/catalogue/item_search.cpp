#include "tavlo/db/catalogue/item_search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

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

// The positions of the entries whose key holds the needle, over a text of either form: `find`
// gives the first place of the needle wholly inside [from, end) of the text, or -1.
template <typename Find>
std::vector<int> keyRowsOf(const ItemViews& items, const ItemKeys& keys, qsizetype needleSize, qint64 group,
    const std::vector<int>* among, const Find& find)
{
    std::vector<int> out;
    const std::vector<quint32>& starts = keys.starts;
    if (among) {
        out.reserve(among->size());
        for (int i : *among) {
            if (i < 0 || size_t(i) >= items.size())
                continue;
            if (find(qsizetype(starts[size_t(i)]), qsizetype(starts[size_t(i) + 1]) - 1) >= 0
                && ItemSearch::inGroup(items[size_t(i)], group))
                out.push_back(i);
        }
        return out;
    }
    // One pass over the whole text; a hit is kept when it lies inside one entry's key, and the
    // search goes on at the next entry. Room for every entry is taken at once: a needle that hits
    // nearly all of them grows the answer without copying it again and again, and the pages of the
    // room it leaves unused are never touched.
    out.reserve(items.size());
    const qsizetype total = qsizetype(starts.back());
    const size_t last = starts.size() - 1;
    size_t entry = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = find(from, total);
        if (at < 0)
            break;
        // The next hit is mostly in the next entry or one of the few after it.
        for (int step = 0; step < 4 && entry < last && qsizetype(starts[entry + 1]) <= at; ++step)
            ++entry;
        if (entry < last && qsizetype(starts[entry + 1]) <= at)
            entry = entryAt(starts, entry, at);
        if (entry >= items.size())
            break;
        if (at + needleSize <= qsizetype(starts[entry + 1]) - 1) {
            if (ItemSearch::inGroup(items[entry], group))
                out.push_back(int(entry));
            from = qsizetype(starts[entry + 1]);
        } else {
            from = at + 1;
        }
    }
    if (out.size() < out.capacity() / 4)
        out.shrink_to_fit();
    return out;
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
        return keyRowsOf(items, *keys, narrowNeedle.size(), group, among, find);
    }
    const QStringView text(keys->text);
    const auto find = [&](qsizetype from, qsizetype end) -> qsizetype {
        const qsizetype at = text.mid(from, end - from).indexOf(needle);
        return at < 0 ? -1 : from + at;
    };
    return keyRowsOf(items, *keys, needle.size(), group, among, find);
}

} // namespace tavlo::db
