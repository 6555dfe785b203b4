/*
 * Brings codes and quantities from spreadsheet cells into one form that can be compared or
 * calculated with. cleanCode gives the code that is looked up and shown, and looseCode takes that
 * result further to a key under which reshaped spellings meet. quantity has its own pass over the
 * characters, because it removes the marks that cleanCode only blanks, and checks the text against
 * patterns before converting it.
 */
#include "tavlo/services/count_import.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace tavlo {

namespace {

// Arabic-Indic (U+0660..) or Extended Arabic-Indic (U+06F0..) digit -> its ASCII digit, else 0.
char16_t codeRulesWesternOf(char16_t c)
{
    if (c >= 0x0660 && c <= 0x0669)
        return char16_t(u'0' + (c - 0x0660));
    if (c >= 0x06F0 && c <= 0x06F9)
        return char16_t(u'0' + (c - 0x06F0));
    return 0;
}

bool codeRulesIsAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

bool CountImport::_isMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
        || u == 0xFEFF || u == 0x00A0;
}

QString CountImport::_westernDigits(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out) {
        // A result of 0 can only mean "not an Eastern digit": an Eastern zero gives the character
        // '0', whose value is not 0.
        if (const char16_t w = codeRulesWesternOf(c.unicode()))
            c = QChar(w);
    }
    return out;
}

QString CountImport::cleanCode(QStringView text)
{
    QString blanked = text.toString();
    for (QChar& c : blanked) {
        // Blanked rather than removed, so a mark at either end goes with the trimming while one
        // between two characters still keeps them apart.
        if (_isMark(c))
            c = QChar(u' ');
    }
    const QString western = _westernDigits(QStringView(blanked).trimmed());
    qsizetype lead = 0;
    // For '=00123 the run is two characters long and 00123 remains. The same characters further
    // inside the code stay.
    while (lead < western.size() && (western.at(lead) == u'\'' || western.at(lead) == u'='))
        ++lead;
    return QStringView(western).mid(lead).trimmed().toString();
}

std::optional<double> CountImport::quantity(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (_isMark(c) || c == u' ')
            continue;
        if (const char16_t w = codeRulesWesternOf(c.unicode()))
            s.append(QChar(w));
        else if (c == QChar(0x066C))
            s.append(u',');
        else if (c == QChar(0x066B))
            s.append(u'.');
        else
            s.append(c);
    }
    // The grouping is checked while the commas are still there. 1,234.5 passes and becomes 1234.5,
    // but 12,5 gives none, because it would otherwise turn into 125. An Arabic thousands mark is
    // already a comma here and obeys the same rule.
    if (s.contains(u',')) {
        static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]+)?$"));
        if (!grouped.match(s).hasMatch())
            return std::nullopt;
        s.remove(u',');
    }
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!decimal.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = s.trimmed().toDouble(&ok);
    // toDouble refuses an overflow; a result out of range must give none either way.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString CountImport::looseCode(QStringView cleanCode)
{
    QString code = cleanCode.toString().toLower();
    const qsizetype point = code.indexOf(u'.');
    // Only digits before the point and only zeros after it count as a reshaped number: 12.50 and
    // a12.0 stay as they are, and so does 123. with nothing after the point.
    if (point > 0 && codeRulesIsAsciiDigits(QStringView(code).left(point))) {
        const QStringView zeros = QStringView(code).mid(point + 1);
        if (!zeros.isEmpty() && std::all_of(zeros.begin(), zeros.end(), [](QChar c) { return c == u'0'; }))
            code.truncate(point);
    }
    // Runs after the cut above, so 0123.0 first becomes 0123 and then 123.
    if (codeRulesIsAsciiDigits(code)) {
        qsizetype lead = 0;
        // Stops before the last character, so a code made of zeros keeps one of them.
        while (lead < code.size() - 1 && code.at(lead) == u'0')
            ++lead;
        code.remove(0, lead);
    }
    return code;
}

} // namespace tavlo
