// The repairs of the data check's findings.
#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/fifo_engine.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/maintenance/mnt_session.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/image_service.h"
#include "tavlo/services/maintenance.h"

#include <QDateTime>

#include <algorithm>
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
            const QString aNa = Maintenance::cleanName(item->aNa);
            const QString eNa = Maintenance::cleanName(item->eNa);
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
            if (!item || Maintenance::cleanCode(item->code) != fix->code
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

// What the shrinking of the big pictures has done so far.
struct ShrinkRun {
    size_t rows = 0;
    int rewritten = 0;
    Maintenance::Progress progress;

    void reached(size_t row)
    {
        if (progress)
            progress(double(row) / double(rows));
    }
};

// The pictures of row `id`, the run's `index`th, shrunk and written back; a row gone since the
// ids were read is passed over.
QFuture<void> shrinkRow(
    db::AppDatabase* database, const std::shared_ptr<ShrinkRun>& run, qint64 id, size_t index)
{
    auto before = std::make_shared<std::vector<std::optional<QString>>>();
    return Flow(database, nullptr)
        .then([database, id] { return database->health().pictureRow(id); })
        .then([before](const std::optional<PictureTexts>& texts) {
            if (!texts)
                throw Flow::Finish();
            before->assign(texts->begin(), texts->end());
            return ImageService::shrinkAllInBackground(*before);
        })
        .then([database, id, before](const std::vector<std::optional<QString>>& after) {
            // Pictures that do not decode stay as they are: such a row is not rewritten.
            if (after.size() != before->size() || after == *before)
                return QtFuture::makeReadyFuture(0);
            PictureTexts row;
            std::copy(after.begin(), after.end(), row.begin());
            return database->health().writePictureRow(id, row);
        })
        .then([run, index](int written) {
            if (written > 0)
                ++run->rewritten;
            run->reached(index + 1);
        })
        .start();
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
    return Flow(database, nullptr)
        .then([database] { return database->health().bigPictureIds(ImageService::bigLimit); })
        // One row after the other: a row's pictures are held only while it is shrunk.
        .then([database, run](const std::vector<qint64>& ids) {
            run->rows = ids.size();
            Flow rows(database, nullptr);
            for (size_t i = 0; i < ids.size(); ++i)
                rows.then([database, run, id = ids[i], i] { return shrinkRow(database, run, id, i); });
            return rows.start();
        })
        .startAnswering([run] { return run->rewritten; });
}

} // namespace tavlo
