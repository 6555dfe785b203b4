// Writing an accepted ERP exchange file into the shop: one transaction for the master data and the
// link, then the FIFO re-cost, then on a first import the currency and shop name.
#include "tavlo/services/olvane_import.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/erp_import/erp_import_types.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace tavlo {

namespace {

void takeShopSettings(Settings& settings, const QString& mainCode, const QString& storeName)
{
    if (!mainCode.isEmpty())
        settings.setCurrency(mainCode);
    if (settings.shopName().trimmed().isEmpty() && !storeName.isEmpty())
        settings.setShopName(storeName);
}

} // namespace

QFuture<OlvaneImportResult> OlvaneImport::apply(
    db::AppDatabase& db, Settings& settings, OlvaneImportPlan plan)
{
    // Whole seconds: what the database keeps, so the link's time matches the rows'.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const bool first = plan.mode == OlvaneImportMode::first;
    const QString storeName = plan.link.storeName;
    db::AppDatabase* database = &db;
    QPointer<Settings> keep(&settings);
    // A file's picture may declare any size; the decoders stop at the service's limit.
    ImageService::limitDecoding();

    db::ErpImportInput input;
    input.file = plan.fileData;
    input.first = first;
    input.now = now;
    input.linkKey = QString::fromLatin1(OlvaneLink::metaKey);
    input.linkText = [link = plan.link, asOf = plan.asOf, first, now](const std::optional<QString>& text) {
        const std::optional<OlvaneLink> stored = OlvaneLink::fromText(text);
        OlvaneLink next;
        next.key = link.key;
        next.company = link.company;
        next.storeName = link.storeName;
        next.branchName = link.branchName;
        next.boxGuid = link.boxGuid;
        next.asOf = !first && stored ? stored->asOf : asOf;
        next.importedAt = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        return next.toText();
    };
    // On the database thread itself: the import's transaction waits on no other worker.
    input.shrinkPictures
        = [](std::vector<std::optional<QString>> list) { return ImageService::shrinkAll(std::move(list)); };
    input.note = [](const QString& line) { Diag::log(QStringLiteral("olvane"), line); };
    QFuture<db::ErpImportWritten> written = db.exchange().erpImport(std::move(input));

    QObject* app = QCoreApplication::instance();
    return Flow(app, nullptr)
        .then([written] { return written; })
        // The import stays committed whatever the re-cost does; only the settings wait for it.
        .then([database, app](db::ErpImportWritten w) {
            return thenOn(database->posting().fifoRecost(), app, [w](QFuture<int> recost) {
                recost.waitForFinished(); // rethrows the failure
                return w;
            });
        })
        .then([first, keep, storeName](const db::ErpImportWritten& w) {
            if (first && keep)
                takeShopSettings(*keep, w.mainCode, storeName);
            return OlvaneImportResult { w.itemsNew, w.itemsUpdated, w.partiesNew, w.partiesUpdated };
        })
        // Written without an answer: the file was closed under the import. The flow ends with
        // that failure.
        .finally([](Flow::Ending how) {
            if (how == Flow::Ending::stopped)
                throw DatabaseClosedError();
        })
        .startAnswering();
}

} // namespace tavlo
