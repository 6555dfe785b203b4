#include "tavlo/db/catalogue/item_search.h"

#include <algorithm>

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

} // namespace

ItemSearchKeys ItemSearch::keysOf(const ItemViews& items)
{
    auto keys = std::make_shared<ItemKeys>();
    keys->starts.reserve(items.size() + 1);
    qsizetype length = 0;
    for (const ItemView& v : items)
        length += v.mat.aNa.size() + v.mat.eNa.size() + v.mat.code.size() + 3;
    QString text;
    text.reserve(length);
    const QChar lf(u'\n');
    for (const ItemView& v : items) {
        keys->starts.push_back(text.size());
        text += v.mat.aNa;
        text += lf;
        text += v.mat.eNa;
        text += lf;
        text += v.mat.code;
        text += lf;
    }
    keys->starts.push_back(text.size());
    // Lowered in place. Lowering maps each character alone, so the keys stay where they were,
    // unless a character lowers to more than one (U+0130): then entry by entry.
    const qsizetype before = text.size();
    keys->text = lowerArabicAndAscii(text) ? std::move(text) : std::move(text).toLower();
    if (keys->text.size() != before) {
        keys->text.clear();
        keys->starts.clear();
        for (const ItemView& v : items) {
            keys->starts.push_back(keys->text.size());
            keys->text += (v.mat.aNa + lf + v.mat.eNa + lf + v.mat.code).toLower();
            keys->text += lf;
        }
        keys->starts.push_back(keys->text.size());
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
    if (among) {
        out.reserve(among->size());
        for (int i : *among) {
            if (i >= 0 && size_t(i) < items.size() && keys->key(size_t(i)).contains(needle)
                && inGroup(items[size_t(i)], group))
                out.push_back(i);
        }
        return out;
    }
    // One pass over the whole text; a hit is kept when it lies inside one entry's key, and the
    // search goes on at the next entry.
    const QStringView text(keys->text);
    const std::vector<qsizetype>& starts = keys->starts;
    size_t entry = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0)
            break;
        entry = size_t(std::upper_bound(starts.begin() + qsizetype(entry), starts.end(), at) - starts.begin())
            - 1;
        if (entry >= items.size())
            break;
        if (at + needle.size() <= starts[entry + 1] - 1) {
            if (inGroup(items[entry], group))
                out.push_back(int(entry));
            from = starts[entry + 1];
        } else {
            from = at + 1;
        }
    }
    return out;
}

} // namespace tavlo::db
