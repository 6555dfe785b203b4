#include "tavlo/ui/controls/save_diag_log.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/services/diag_export.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <exception>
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

// One run of the export: the dialogs' answers in turn, then the write, then the end.
struct DiagLogSave {
    QPointer<QWidget> where;
    std::shared_ptr<TableSaveDialogs> dialogs;
    QString saved;
    FileOps* files = nullptr;
    std::shared_ptr<QPromise<void>> done = std::make_shared<QPromise<void>>();

    void say() const
    {
        if (where)
            ContextX::snack(where, saved);
        done->finish();
    }

    void fail(const std::exception_ptr& error) const
    {
        if (error)
            done->setException(error);
        done->finish();
    }

    // Calls `then(answer)` on the UI thread once `future` has its answer; fails the run on an
    // error and ends it quietly when there is no answer.
    template <typename T, typename F> void next(QFuture<T> future, F then) const
    {
        if (!where) {
            done->finish();
            return;
        }
        whenFinished(future, where.data(), [self = *this, then](QFuture<T> answered) mutable {
            try {
                answered.waitForFinished(); // rethrows the failure
                if (answered.resultCount() == 0) {
                    self.done->finish();
                    return;
                }
                then(answered.result());
            } catch (...) {
                self.fail(std::current_exception());
            }
        });
    }

    void write(const QString& path) const
    {
        FileOps* to = files;
        QFuture<void> written = runFileJob([path, to] {
            DiagLogChosenPath chosen(path);
            exportDiagLog(chosen, to);
        });
        // The chosen file is written whatever happens to the screen meanwhile.
        whenFinished(written, QCoreApplication::instance(), [self = *this](QFuture<void> ended) {
            try {
                ended.waitForFinished(); // rethrows the failure
            } catch (...) {
                self.fail(std::current_exception());
                return;
            }
            self.say();
        });
    }
};

} // namespace

QFuture<void> saveDiagLog(QWidget* where, std::shared_ptr<TableSaveDialogs> dialogs, const QString& title,
    const QString& saved, FileOps* files)
{
    DiagLogSave run { where, std::move(dialogs), saved, files };
    run.done->start();
    QFuture<void> ended = run.done->future();
    const QString name = diagExportName(QDateTime::currentMSecsSinceEpoch());
    run.next(run.dialogs->chooseSavePath(title, name, QStringLiteral("txt")),
        [run](const std::optional<QString>& path) {
            if (!path || path->isEmpty()) {
                run.say();
                return;
            }
            if (!QFileInfo::exists(*path)) {
                run.write(*path);
                return;
            }
            const QString chosen = *path;
            run.next(run.dialogs->confirmReplace(chosen), [run, chosen](bool replace) {
                if (replace)
                    run.write(chosen);
                else
                    run.say();
            });
        });
    return ended;
}

} // namespace tavlo
