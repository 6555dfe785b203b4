/*
 * Appends JSON tokens straight into one byte buffer, whose used length is tracked apart from its
 * allocated size. Value writers settle the comma through _value, then append through _put or ask
 * _room for space and write the digits in place. Two flags, _needComma and _afterKey, stand in for
 * a stack of open containers, so nothing here notices a missing key or a wrong close. With a sink
 * set, a full buffer is handed over and reused from its start, and the tail stays behind until
 * flush is called.
 */
#include "tavlo/db/erp_export/compact_json_writer.h"

#include "tavlo/core/strict_utf8.h"
#include "tavlo/core/utf8_check.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tavlo {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Below 2^53 every whole number is a double of its own, so its digits are its shortest form.
constexpr double kWholeFastLimit = 1e15;

char* writeUnsigned(char* out, quint64 value)
{
    // The largest quint64 has 20 digits. They come out lowest first and are copied back reversed;
    // the do-while makes zero give one digit.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

CompactJsonWriter::CompactJsonWriter(qsizetype reserve)
{
    // Resized, not merely reserved, because _room's callers write through the raw pointer and the
    // bytes must already belong to the array.
    _buffer.resize(qMax<qsizetype>(reserve, 64));
}

// Returns where the next n bytes go, without counting them: the caller adds what it really wrote
// to _size. The pointer holds only until the next call, which may flush or reallocate.
char* CompactJsonWriter::_room(qsizetype n)
{
    // Flushing comes before growing, so with a sink the buffer grows only when a single piece is
    // larger than the whole buffer.
    if (_sink && _size + n > _buffer.size())
        flush();
    if (_size + n > _buffer.size())
        _buffer.resize(qMax<qsizetype>(qMax<qsizetype>(_buffer.size() * 2, _size + n), 4096));
    return _buffer.data() + _size;
}

void CompactJsonWriter::_put(std::string_view bytes)
{
    char* at = _room(qsizetype(bytes.size()));
    std::memcpy(at, bytes.data(), bytes.size());
    _size += qsizetype(bytes.size());
}

void CompactJsonWriter::_put(char c)
{
    *_room(1) = c;
    ++_size;
}

void CompactJsonWriter::_value()
{
    // A value right after its key takes no comma, and the flag is used up here so that it covers
    // that one value only.
    if (_afterKey)
        _afterKey = false;
    else if (_needComma)
        _put(',');
}

void CompactJsonWriter::beginObject()
{
    _value();
    _put('{');
    _needComma = false;
}

void CompactJsonWriter::endObject()
{
    _put('}');
    // The closed container is itself a value of its parent, so whatever follows needs a comma.
    // This is why no nesting depth has to be kept.
    _needComma = true;
}

void CompactJsonWriter::beginArray()
{
    _value();
    _put('[');
    _needComma = false;
}

void CompactJsonWriter::endArray()
{
    _put(']');
    _needComma = true;
}

void CompactJsonWriter::key(std::string_view key)
{
    if (_needComma)
        _put(',');
    // The 3 extra bytes are the two quotes and the colon.
    char* at = _room(qsizetype(key.size()) + 3);
    *at++ = '"';
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    *at++ = '"';
    *at = ':';
    _size += qsizetype(key.size()) + 3;
    _afterKey = true;
    // key has already placed the member's comma, so the flag must not still stand when the value
    // is written.
    _needComma = false;
}

void CompactJsonWriter::null()
{
    _value();
    _put(std::string_view("null"));
    _needComma = true;
}

void CompactJsonWriter::boolean(bool value)
{
    _value();
    _put(value ? std::string_view("true") : std::string_view("false"));
    _needComma = true;
}

void CompactJsonWriter::integer(qint64 value)
{
    _value();
    // The longest case is 20 bytes: a sign and the 19 digits of -9223372036854775808.
    char* at = _room(21);
    char* start = at;
    if (value < 0) {
        *at++ = '-';
        // Negating in unsigned arithmetic also works for the lowest qint64, whose positive
        // counterpart does not fit the signed type.
        at = writeUnsigned(at, quint64(0) - quint64(value));
    } else {
        at = writeUnsigned(at, quint64(value));
    }
    _size += at - start;
    _needComma = true;
}

bool CompactJsonWriter::real(double value)
{
    // Tested before _value, so a refused number leaves no comma behind and a pending key still
    // waits for its value.
    if (!std::isfinite(value))
        return false;
    _value();
    _realDigits(value);
    _needComma = true;
    return true;
}

void CompactJsonWriter::_realDigits(double value)
{
    const double magnitude = std::fabs(value);
    // Whole numbers under the limit convert exactly to quint64 and skip to_chars: 250 becomes
    // 250.0. The sign is taken from the sign bit, so negative zero comes out as -0.0.
    if (magnitude < kWholeFastLimit && value == std::trunc(value)) {
        char* at = _room(24);
        char* start = at;
        if (std::signbit(value))
            *at++ = '-';
        at = writeUnsigned(at, quint64(magnitude));
        *at++ = '.';
        *at++ = '0';
        _size += at - start;
        return;
    }
    // The shortest digits that read back as the same real, as d.ddde±x.
    char sci[48];
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const std::string_view s(sci, size_t(result.ptr - sci));
    const size_t e = s.find('e');
    // A double needs at most 17 shortest digits. The sign and the point are dropped here and
    // placed again below.
    char digits[24];
    int count = 0;
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            digits[count++] = s[i];
    int exponent = 0;
    // from_chars does not accept a leading plus, so it is stepped over; a minus is left for it to
    // read.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    char* at = _room(48);
    char* start = at;
    if (value < 0)
        *at++ = '-';
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const int point = exponent + 1; // digits before the decimal point
        // 0.00025 has digits 25 and exponent -4, so point is -3 and three zeros go between the
        // point and the digits. The 1e-6 bound keeps this to five zeros at most.
        if (point <= 0) {
            *at++ = '0';
            *at++ = '.';
            for (int i = 0; i < -point; ++i)
                *at++ = '0';
            std::memcpy(at, digits, size_t(count));
            at += count;
        } else if (point >= count) {
            // 1.5e20 has digits 15 and point 21, so 19 zeros fill it up before the closing .0.
            std::memcpy(at, digits, size_t(count));
            at += count;
            for (int i = count; i < point; ++i)
                *at++ = '0';
            *at++ = '.';
            *at++ = '0';
        } else {
            // 12.5 has digits 125 and point 2, so it splits into 12 and 5.
            std::memcpy(at, digits, size_t(point));
            at += point;
            *at++ = '.';
            std::memcpy(at, digits + point, size_t(count - point));
            at += count - point;
        }
    } else {
        *at++ = digits[0];
        // A single digit takes no point: 1e-7, but 1.5e-7. The exponent is written anew because
        // to_chars pads it to two digits, as in 1e-07.
        if (count > 1) {
            *at++ = '.';
            std::memcpy(at, digits + 1, size_t(count - 1));
            at += count - 1;
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        at = writeUnsigned(at, quint64(std::abs(exponent)));
    }
    _size += at - start;
}

void CompactJsonWriter::text(std::string_view utf8)
{
    _value();
    _put('"');
    // Pure ASCII is valid UTF-8 already, so the full check runs only when some byte has its high
    // bit set.
    bool plain = true;
    for (const char c : utf8) {
        if (quint8(c) >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain || isUtf8(utf8.data(), qsizetype(utf8.size()))) {
        _escaped(utf8);
    } else {
        // A text the database holds with broken bytes: the ERP's reader would refuse the file.
        const QByteArray mended = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUtf8();
        _escaped(std::string_view(mended.constData(), size_t(mended.size())));
    }
    _put('"');
    _needComma = true;
}

void CompactJsonWriter::text(const QString& value)
{
    const QByteArray utf8 = strictUtf8(value);
    text(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void CompactJsonWriter::_escaped(std::string_view utf8)
{
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < utf8.size(); ++i) {
        // The unsigned cast matters where char is signed: bytes of multi-byte characters would
        // otherwise be negative and pass for control characters.
        const quint8 c = quint8(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Copies the untouched stretch before this character in one go, then moves the start past
        // it, since the escape below replaces it.
        _put(utf8.substr(run, i - run));
        run = i + 1;
        switch (c) {
        case '"':
            _put(std::string_view("\\\""));
            break;
        case '\\':
            _put(std::string_view("\\\\"));
            break;
        case '\b':
            _put(std::string_view("\\b"));
            break;
        case '\f':
            _put(std::string_view("\\f"));
            break;
        case '\n':
            _put(std::string_view("\\n"));
            break;
        case '\r':
            _put(std::string_view("\\r"));
            break;
        case '\t':
            _put(std::string_view("\\t"));
            break;
        default: {
            const char escape[6] = { '\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF] };
            _put(std::string_view(escape, 6));
        }
        }
    }
    _put(utf8.substr(run));
}

void CompactJsonWriter::raw(std::string_view json)
{
    _value();
    // Copied unchecked, so the caller answers for it being exactly one complete JSON value.
    _put(json);
    _needComma = true;
}

void CompactJsonWriter::flush()
{
    if (!_sink || _size == 0)
        return;
    // The view points into the buffer that is about to be overwritten, so a sink that keeps the
    // bytes must copy them.
    _sink(QByteArrayView(_buffer.constData(), _size));
    _flushed += _size;
    _size = 0;
}

QByteArray CompactJsonWriter::take()
{
    // Cuts off the allocated but unused tail before the array is moved out. All counters and flags
    // are then reset, so the next text starts without a stray comma.
    _buffer.resize(_size);
    QByteArray out = std::move(_buffer);
    _buffer = QByteArray();
    _size = 0;
    _flushed = 0;
    _needComma = false;
    _afterKey = false;
    return out;
}

QByteArray CompactJsonWriter::realText(double value)
{
    // A fresh writer has neither flag set, so real adds nothing but the digits.
    CompactJsonWriter writer(64);
    if (!writer.real(value))
        return {};
    return writer.take();
}

} // namespace tavlo
