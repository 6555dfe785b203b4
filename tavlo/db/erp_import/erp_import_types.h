#pragma once

// What the ERP import hands the database and gets back: the decoded exchange file with the parts
// the writer cannot make itself (the link record's text, the re-encoding of pictures, the notes
// for the log), and the counts of what it wrote.
#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db {

struct ErpImportInput {
    // The decoded file object.
    std::shared_ptr<const nlohmann::ordered_json> file;
    // A first import: the file's data replaces the shop's catalogue and documents.
    bool first = true;
    // Whole seconds: the rows' UpdatedAt.
    QDateTime now;
    // The meta key of the link record, and its new text made from the stored one (or none).
    QString linkKey;
    std::function<QString(const std::optional<QString>& stored)> linkText;
    // The pictures of one item re-encoded, slot for slot; called on the worker inside the
    // transaction, so it does the work there and waits on no other thread.
    std::function<std::vector<std::optional<QString>>(std::vector<std::optional<QString>>)> shrinkPictures;
    // A line for the log about a value the import had to replace.
    std::function<void(const QString&)> note;
};

struct ErpImportWritten {
    int itemsNew = 0;
    int itemsUpdated = 0;
    int partiesNew = 0;
    int partiesUpdated = 0;
    // The Code of the file's main currency, empty when it has none.
    QString mainCode;
};

// What the preview of an import reads of the shop.
struct ErpImportFacts {
    // The stored text of the link record.
    std::optional<QString> storedLink;
    // Whether the shop holds data of its own (beyond the sample set and the defaults).
    bool ownData = false;
    // Every item's GUID and every party's GUID, lower-cased; the codes of the live items.
    QSet<QString> itemGuids;
    QSet<QString> itemCodes;
    QSet<QString> partyGuids;
};

} // namespace tavlo::db
