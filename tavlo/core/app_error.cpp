/*
 * Keeps an AppError's text also as UTF-8, so the pointer from what() lives as long as the error.
 */
#include "tavlo/core/app_error.h"

namespace tavlo {

AppError::AppError(QString message)
    : _message(std::move(message))
    , _utf8(_message.toStdString())
{
}

QString errorMessage(const std::exception_ptr& error)
{
    try {
        // Needs a non-null pointer; the handlers run from the most derived type down.
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace tavlo
