#pragma once

#include <QString>

namespace tavlo {

class L;

// The name of a document type code in the catalogue's language; empty for any other code.
QString docTypeName(const L& l, int type);

} // namespace tavlo
