#include "tavlo/core/app_error.h"

namespace tavlo {

AppError::AppError(QString message)
    : _message(std::move(message))
    , _utf8(_message.toStdString())
{
}

} // namespace tavlo
