// The import preview: what a file would add and update, and whether it may be imported at all.
#include "tavlo/services/olvane_import.h"

#include "tavlo/core/text_limits.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/erp_import/erp_import_types.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/text_too_long_error.h"

#include <QSet>

namespace tavlo {

namespace {

using Json = OlvaneImport::Json;

// The texts of the file that an apply stores, by the array that holds them; pictures are not
// among them (the picture service re-encodes those that are too big).
struct OlvaneStoredTexts {
    const char* table;
    const UiText* part;
    std::initializer_list<const char*> keys;
};

const OlvaneStoredTexts kOlvaneStoredTexts[] = {
    { "tblCList", &DataExchangeTexts::partCurrencies, { "GUID", "ANa", "ENa", "Code" } },
    { "tblUnits", &DataExchangeTexts::partUnits, { "GUID", "UNo", "ANa", "ENa" } },
    { "tblEmpProf", &DataExchangeTexts::partMethods, { "GUID", "ANa", "ENa" } },
    { "tblExpenses", &DataExchangeTexts::partExpenses, { "GUID", "ANa", "ENa" } },
    { "tblMatCategory", &DataExchangeTexts::partGroups, { "GUID", "CATNum", "ANa", "ENa" } },
    { "tblMats", &DataExchangeTexts::partItems,
        { "GUID", "Code", "ANa", "ENa", "UnitGuid", "Unit2Guid", "Unit3Guid", "CatGuid" } },
    { "tblCustSupp", &DataExchangeTexts::partParties, { "GUID", "ANa", "ENa", "Tel", "TaxNum", "Address" } },
};

[[noreturn]] void olvaneTooLong(const UiText& part, qsizetype row, const char* key, qsizetype length)
{
    const QStringList args { QString(), QString::number(row), QString::fromLatin1(key),
        QString::number(length), QString::number(textFieldMax) };
    auto say = [&](const L& l) {
        QStringList filled = args;
        filled[0] = part.of(l);
        return DataExchangeTexts::errTextTooLong.of(l, filled);
    };
    throw TextTooLongError(say(LEn()), say(LAr()));
}

// Refuses the whole file when one text it would store is beyond textFieldMax: a crafted file can
// carry a name of any size, and no shop's data has one.
void olvaneCheckTexts(const Json& file, const OlvaneLink& link)
{
    const std::pair<const char*, const QString*> linkTexts[] = { { "key", &link.key },
        { "company", &link.company }, { "storeName", &link.storeName }, { "branchName", &link.branchName },
        { "asOf", &link.asOf }, { "importedAt", &link.importedAt } };
    for (const auto& [key, text] : linkTexts) {
        if (textTooLong(*text))
            olvaneTooLong(DataExchangeTexts::partLink, 1, key, text->size());
    }
    if (link.boxGuid && textTooLong(*link.boxGuid))
        olvaneTooLong(DataExchangeTexts::partLink, 1, "boxGuid", link.boxGuid->size());
    if (const auto asOf = file.find("asOf"); asOf != file.end()) {
        const QString text = OlvaneImport::textForm(*asOf);
        if (textTooLong(text))
            olvaneTooLong(DataExchangeTexts::partLink, 1, "asOf", text.size());
    }
    for (const OlvaneStoredTexts& part : kOlvaneStoredTexts) {
        qsizetype row = 0;
        for (const Json* object : OlvaneImport::rows(file, part.table)) {
            ++row;
            for (const char* key : part.keys) {
                const auto value = object->find(key);
                // UTF-8 takes at least as many bytes as the text has UTF-16 units.
                if (value == object->end()
                    || (value->is_string()
                        && value->get_ref<const std::string&>().size() <= size_t(textFieldMax)))
                    continue;
                const QString text = OlvaneImport::s0(&*value);
                if (textTooLong(text))
                    olvaneTooLong(*part.part, row, key, text.size());
            }
        }
    }
}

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
    olvaneCheckTexts(file, *link);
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
    for (const Json* item : OlvaneImport::rows(file, "tblMats")) {
        const QString code = OlvaneImport::s0(*item, "Code");
        const bool known = itemGuids.contains(OlvaneImport::s0(*item, "GUID").toLower())
            || (!code.isEmpty() && itemCodes.contains(code));
        ++(known ? plan.itemsUpdated : plan.itemsNew);
    }
    for (const Json* party : OlvaneImport::rows(file, "tblCustSupp")) {
        const bool known = partyGuids.contains(OlvaneImport::s0(*party, "GUID").toLower());
        ++(known ? plan.partiesUpdated : plan.partiesNew);
    }
    plan.groupCount = int(OlvaneImport::rows(file, "tblMatCategory").size());
    return plan;
}

} // namespace

QFuture<OlvaneImportPlan> OlvaneImport::plan(db::AppDatabase& db, std::shared_ptr<const Json> data)
{
    // The counting runs where the reads answer, on the worker, off the UI thread.
    return db.exchange()
        .erpImportFacts(QString::fromLatin1(OlvaneLink::metaKey))
        .then([data = std::move(data)](const db::ErpImportFacts& facts) { return buildPlan(facts, data); });
}

QFuture<bool> OlvaneImport::hasOwnData(db::AppDatabase& db)
{
    return db.exchange().erpHasOwnData();
}

} // namespace tavlo
