/*
 * Converts held tickets between JSON text and objects, and refuses damaged ones with
 * DamagedTicketError. Text enters through parse, which limits the nesting, decodes and then hands
 * over to check; the structure rules sit in check alone, so an object decoded elsewhere can meet
 * the same test. The member readers are lenient and answer none for what does not fit, and check
 * is built on two of them. Dates are written as local time without a zone and read back with or
 * without one.
 */
#include "tavlo/documents/held_ticket_json.h"

#include "tavlo/core/json_depth.h"
#include "tavlo/db/x_answer.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace tavlo {

namespace {

// The format nests four levels; extra keys of other writers get some room, a deeper text is
// refused before the recursive parser meets it.
constexpr int heldTicketMaxDepth = 64;

// Static, so that lines() can hand out a reference that stays valid when the ticket has no list of
// its own.
const TicketJson& heldTicketNoLines()
{
    static const TicketJson empty = TicketJson::array();
    return empty;
}

} // namespace

DamagedTicketError::DamagedTicketError(const QString& why)
    : AppError(QStringLiteral("damaged held ticket: ") + why)
{
}

namespace HeldTicket {

TicketJson parse(const QString& text)
{
    const std::string utf8 = text.toStdString();
    if (!jsonNestsAtMost(utf8, heldTicketMaxDepth))
        throw DamagedTicketError(QStringLiteral("nested too deep"));
    // With exceptions switched off the parser returns a discarded value for bad syntax, which is
    // then reported as this module's own error type.
    TicketJson object = TicketJson::parse(utf8, nullptr, false);
    if (object.is_discarded())
        throw DamagedTicketError(QStringLiteral("not JSON"));
    check(object);
    return object;
}

void check(const TicketJson& object)
{
    if (!object.is_object())
        throw DamagedTicketError(QStringLiteral("not an object"));
    // A ticket without lines passes; lines() answers with the empty list for it.
    const auto list = object.find("lines");
    if (list == object.end() || list->is_null())
        return;
    if (!list->is_array())
        throw DamagedTicketError(QStringLiteral("\"lines\" is not a list"));
    int n = 0;
    for (const TicketJson& line : *list) {
        ++n;
        if (!line.is_object())
            throw DamagedTicketError(QStringLiteral("line %1 is not an object").arg(n));
        // Tested by reading the value and not by its type alone, so a number out of range is
        // refused as well.
        if (!whole(line, "mid"))
            throw DamagedTicketError(QStringLiteral("line %1 has no \"mid\"").arg(n));
        for (const char* key : { "qty", "price" }) {
            if (!real(line, key))
                throw DamagedTicketError(
                    QStringLiteral("line %1 has no \"%2\"").arg(n).arg(QString::fromLatin1(key)));
        }
    }
}

QString encode(const TicketJson& object)
{
    return db::compactJson(object);
}

std::optional<qint64> whole(const TicketJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return db::jsonWholeNumber(*it);
}

std::optional<double> real(const TicketJson& object, const char* key)
{
    const auto it = object.find(key);
    // The type is tested first because get<double> throws on a string or null.
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

bool isTrue(const TicketJson& object, const char* key)
{
    const auto it = object.find(key);
    // The number 1 and the text "true" both give false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> text(const TicketJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return db::compactJson(*it);
}

const TicketJson& lines(const TicketJson& object)
{
    const auto it = object.find("lines");
    // Also covers a "lines" of another type, so an object that has not been through check can be
    // read without an exception.
    if (it == object.end() || !it->is_array())
        return heldTicketNoLines();
    return *it;
}

QString dateText(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    // Padding and cutting turn a fraction of 1 to 6 digits into milliseconds: "5" becomes "500",
    // "12" becomes "120" and "123456" becomes "123".
    if (m.hasCaptured(7))
        ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern only counts digits; this turns away values such as 2024-02-30 or 25:00:00.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    QDateTime at;
    if (zone.isEmpty()) {
        at = QDateTime(date, time, Qt::LocalTime);
    } else {
        int offset = 0;
        if (zone != QStringLiteral("Z")) {
            const int hours = zone.mid(1, 2).toInt();
            const int minutes = zone.mid(4, 2).toInt();
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            // Seconds east of UTC: "-03:30" gives (3 * 60 + 30) * 60 * -1 = -12600. "Z" skips this
            // and keeps 0.
            offset = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
        }
        at = QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    }
    if (!at.isValid())
        return std::nullopt;
    return at;
}

} // namespace HeldTicket

} // namespace tavlo
