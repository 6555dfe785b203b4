/*
 * Replaces addresses and host names in a text with a mask, at two strengths that end in the same
 * host pass. The log version applies two patterns, the display version a longer ordered list. The
 * patterns are built once at first use, while the host list can grow at run time, so every use of
 * it takes one shared mutex.
 */
#include "tavlo/services/safe_text.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

namespace tavlo {

namespace {

// `\w`, `\b` and `\s` stay ASCII: the expressions are built without Unicode properties.
const QRegularExpression& urlPattern()
{
    // The match stops at a space, quote, angle bracket or closing bracket, so an address written
    // inside round brackets leaves both brackets standing.
    static const QRegularExpression re(QStringLiteral(R"(\b[A-Za-z][A-Za-z0-9+.\-]*://[^\s'"<>)\]]+)"));
    return re;
}

struct Rule {
    QRegularExpression re;
    QString replacement;
};

const std::vector<Rule>& cleanRules()
{
    // Whole web addresses go first, so the later rules do not work on their parts. Assignments
    // keep their key: "Port=9100, x" becomes "Port = •••, x". The lookarounds keep the number
    // rules from cutting a piece out of a longer run, so 1.2.3.4.5 stays whole.
    static const std::vector<Rule> rules = [] {
        const QString m = SafeText::mask();
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        return std::vector<Rule> {
            { urlPattern(), m },
            { QRegularExpression(QStringLiteral(R"(\b(address|port|uri|host)\s*=\s*[^\s,;)]+)"), ci),
                QStringLiteral("\\1 = ") + m },
            { QRegularExpression(QStringLiteral(R"(host lookup:\s*'[^']*'?)"), ci),
                QStringLiteral("host lookup: '") + m + QStringLiteral("'") },
            { QRegularExpression(
                  QStringLiteral(R"((?<![\w.])(?:\d{1,3}\.){3}\d{1,3}(?::\d{1,5})?(?![\w.]))")),
                m },
            { QRegularExpression(QStringLiteral(R"(\[[0-9a-fA-F:]*:[0-9a-fA-F:]*\](?::\d{1,5})?)")), m },
            { QRegularExpression(
                  QStringLiteral(R"((?<![\w:])(?:[0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4}(?![\w:]))")),
                m },
            { QRegularExpression(QStringLiteral(
                  R"((?<![\w:])(?:[0-9a-fA-F]{1,4}:){1,6}:(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4}){0,5})?(?![\w:]))")),
                m },
            { QRegularExpression(
                  QStringLiteral(R"((?<![\w:])::(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4}){0,6})(?![\w:]))")),
                m },
        };
    }();
    return rules;
}

QMutex& hostsLock()
{
    static QMutex lock;
    return lock;
}

// In the order added; each with its literal, case-insensitive pattern.
std::vector<std::pair<QString, QRegularExpression>>& hosts()
{
    // Callers must hold hostsLock for as long as they use the returned reference, because adding a
    // host can move the entries.
    static std::vector<std::pair<QString, QRegularExpression>> list = [] {
        const QString host = SafeText::builtInHost();
        return std::vector<std::pair<QString, QRegularExpression>> { { host,
            QRegularExpression(
                QRegularExpression::escape(host), QRegularExpression::CaseInsensitiveOption) } };
    }();
    return list;
}

QString maskHosts(QString text)
{
    // The lock covers the whole walk. Names match anywhere, also inside a longer word: with "abc"
    // in the list, "xabc.y" becomes "x•••.y".
    QMutexLocker locker(&hostsLock());
    for (const auto& [host, re] : hosts())
        text.replace(re, SafeText::mask());
    return text;
}

} // namespace

const QString& SafeText::mask()
{
    static const QString m = QStringLiteral("\u2022\u2022\u2022");
    return m;
}

const QString& SafeText::builtInHost()
{
    static const QString host = QStringLiteral("olvane.com");
    return host;
}

QString SafeText::server(const QString& text)
{
    if (text.isEmpty())
        return text;
    static const QRegularExpression uri(
        QStringLiteral(R"(\buri\s*=\s*[^\s,;)]+)"), QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(urlPattern(), mask());
    out.replace(uri, QStringLiteral("uri = ") + mask());
    return maskHosts(std::move(out));
}

QString SafeText::clean(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const Rule& rule : cleanRules())
        out.replace(rule.re, rule.replacement);
    return maskHosts(std::move(out));
}

void SafeText::addHost(const QString& host)
{
    // Lower case makes the duplicate test below reliable; the pattern ignores case anyway. One or
    // two characters would match inside too many ordinary words.
    const QString h = host.trimmed().toLower();
    if (h.size() < 3)
        return;
    QMutexLocker locker(&hostsLock());
    for (const auto& entry : hosts()) {
        if (entry.first == h)
            return;
    }
    hosts().emplace_back(
        h, QRegularExpression(QRegularExpression::escape(h), QRegularExpression::CaseInsensitiveOption));
}

} // namespace tavlo
