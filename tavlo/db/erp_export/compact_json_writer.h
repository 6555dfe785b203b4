#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string_view>

namespace tavlo {

// Writes JSON text as it goes, keys in the order they are written, with no white space between
// tokens: the exchange file's form, which Qt's JSON classes (sorted keys, their own number forms)
// cannot give. Reals take their shortest round-trip digits, in decimal notation for magnitudes of
// 0 and from 1e-6 to below 1e21 with ".0" after whole numbers (1.0, 250.0), else in exponent
// notation (1e-7, 1e+21); integers are written without a point. Texts keep their characters;
// only the quote, the backslash and control characters are escaped, and a malformed UTF-8
// sequence becomes U+FFFD so that the text always decodes.
//
// The caller keeps the structure well formed (a key before each member's value, closes in
// order); the writer only places the commas. Not thread-safe; one writer per text.
//
// With a sink, the text leaves the writer in pieces whenever its buffer is full and at flush(),
// so a text of any length takes only the buffer's room.
class CompactJsonWriter {
public:
    CompactJsonWriter() = default;
    explicit CompactJsonWriter(qsizetype reserve);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member's key; the next value written is its value. `key` is ASCII without escapes.
    void key(std::string_view key);

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    // Returns false, writing nothing, for a value that is not finite: JSON has no form for it.
    [[nodiscard]] bool real(double value);
    void text(std::string_view utf8);
    void text(const QString& value);
    // JSON text made elsewhere, taken as one value.
    void raw(std::string_view json);

    // From now on the text written goes to `sink` in pieces of about the buffer's size.
    void setSink(std::function<void(QByteArrayView)> sink) { _sink = std::move(sink); }
    // Hands what the buffer holds to the sink.
    void flush();

    // The bytes written so far, those already handed to the sink included.
    qsizetype size() const { return _flushed + _size; }
    // The text written so far (without a sink); the writer is empty afterwards.
    QByteArray take();

    // The real's form alone, as `real` writes it; empty for a value that is not finite.
    static QByteArray realText(double value);

private:
    void _value();
    char* _room(qsizetype n);
    void _put(std::string_view bytes);
    void _put(char c);
    void _escaped(std::string_view utf8);
    void _realDigits(double value);

    QByteArray _buffer;
    qsizetype _size = 0;
    std::function<void(QByteArrayView)> _sink;
    qsizetype _flushed = 0;
    // Whether the open container already holds a value (a comma goes before the next).
    bool _needComma = false;
    bool _afterKey = false;
};

} // namespace tavlo
