#pragma once

#include "tavlo/db/app_error.h"

namespace tavlo::db {

// A document whose stored row is logically deleted may not be saved again: its moves would count in
// stock and costs under a head that no list shows.
class DeletedDocumentError : public AppError {
public:
    explicit DeletedDocumentError(const QString& guid);
    const QString& guid() const noexcept { return _guid; }

private:
    QString _guid;
};

} // namespace tavlo::db
