#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The platform's dialog for opening one spreadsheet file (xlsx, csv or txt), behind an interface
// so that tests can answer it.
class SheetFileDialog {
public:
    virtual ~SheetFileDialog() = default;
    // The chosen path, or none when cancelled.
    virtual QFuture<std::optional<QString>> openSheet(const QString& filterName) = 0;
};

} // namespace tavlo
