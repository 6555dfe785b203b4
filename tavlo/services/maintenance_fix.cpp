// The repairs of the data check's findings.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/maintenance/mnt_session.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/maintenance.h"

#include <QDateTime>
#include <QPromise>

#include <cmath>
#include <memory>

namespace tavlo {

// Named, so that the helpers stay apart from other files of a unity batch.
namespace maintenance_fix {

using db::MntSession;
using namespace db::maintenance;

// The rows the finding's repair changed; a payload of another shape than its kind's is skipped.
int repairOne(MntSession& c, MntKind kind, const MntPayload& payload, const QDateTime& now)
{
    switch (kind) {
    case MntKind::nameSpaces:
        if (const auto* mid = std::get_if<qint64>(&payload)) {
            const std::optional<ItemTexts> item = c.itemTexts(*mid);
            if (!item)
                return 0;
            const QString aNa = Maintenance::_cleanName(item->aNa);
            const QString eNa = Maintenance::_cleanName(item->eNa);
            // A name that cleans to nothing is the user's to write, never blanked here.
            if (aNa.isEmpty() || (aNa == item->aNa && eNa == item->eNa))
                return 0;
            return c.writeItemNames(*mid, aNa, eNa, now);
        }
        return 0;
    case MntKind::codeSpaces:
        if (const auto* fix = std::get_if<MntItemCode>(&payload)) {
            const std::optional<ItemTexts> item = c.itemTexts(fix->itemId);
            // The code may have been changed by hand since the check.
            if (!item || Maintenance::_cleanCode(item->code) != fix->code
                || c.codeTaken(fix->code, fix->itemId))
                return 0;
            return c.writeItemCode(fix->itemId, fix->code, now);
        }
        return 0;
    case MntKind::priceText:
    case MntKind::priceBad:
        if (const auto* fix = std::get_if<MntPriceFix>(&payload)) {
            // A price row needs its item.
            if (!std::isfinite(fix->value) || !c.itemTexts(fix->itemId))
                return 0;
            return c.writePrice(fix->itemId, fix->column, fix->value);
        }
        return 0;
    case MntKind::qtyText:
        if (const auto* fix = std::get_if<MntQtyFix>(&payload))
            return std::isfinite(fix->value) ? c.writeOpeningQuantity(fix->itemId, fix->value) : 0;
        return 0;
    case MntKind::unitBad:
        if (const auto* fix = std::get_if<MntUnitFix>(&payload))
            return fix->unit == 2 || fix->unit == 3 ? c.dropUnit(fix->itemId, fix->unit) : 0;
        return 0;
    case MntKind::scaleDigits:
        if (const auto* mid = std::get_if<qint64>(&payload))
            return c.resetScaleDigits(*mid);
        return 0;
    case MntKind::lineOrphan:
        if (const auto* vid = std::get_if<qint64>(&payload))
            return c.deleteLine(*vid);
        return 0;
    case MntKind::invoiceLTotal:
        if (const auto* fix = std::get_if<MntInvoiceTotal>(&payload))
            return std::isfinite(fix->value) ? c.writeInvoiceLTotal(fix->table, fix->guid, fix->value) : 0;
        return 0;
    case MntKind::invoiceRate:
        if (const auto* guid = std::get_if<QString>(&payload))
            return c.resetInvoiceRate(*guid);
        return 0;
    case MntKind::voucherLTotal:
        if (const auto* fix = std::get_if<MntVoucherTotal>(&payload))
            return std::isfinite(fix->value) ? c.writeVoucherLTotal(fix->guid, fix->value) : 0;
        return 0;
    default:
        return 0;
    }
}

struct ShrinkRun {
    QPromise<int> promise;
    std::vector<qint64> ids;
    size_t next = 0;
    int rewritten = 0;
    Maintenance::Progress progress;

    void fail()
    {
        promise.setException(std::current_exception());
        promise.finish();
    }
    void advance()
    {
        if (progress)
            progress(double(next) / double(ids.size()));
    }
};

void shrinkNext(db::AppDatabase* database, const std::shared_ptr<ShrinkRun>& run)
{
    if (run->next >= run->ids.size()) {
        run->promise.addResult(run->rewritten);
        run->promise.finish();
        return;
    }
    const qint64 id = run->ids[run->next++];
    whenFinished(database->health().pictureRow(id), database,
        [database, run, id](QFuture<std::optional<PictureTexts>> read) {
            std::optional<PictureTexts> texts;
            try {
                texts = read.result();
            } catch (...) {
                run->fail();
                return;
            }
            if (!texts) { // gone since the ids were read
                shrinkNext(database, run);
                return;
            }
            std::vector<std::optional<QString>> before(texts->begin(), texts->end());
            whenFinished(ImageService::shrinkAllInBackground(before), database,
                [database, run, id, before](QFuture<std::vector<std::optional<QString>>> shrunk) {
                    std::vector<std::optional<QString>> after;
                    try {
                        after = shrunk.result();
                    } catch (...) {
                        run->fail();
                        return;
                    }
                    // Pictures that do not decode stay as they are: such a row is not rewritten.
                    if (after.size() != before.size() || after == before) {
                        run->advance();
                        shrinkNext(database, run);
                        return;
                    }
                    PictureTexts row;
                    std::copy(after.begin(), after.end(), row.begin());
                    whenFinished(database->health().writePictureRow(id, row), database,
                        [database, run](QFuture<int> written) {
                            try {
                                if (written.result() > 0)
                                    ++run->rewritten;
                            } catch (...) {
                                run->fail();
                                return;
                            }
                            run->advance();
                            shrinkNext(database, run);
                        });
                });
        });
}

} // namespace maintenance_fix

QFuture<int> Maintenance::fix(MntKind kind, const std::vector<MntIssue>& findings, Progress progress)
{
    using namespace maintenance_fix;
    std::vector<MntPayload> payloads;
    for (const MntIssue& issue : findings) {
        if (issue.kind == kind && issue.hasPayload())
            payloads.push_back(issue.payload);
    }
    if (payloads.empty() || !mntFixable(kind))
        return QtFuture::makeReadyFuture(0);
    if (kind == MntKind::pictureBig)
        return shrinkPictures(std::move(progress));
    if (kind == MntKind::fifoCost) {
        db::FifoRecostOptions options;
        options.progress = [progress](int done, int total) {
            if (progress)
                progress(total == 0 ? 1.0 : double(done) / double(total));
        };
        return _db->posting().fifoRecost(std::move(options));
    }
    return _db->health().maintenanceRepair(
        [kind, payloads = std::move(payloads)](MntSession& c) {
            const QDateTime now = QDateTime::currentDateTime();
            int changed = 0;
            for (const MntPayload& payload : payloads)
                changed += repairOne(c, kind, payload, now);
            return changed;
        },
        kind == MntKind::qtyText);
}

QFuture<int> Maintenance::shrinkPictures(Progress progress)
{
    using namespace maintenance_fix;
    db::AppDatabase* database = _db;
    auto run = std::make_shared<ShrinkRun>();
    run->progress = std::move(progress);
    QFuture<int> answer = run->promise.future();
    run->promise.start();
    whenFinished(database->health().bigPictureIds(ImageService::bigLimit), database,
        [database, run](QFuture<std::vector<qint64>> read) {
            try {
                run->ids = read.result();
            } catch (...) {
                run->fail();
                return;
            }
            shrinkNext(database, run);
        });
    return answer;
}

} // namespace tavlo
