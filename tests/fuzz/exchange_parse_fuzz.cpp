// Whole files into the ERP import's acceptance test, then every reader over what it accepted, as
// the plan and the apply read it.
#include "exchange_fuzz_common.h"
#include "tavlo/core/app_error.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/olvane_link.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Declared outside the try so that the readers below run unguarded: only parse may refuse a
    // file with AppError, and an exception from a later reader ends the run as a finding.
    OlvaneImport::Json file;
    try {
        file = OlvaneImport::parse(bytes, fuzz::exchangeFuzzLimits());
    } catch (const AppError&) {
        return 0;
    }
    const std::optional<OlvaneLink> link = OlvaneLink::fromJson(file["link"]);
    if (!link || link->key.isEmpty())
        fuzz::exchangeFuzzFail("an accepted file has no link");
    // fromText gives an optional, so a text that fails to read back differs from link just as a
    // changed one does.
    if (OlvaneLink::fromText(link->toText()) != link)
        fuzz::exchangeFuzzFail("a link does not read back as written");
    (void)link->title();
    // Each top-level key is tried as a table name, "link" among them, so rows also meets values
    // that are not tables.
    for (const auto& [key, value] : file.items()) {
        for (const OlvaneImport::Json* row : OlvaneImport::rows(file, key.c_str())) {
            for (const auto& [column, cell] : row->items()) {
                const QString text = OlvaneImport::s0(&cell);
                if (text != text.trimmed())
                    fuzz::exchangeFuzzFail("_s0 is not trimmed");
                // Only text cells are held to a finite result; for other cells the call just has
                // to return.
                const double real = OlvaneImport::_d(*row, column.c_str());
                if (cell.is_string() && !std::isfinite(real))
                    fuzz::exchangeFuzzFail("a text read as a real that is not finite");
                (void)OlvaneImport::_i(*row, column.c_str());
                (void)OlvaneImport::_eq(text, text.toUpper());
            }
        }
    }
    return 0;
}
