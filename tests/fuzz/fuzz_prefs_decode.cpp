// The settings file's content: decode any bytes; what decodes encodes and decodes to itself.
#include "tavlo/services/safe_prefs_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using tavlo::SafePrefsStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<SafePrefsStore::Json> map = SafePrefsStore::decode(text);
    if (!map)
        return 0;
    const SafePrefsStore::Json copy = *map; // the store copies its map on every read
    const QByteArray encoded = SafePrefsStore::encode(copy);
    const std::optional<SafePrefsStore::Json> again = SafePrefsStore::decode(encoded);
    if (!again) {
        std::printf("an encoded map does not decode\n");
        std::abort();
    }
    // Invalid UTF-8 is written replaced, so only the second round must be exact.
    if (SafePrefsStore::encode(*again) != encoded) {
        std::printf("encode and decode do not round-trip\n");
        std::abort();
    }
    return 0;
}
