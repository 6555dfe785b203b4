// The import preview: what a file would add and update, and whether it may be imported at all.
#include "tavlo/services/olvane_import.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/erp_import/erp_import_types.h"
#include "tavlo/services/error_text_kind.h"

#include <QSet>

namespace tavlo {

namespace {

using Json = OlvaneImport::Json;

OlvaneImportPlan buildPlan(const db::ErpImportFacts& facts, std::shared_ptr<const Json> data)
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
    plan.oldLink = OlvaneLink::fromText(facts.storedLink);
    const bool sameSource = plan.oldLink && plan.oldLink->key == plan.link.key;
    plan.mode = sameSource ? OlvaneImportMode::refresh : OlvaneImportMode::first;
    const auto asOf = file.find("asOf");
    plan.asOf = asOf == file.end() ? QString() : OlvaneImport::textForm(*asOf);
    if (plan.oldLink && !sameSource)
        plan.block = OlvaneImportBlock::otherLink;
    else if (!plan.oldLink && facts.ownData)
        plan.block = OlvaneImportBlock::notEmpty;

    // A first import adds everything.
    const bool refresh = plan.mode == OlvaneImportMode::refresh;
    const QSet<QString> none;
    const QSet<QString>& itemGuids = refresh ? facts.itemGuids : none;
    const QSet<QString>& itemCodes = refresh ? facts.itemCodes : none;
    const QSet<QString>& partyGuids = refresh ? facts.partyGuids : none;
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
    // The counting runs where the reads answer, on the worker, off the UI thread.
    return db.erpImportFacts(QString::fromLatin1(OlvaneLink::metaKey))
        .then([data = std::move(data)](const db::ErpImportFacts& facts) { return buildPlan(facts, data); });
}

QFuture<bool> OlvaneImport::hasOwnData(db::AppDatabase& db)
{
    return db.erpHasOwnData();
}

} // namespace tavlo
