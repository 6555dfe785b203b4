#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The questions of saving a table as a file, behind an interface so that tests can answer them.
class TableSaveDialogs {
public:
    virtual ~TableSaveDialogs() = default;
    // The platform's save dialog for a file of type `suffix` ("csv"): the chosen path, or none
    // when cancelled. The dialog does not ask about replacing a file: the caller asks about the
    // name it will really write.
    virtual QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& suffix)
        = 0;
    // Whether the existing file `path` may be replaced; false when the question is dismissed.
    virtual QFuture<bool> confirmReplace(const QString& path) = 0;
};

} // namespace tavlo
