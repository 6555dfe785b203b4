#include "tavlo/core/short_text_index.h"

#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"

namespace tavlo {

namespace {

// A template needs this many own letters, so that a short fixed text such as "Delete {0}?" does not
// swallow unrelated texts.
constexpr int minTemplateLetters = 12;

QStringList samplesOf(QStringView argKinds)
{
    QStringList samples;
    for (qsizetype j = 0; j < argKinds.size(); ++j)
        samples << ShortTextIndex::sample(argKinds.at(j), int(j));
    return samples;
}

// A count's word ("{0|item|items}") is either of its two forms in a shown text. Each one is put
// aside as a private-use character before sampling and comes back as the alternation.
struct CountWords {
    QString text;
    QStringList alternations;
};

CountWords takeCountWords(QStringView text)
{
    static const QRegularExpression marker(QStringLiteral("\\{\\d{1,3}\\|([^|}]*)\\|([^|}]*)\\}"));
    CountWords out;
    qsizetype from = 0;
    auto it = marker.globalMatch(text.toString());
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.text += text.sliced(from, m.capturedStart() - from);
        out.text += QChar(char16_t(0xE000 + out.alternations.size()));
        out.alternations << QStringLiteral("(?:%1|%2)")
                                .arg(QRegularExpression::escape(m.captured(1)),
                                    QRegularExpression::escape(m.captured(2)));
        from = m.capturedEnd();
    }
    out.text += text.sliced(from);
    return out;
}

} // namespace

const ShortTextIndex& ShortTextIndex::forLanguage(const L& l)
{
    // Each index is built from its own language token, whatever subclass of L the caller holds.
    if (l.isEnglish()) {
        static const ShortTextIndex english { LEn() };
        return english;
    }
    static const ShortTextIndex arabic { LAr() };
    return arabic;
}

ShortTextIndex::ShortTextIndex(const L& l)
{
    const auto& rows = shortTextRows();
    for (const ShortRow& row : rows) {
        _byKey.insert(row.key.toString(), &row);
        if (row.argKinds.isEmpty()) {
            const QString text = row.shortText->of(l);
            if (!_exact.contains(text))
                _exact.insert(text, &row);
            continue;
        }
        const QStringList samples = samplesOf(row.argKinds);
        const CountWords words = takeCountWords(row.shortText->pick(l));
        const QString sampled = fillArgs(words.text, samples);
        QString pattern = patternOf(sampled, row.argKinds);
        for (qsizetype k = 0; k < words.alternations.size(); ++k)
            pattern.replace(
                QRegularExpression::escape(QString(QChar(char16_t(0xE000 + k)))), words.alternations[k]);
        QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
        // Compile now, so lookups never compile and never race on a lazy compile.
        Q_ASSERT(re.isValid());
        re.optimize();
        _patterns.insert(row.key.toString(), re);

        QString fixed = sampled;
        for (const QString& s : samples)
            fixed.remove(s);
        if (ownLetters(fixed) >= minTemplateLetters)
            _templates.push_back({ re, &row });
    }
}

const QRegularExpression* ShortTextIndex::pattern(QStringView key) const
{
    const auto it = _patterns.constFind(key.toString());
    return it == _patterns.cend() ? nullptr : &it.value();
}

int ShortTextIndex::ownLetters(QStringView text)
{
    int n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0621 && u <= 0x064A) || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
            || (u >= u'0' && u <= u'9'))
            ++n;
    }
    return n;
}

QString ShortTextIndex::sample(QChar kind, int index)
{
    if (kind == u'i')
        return QString::number(7300000 + index);
    const QChar sep(0x2063); // invisible separator: never typed, never shown
    return sep + QString::number(index) + sep;
}

QString ShortTextIndex::patternOf(const QString& sampledText, QStringView argKinds)
{
    QString pattern = QRegularExpression::escape(sampledText);
    for (qsizetype j = 0; j < argKinds.size(); ++j) {
        const QString escaped = QRegularExpression::escape(sample(argKinds.at(j), int(j)));
        const QString name = QStringLiteral("a") + QString::number(j);
        qsizetype at = pattern.indexOf(escaped);
        if (at < 0)
            continue;
        const QString group = QStringLiteral("(?<") + name + QStringLiteral(">.*?)");
        pattern.replace(at, escaped.size(), group);
        at += group.size();
        const QString backRef = QStringLiteral("\\k<") + name + QStringLiteral(">");
        while ((at = pattern.indexOf(escaped, at)) >= 0) {
            pattern.replace(at, escaped.size(), backRef);
            at += backRef.size();
        }
    }
    // "\z" and not "$": PCRE's "$" also matches before a final line break.
    return QStringLiteral("^") + pattern + QStringLiteral("\\z");
}

} // namespace tavlo
