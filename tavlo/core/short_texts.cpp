/*
 * Recovers the long explanation and its points from a short text as a screen shows it. Without a
 * key, the lookup tries an exact match first, then the templates in index order, and the first
 * success wins; with a key, it tries one row. A template match reads the values back out of the
 * text, and these fill the long text of the same row in the same language.
 */
#include "tavlo/core/short_texts.h"

#include "tavlo/core/short_text_index.h"

namespace tavlo {

namespace {

ShortEntry entryOf(const L& l, const ShortRow& row, const QStringList& values)
{
    // Only the long text receives the values; a "{0}" in a point's phrase would stay as written.
    ShortEntry entry { row.kind, row.longText.of(l, values), {} };
    entry.points.reserve(qsizetype(row.points.size()));
    for (const ShortPointDef& p : row.points)
        entry.points.append({ p.icon, p.phrase.of(l) });
    return entry;
}

// Only ASCII digits with an optional minus sign count as an integer: "٤" or "four" must not match a
// place where the screen writes a number.
bool parseInteger(const QString& text, qint64* out)
{
    qsizetype i = 0;
    if (text.startsWith(u'-'))
        i = 1;
    // Refuses an empty text and a lone minus sign. Eighteen digits always fit a qint64, whose
    // largest value has nineteen.
    if (i == text.size() || text.size() - i > 18)
        return false;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text.at(k) < u'0' || text.at(k) > u'9')
            return false;
    }
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok;
}

std::optional<ShortEntry> matchRow(
    const L& l, const QRegularExpression& pattern, const ShortRow& row, const QString& text)
{
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList values;
    for (qsizetype j = 0; j < row.argKinds.size(); ++j) {
        const QString value = m.captured(QStringLiteral("a") + QString::number(j));
        if (row.argKinds.at(j) == u'i') {
            qint64 n = 0;
            // A value that is no integer rejects the whole row, and the keyless lookup then goes
            // on to the next template.
            if (!parseInteger(value, &n))
                return std::nullopt;
            // Written anew from the number, so "007" enters the long text as "7".
            values << QString::number(n);
        } else {
            values << value;
        }
    }
    return entryOf(l, row, values);
}

} // namespace

std::optional<ShortEntry> ShortTexts::of(const L& l, const QString& text, QStringView key)
{
    if (text.isEmpty())
        return std::nullopt;
    const ShortTextIndex& index = ShortTextIndex::forLanguage(l);

    if (key.isEmpty()) {
        if (const ShortRow* row = index.exact(text))
            return entryOf(l, *row, {});
        for (const ShortTextIndex::Template& t : index.templates()) {
            if (auto entry = matchRow(l, t.pattern, *t.row, text))
                return entry;
        }
        return std::nullopt;
    }

    const ShortRow* row = index.byKey(key);
    if (!row)
        return std::nullopt;
    if (!row->argKinds.isEmpty()) {
        const QRegularExpression* pattern = index.pattern(key);
        return pattern ? matchRow(l, *pattern, *row, text) : std::nullopt;
    }
    if (row->shortText->pick(l) == text)
        return entryOf(l, *row, {});
    return std::nullopt;
}

QString ShortTexts::longOf(const L& l, const QString& text)
{
    const auto entry = of(l, text);
    return entry ? entry->longText : text;
}

} // namespace tavlo
