#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>

namespace tavlo {

// A PDF read from bytes in memory. The reader goes on reading from its device while pages are
// asked for, so the bytes and the device live exactly as long as the document.
class PdfBytesDocument {
public:
    explicit PdfBytesDocument(const QByteArray& pdf)
        : _bytes(pdf)
        , _buffer(&_bytes)
    {
        _buffer.open(QIODevice::ReadOnly);
        _document.load(&_buffer);
    }
    PdfBytesDocument(const PdfBytesDocument&) = delete;
    PdfBytesDocument& operator=(const PdfBytesDocument&) = delete;

    // Read, with at least one page.
    bool readable() const
    {
        return _document.status() == QPdfDocument::Status::Ready && _document.pageCount() > 0;
    }
    QPdfDocument& document() { return _document; }

private:
    QByteArray _bytes;
    QBuffer _buffer;
    QPdfDocument _document;
};

} // namespace tavlo
