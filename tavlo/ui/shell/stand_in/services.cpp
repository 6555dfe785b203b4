#include "tavlo/ui/shell/stand_in/services.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

namespace tavlo {

QFuture<void> PdfService::warmLogo(Settings*)
{
    return QtFuture::makeReadyFuture();
}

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
    return _db->backupTo(path)
        .then([keep, path, folder] {
            Diag::log(QStringLiteral("backup"), QStringLiteral("auto backup ok: ") + path);
            QDir dir(folder);
            QStringList files
                = dir.entryList({ QStringLiteral("tavlo-backup*.sqlite") }, QDir::Files, QDir::Name);
            while (files.size() > 10)
                dir.remove(files.takeFirst());
            return true;
        })
        .onFailed([fail](const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
            return false;
        })
        .then(QCoreApplication::instance(), [keep](bool ok) {
            if (ok && keep)
                keep->recordBackup(true);
        });
}

QFuture<bool> showDataRepair(const ControlContext&, Settings*, db::AppDatabase*,
    std::function<QFuture<void>()>, std::function<QFuture<void>()>)
{
    Diag::log(QStringLiteral("app"), QStringLiteral("data repair is not available in this build"));
    return QtFuture::makeReadyFuture(false);
}

QFuture<void> Money::syncSymbol(db::AppDatabase& database, Settings& settings)
{
    QPointer<Settings> keep(&settings);
    return database
        .run([](db::DbContext& c) -> std::optional<QString> {
            const auto row = c.selectFirst(QStringLiteral(
                "SELECT Code, ANa FROM tblCList WHERE IsMain = 1 ORDER BY IsDelete, CID LIMIT 1"));
            if (!row)
                return std::nullopt;
            const QString code = row->value(QStringLiteral("Code")).toText();
            return code.isEmpty() ? row->value(QStringLiteral("ANa")).toText() : code;
        })
        .then(QCoreApplication::instance(), [keep](std::optional<QString> symbol) {
            if (symbol && keep && keep->currency() != *symbol)
                keep->setCurrency(*symbol);
        });
}

QFuture<void> ListWarmup::run(db::AppDatabase&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavlo
