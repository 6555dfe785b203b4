#pragma once

#include <QtGlobal>

namespace tavlo {

// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or code points above
// U+10FFFF.
bool isUtf8(const char* data, qsizetype size);

} // namespace tavlo
