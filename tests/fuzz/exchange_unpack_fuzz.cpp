// Whole files into the container's unpack, as the ERP import hands them over: archives, damaged
// archives, bare text, anything.
#include "exchange_fuzz_common.h"
#include "tavlo/core/app_error.h"
#include "tavlo/services/tavlo_file.h"

#include <QChar>

#include <cstddef>
#include <cstdint>

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ExchangeLimits limits = fuzz::exchangeFuzzLimits();
    QString text;
    try {
        text = TavloFile::unpack(bytes, limits);
    } catch (const AppError&) {
        // Format errors are the answer to bad input; anything else escapes and is reported.
        return 0;
    }
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == QChar(0xFEFF)))
        ++i;
    if (i >= text.size() || text[i] != u'{')
        fuzz::exchangeFuzzFail("an unpacked text does not begin with {");
    // A text that begins with U+FEFF packs to bytes that begin with a byte-order mark, which
    // unpacking rightly drops.
    const bool marked = text.startsWith(QChar(0xFEFF));
    if (!marked && text.size() <= 64 * 1024 && TavloFile::unpack(TavloFile::pack(text), limits) != text)
        fuzz::exchangeFuzzFail("pack and unpack do not give back the text");
    return 0;
}
