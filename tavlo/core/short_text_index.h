#pragma once

#include "tavlo/core/short_text_rows.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace tavlo {

// The lookup structures of the short-text catalogue for one language, built once per language.
class ShortTextIndex {
public:
    struct Template {
        QRegularExpression pattern;
        const ShortRow* row;
    };

    // The index of the language of `l` (English, or Arabic for any other catalogue). Built on first
    // use; the build is thread-safe and the index never changes afterwards.
    static const ShortTextIndex& forLanguage(const L& l);

    explicit ShortTextIndex(const L& l);

    const ShortRow* exact(const QString& text) const { return _exact.value(text); }
    const std::vector<Template>& templates() const { return _templates; }
    const ShortRow* byKey(QStringView key) const { return _byKey.value(key.toString()); }
    // The pattern of a row with arguments; null for a row without.
    const QRegularExpression* pattern(QStringView key) const;

    // Letters and digits that make a fixed text tell rows apart: Arabic letters U+0621..U+064A,
    // ASCII letters and ASCII digits.
    static int ownLetters(QStringView text);
    // The value that stands for argument `index` while the patterns are made.
    static QString sample(QChar kind, int index);
    // The pattern of a short text built with the samples of `argKinds`.
    static QString patternOf(const QString& sampledText, QStringView argKinds);

private:
    QHash<QString, const ShortRow*> _exact;
    std::vector<Template> _templates;
    QHash<QString, const ShortRow*> _byKey;
    QHash<QString, QRegularExpression> _patterns;
};

} // namespace tavlo
