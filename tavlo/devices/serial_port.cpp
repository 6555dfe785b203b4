/*
 * Keeps serial errors classified and port handles owned by one object at a time, and builds two
 * helpers on that: a one-shot write and the sorting of port names. Errors get their kind from
 * their type where it survives, otherwise from phrases in their text. Moving a port passes its
 * handle on, and the destructor closes whatever is still held.
 */
#include "tavlo/devices/serial_port.h"

#include <QThread>

#include <algorithm>
#include <utility>
#include <vector>

namespace tavlo {

WinSerialException::WinSerialException(QString kind, const QString& message)
    : AppError(message)
    , _kind(std::move(kind))
{
}

QString WinSerialException::kindOfText(const QString& text)
{
    // The phrases must match the error messages word for word; a message worded differently is
    // classed as "other".
    if (text.contains(QLatin1String("(not on this PC)")))
        return QStringLiteral("missing");
    if (text.contains(QLatin1String("(in use by another program)")))
        return QStringLiteral("busy");
    return QStringLiteral("other");
}

QString WinSerialException::kindOf(const std::exception& error)
{
    if (const auto* serial = dynamic_cast<const WinSerialException*>(&error))
        return serial->kind();
    return kindOfText(QString::fromUtf8(error.what()));
}

QString WinSerialException::kindOf(const std::exception_ptr& error)
{
    // Rethrowing a null exception pointer is undefined, so it is answered first.
    if (!error)
        return QStringLiteral("other");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return kindOf(e);
    } catch (...) {
        return QStringLiteral("other");
    }
}

WinSerial::WinSerial(Handle handle, QString name)
    : _handle(handle)
    , _name(std::move(name))
{
}

WinSerial::WinSerial(WinSerial&& other) noexcept
    : _handle(std::exchange(other._handle, invalidHandle))
    , _name(std::move(other._name))
{
}

WinSerial& WinSerial::operator=(WinSerial&& other) noexcept
{
    if (this != &other) {
        // The old port is closed before its handle is overwritten, or nothing could close it
        // later; the self-check above keeps a port from closing itself.
        close();
        _handle = std::exchange(other._handle, invalidHandle);
        _name = std::move(other._name);
    }
    return *this;
}

WinSerial::~WinSerial()
{
    close();
}

void WinSerial::writeOnce(const QString& name, const QByteArray& bytes, int baud)
{
    WinSerial port = open(name, baud);
    try {
        port.write(bytes);
    } catch (...) {
        port.close();
        throw;
    }
    // The write returns once the bytes are queued; closing at once could cut them off.
    QThread::msleep(50);
    port.close();
}

QStringList WinSerial::portList(const QStringList& names, const QStringList& prefixes)
{
    struct Entry {
        qsizetype prefix;
        qulonglong number;
        QString name;
    };
    std::vector<Entry> kept;
    for (const QString& name : names) {
        for (qsizetype i = 0; i < prefixes.size(); ++i) {
            const QString& prefix = prefixes[i];
            // A bare prefix is refused here, because `all_of` is true for no digits at all.
            if (!name.startsWith(prefix) || name.size() == prefix.size())
                continue;
            const QStringView digits = QStringView(name).mid(prefix.size());
            if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                continue;
            bool ok = false;
            const qulonglong number = digits.toULongLong(&ok);
            // A number too large for 64 bits sorts after the others of its prefix instead of being
            // dropped. The first matching prefix wins, so a name is not listed twice for two
            // prefixes.
            kept.push_back({ i, ok ? number : ~0ULL, name });
            break;
        }
    }
    // Stable, so names with equal numbers, such as COM1 and COM01, keep the order they were given
    // in.
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.number < b.number;
    });
    QStringList sorted;
    sorted.reserve(static_cast<qsizetype>(kept.size()));
    for (const Entry& entry : kept)
        sorted << entry.name;
    return sorted;
}

} // namespace tavlo
