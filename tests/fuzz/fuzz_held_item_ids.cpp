// The item ids of a held ticket's JSON, from any stored text.
#include "tavlo/db/app_database.h"
#include "tavlo/db/posting/posting_db.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString json = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    tavlo::db::PostingDb::heldItemIds(json);
    return 0;
}
