#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace tavlo {

// The platform's dialog for opening several picture files, behind an interface so that tests can
// answer it.
class PictureFilesDialog {
public:
    virtual ~PictureFilesDialog() = default;
    // Opens the dialog with one filter named `filterName` over the file name `patterns` ("*.jpg").
    // Yields the chosen paths in the dialog's order; empty when cancelled.
    virtual QFuture<QStringList> openPictures(const QString& filterName, const QStringList& patterns) = 0;
};

} // namespace tavlo
