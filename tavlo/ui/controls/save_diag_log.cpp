#include "tavlo/ui/controls/save_diag_log.h"

#include "tavlo/core/flow.h"
#include "tavlo/services/diag_export.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tavlo {

namespace {

// The save dialog has already been answered: the export writes where it was told.
class DiagLogChosenPath : public SaveFileChooser {
public:
    explicit DiagLogChosenPath(QString path)
        : _path(std::move(path))
    {
    }
    std::optional<QString> choosePath(const QString&, const QByteArray&, const QString&) override
    {
        return _path;
    }

private:
    QString _path;
};

} // namespace

QFuture<void> saveDiagLog(QWidget* where, std::shared_ptr<TableSaveDialogs> dialogs, const QString& title,
    const QString& saved, FileOps* files)
{
    const QString name = diagExportName(QDateTime::currentMSecsSinceEpoch());
    // The dialogs' waits are the screen's: once it goes nothing more is asked, written or said.
    auto path = std::make_shared<std::optional<QString>>();
    QFuture<void> asked = Flow(where, nullptr)
                              .then([dialogs, title, name] {
                                  return dialogs->chooseSavePath(title, name, QStringLiteral("txt"));
                              })
                              .then([dialogs, path](const std::optional<QString>& chosen) {
                                  if (!chosen || chosen->isEmpty())
                                      return QtFuture::makeReadyFuture(false);
                                  *path = chosen;
                                  return QFileInfo::exists(*chosen) ? dialogs->confirmReplace(*chosen)
                                                                    : QtFuture::makeReadyFuture(true);
                              })
                              .then([path](bool write) {
                                  if (!write)
                                      path->reset();
                              })
                              .start();
    // The chosen file is written whatever happens to the screen meanwhile; each answer of the
    // dialogs is said, a failed write is the future's.
    QPointer<QWidget> screen(where);
    return Flow(QCoreApplication::instance(), nullptr)
        .then([asked] { return asked; })
        .then([path, files] {
            if (!*path)
                return QtFuture::makeReadyFuture();
            return runFileJob([to = **path, files] {
                DiagLogChosenPath chosen(to);
                exportDiagLog(chosen, files);
            });
        })
        .then([screen, saved] {
            if (screen)
                ContextX::snack(screen, saved);
        })
        .start();
}

} // namespace tavlo
