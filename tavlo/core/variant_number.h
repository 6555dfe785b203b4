#pragma once

#include <QMetaType>
#include <QVariant>

namespace tavlo {

// Whether a value that came through a channel or a JSON map holds a number of any width; a text
// that looks like one does not count.
inline bool isNumberVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace tavlo
