// The import preview: what a file would add and update, and whether it may be imported at all.
#include "tavlo/services/olvane_import.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/services/error_text_kind.h"

#include <QSet>

namespace tavlo {

namespace {

using Json = OlvaneImport::Json;

// Live rows whose GUID is not one of the sample set's, of the tables the shop's own work fills.
// Groups count unless their English name marks them as samples; parked tickets, count drafts and
// transfers count whatever they hold.
const QString kOwnDataSql = QStringLiteral(
    "SELECT"
    " (SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0 AND GUID NOT IN (SELECT Guid FROM tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND GUID NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblSaleInvoice WHERE IsDelete = 0 AND Guid NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblBayInvoice WHERE IsDelete = 0 AND Guid NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblTakePayment WHERE IsDelete = 0 AND Guid NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblMatSettlement WHERE IsDelete = 0"
    "    AND Guid NOT IN (SELECT Guid FROM tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblMatCategory WHERE IsDelete = 0 AND ENa NOT LIKE '%(sample)')"
    " + (SELECT COUNT(*) FROM tblTavloHeld)"
    " + (SELECT COUNT(*) FROM tblTavloCount)"
    " + (SELECT COUNT(*) FROM tblMatTransfer WHERE IsDelete = 0)"
    " AS n");

bool ownData(db::DbContext& c)
{
    return c.scalar(kOwnDataSql).toInt() > 0;
}

QSet<QString> column(db::DbContext& c, const QString& sql, bool lower)
{
    const db::SqlRows rows = c.select(sql);
    QSet<QString> out;
    out.reserve(qsizetype(rows.size()));
    for (const db::SqlRow& row : rows) {
        const QString text = row.at(0).toText();
        out.insert(lower ? text.toLower() : text);
    }
    return out;
}

OlvaneImportPlan buildPlan(db::DbContext& c, std::shared_ptr<const Json> data)
{
    const Json& file = *data;
    OlvaneImportPlan plan;
    plan.fileData = data;
    const auto linkValue = file.find("link");
    std::optional<OlvaneLink> link
        = linkValue == file.end() ? std::nullopt : OlvaneLink::fromJson(*linkValue);
    // parse refuses such a file; a caller that skipped it gets the same answer.
    if (!link)
        throw KindedError(ErrorKind::format, QString(OlvaneImport::notOlvane));
    plan.link = std::move(*link);
    plan.oldLink
        = OlvaneLink::fromText(db::schema_setup::metaGet(c, QString::fromLatin1(OlvaneLink::metaKey)));
    const bool sameSource = plan.oldLink && plan.oldLink->key == plan.link.key;
    plan.mode = sameSource ? OlvaneImportMode::refresh : OlvaneImportMode::first;
    const auto asOf = file.find("asOf");
    plan.asOf = asOf == file.end() ? QString() : OlvaneImport::textForm(*asOf);
    if (plan.oldLink && !sameSource)
        plan.block = OlvaneImportBlock::otherLink;
    else if (!plan.oldLink && ownData(c))
        plan.block = OlvaneImportBlock::notEmpty;

    QSet<QString> itemGuids;
    QSet<QString> itemCodes;
    QSet<QString> partyGuids;
    if (plan.mode == OlvaneImportMode::refresh) {
        itemGuids = column(c, QStringLiteral("SELECT GUID FROM tblMats"), true);
        itemCodes
            = column(c, QStringLiteral("SELECT Code FROM tblMats WHERE IsDelete = 0 AND Code <> ''"), false);
        partyGuids = column(c, QStringLiteral("SELECT GUID FROM tblCustSupp"), true);
    }
    for (const Json* item : OlvaneImport::_rows(file, "tblMats")) {
        const QString code = OlvaneImport::_s0(*item, "Code");
        const bool known = itemGuids.contains(OlvaneImport::_s0(*item, "GUID").toLower())
            || (!code.isEmpty() && itemCodes.contains(code));
        ++(known ? plan.itemsUpdated : plan.itemsNew);
    }
    for (const Json* party : OlvaneImport::_rows(file, "tblCustSupp")) {
        const bool known = partyGuids.contains(OlvaneImport::_s0(*party, "GUID").toLower());
        ++(known ? plan.partiesUpdated : plan.partiesNew);
    }
    plan.groupCount = int(OlvaneImport::_rows(file, "tblMatCategory").size());
    return plan;
}

} // namespace

QFuture<OlvaneImportPlan> OlvaneImport::plan(db::AppDatabase& db, std::shared_ptr<const Json> data)
{
    return db.run([data = std::move(data)](db::DbContext& c) { return buildPlan(c, data); });
}

QFuture<bool> OlvaneImport::hasOwnData(db::AppDatabase& db)
{
    return db.run([](db::DbContext& c) { return ownData(c); });
}

} // namespace tavlo
