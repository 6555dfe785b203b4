#pragma once

#include "tavlo/core/app_error.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavlo {

// The JSON object of a held ticket: the invoice editor and the touch sale screen both write and
// read it. Key order is kept as written; whole numbers are written as integers, the others in
// their double form ("100.0").
using TicketJson = nlohmann::ordered_json;

// A ticket whose text no writer of this program makes: not a JSON object, or a line without a
// numeric "mid", "qty" or "price". Such a ticket cannot be opened; it stays in the list until it
// is deleted.
class DamagedTicketError : public AppError {
public:
    explicit DamagedTicketError(const QString& why);
};

namespace HeldTicket {

// The text as an object whose "lines" (when present) is a list of objects each carrying numbers
// for "mid", "qty" and "price"; anything else throws DamagedTicketError.
TicketJson parse(const QString& text);
// The same check on an object already decoded.
void check(const TicketJson& object);
// The compact text of the object, UTF-8 as it stands.
QString encode(const TicketJson& object);

// A member read as a whole number, cut toward zero; none when it is missing, null, not a number
// or out of range.
std::optional<qint64> whole(const TicketJson& object, const char* key);
// A number member; none when missing, null or not a number.
std::optional<double> real(const TicketJson& object, const char* key);
// True only when the member is the JSON value true.
bool isTrue(const TicketJson& object, const char* key);
// A text member as it stands; any other non-null value as its JSON text; none when missing or
// null.
std::optional<QString> text(const TicketJson& object, const char* key);
// The "lines" list, empty when it is missing or null.
const TicketJson& lines(const TicketJson& object);

// A local date and time as "yyyy-MM-ddTHH:mm:ss.zzz", without a zone designator.
QString dateText(const QDateTime& at);
// "yyyy-MM-ddTHH:mm:ss" with 0 to 6 fraction digits (kept to the millisecond), read as local
// time; a trailing "Z" or "+hh:mm" offset is honoured and the result turned into local time. None
// for anything else.
std::optional<QDateTime> parseDate(const QString& text);

} // namespace HeldTicket

} // namespace tavlo
