#include "tavlo/ui/shell/stand_in/services.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

namespace tavlo {

QString BackupService::fileName(const QString& shopName, const QDateTime& at)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_\\x{0600}-\\x{06FF}]+"));
    QString name = QStringLiteral("tavlo-backup");
    if (!shopName.isEmpty())
        name += u'-' + QString(shopName).replace(other, QStringLiteral("_"));
    return name + at.toString(QStringLiteral("-yyyyMMdd-HHmm")) + QStringLiteral(".sqlite");
}

QFuture<void> BackupService::autoBackup(const QString& folder, Settings* settings, const QString& shopName)
{
    if (folder.trimmed().isEmpty() || !_db)
        return QtFuture::makeReadyFuture();
    QPointer<Settings> keep(settings);
    const QString quoted = QStringLiteral("\"") + folder + QStringLiteral("\"");
    auto fail = [keep, quoted](const QString& why) {
        Diag::log(
            QStringLiteral("backup"), QStringLiteral("auto backup FAILED into %1: %2").arg(quoted, why));
        if (keep)
            keep->recordBackup(false, why);
    };
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot create the folder"));
        return QtFuture::makeReadyFuture();
    }
    const QString path = QDir(folder).filePath(fileName(shopName, QDateTime::currentDateTime()));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    whenFinished(_db->backupTo(path), QCoreApplication::instance(),
        [keep, path, folder, fail, promise](QFuture<void> done) {
            try {
                done.waitForFinished();
                Diag::log(QStringLiteral("backup"), QStringLiteral("auto backup ok: ") + path);
                QDir dir(folder);
                QStringList files
                    = dir.entryList({ QStringLiteral("tavlo-backup*.sqlite") }, QDir::Files, QDir::Name);
                while (files.size() > 10)
                    dir.remove(files.takeFirst());
                if (keep)
                    keep->recordBackup(true);
            } catch (const std::exception& e) {
                fail(QString::fromUtf8(e.what()));
            } catch (...) {
                fail(QStringLiteral("unknown failure"));
            }
            promise->finish();
        });
    return promise->future();
}

QFuture<bool> showDataRepair(const ControlContext&, Settings*, db::AppDatabase*,
    std::function<QFuture<void>()>, std::function<QFuture<void>()>)
{
    Diag::log(QStringLiteral("app"), QStringLiteral("data repair is not available in this build"));
    return QtFuture::makeReadyFuture(false);
}

QFuture<void> ListWarmup::run(db::AppDatabase&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
