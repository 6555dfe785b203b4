// Item pictures and item attributes with their choices.
#include "tavlo/db/catalogue/catalogue.h"

#include "tavlo/db/schema/tables.h"
#include "tavlo/db/x_answer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavlo::db::catalogue {

namespace {

using Json = nlohmann::ordered_json;

const QString kImages = QStringLiteral("tblMatImage");
const QString kXCenters = QStringLiteral("tblXCenter");
const QString kChoices = QStringLiteral("tblXCenterDetails");

constexpr int kPictureSlots = 5;

} // namespace

std::vector<XCenter> liveXCenters(DbContext& c)
{
    return selectRows<XCentersTable>(
        c, QStringLiteral("SELECT * FROM tblXCenter WHERE IsDelete = 0 ORDER BY Number ASC, Id ASC"));
}

// ---- Pictures

QStringList picturesOf(const MatImage& row)
{
    QStringList texts;
    if (!row.image.isEmpty())
        texts << row.image;
    for (const std::optional<QString>* slot : { &row.image2, &row.image3, &row.image4, &row.image5 }) {
        if (*slot && !(*slot)->isEmpty())
            texts << **slot;
    }
    return texts;
}

// Replaces the item's pictures as a whole: its rows are deleted and at most one new row is
// written, in one transaction. Absent and empty texts are dropped and the rest move up, so {"a",
// null, "b"} is stored as image "a" and image2 "b". Texts after the fifth kept one are ignored.
void saveItemPictures(DbContext& c, qint64 mid, const std::vector<std::optional<QString>>& texts)
{
    QStringList kept;
    for (const std::optional<QString>& t : texts) {
        if (t && !t->isEmpty() && kept.size() < kPictureSlots)
            kept << *t;
    }
    c.transaction([&] {
        c.execute(QStringLiteral("DELETE FROM tblMatImage WHERE Mid = ?"), { mid }, { kImages });
        // Leaves only the lambda, so the DELETE still commits and the item ends without a row.
        // Below this point kept[0] is sure to exist.
        if (kept.isEmpty())
            return;
        auto slot = [&](int i) { return i < kept.size() ? Field<QString>(kept[i]) : Field<QString>::null(); };
        MatImagesCompanion row;
        row.mid = mid;
        row.image = kept[0];
        row.image2 = slot(1);
        row.image3 = slot(2);
        row.image4 = slot(3);
        row.image5 = slot(4);
        insertRow(c, row);
    });
}

QStringList itemPictures(DbContext& c, qint64 mid)
{
    QStringList texts;
    for (const MatImage& row : selectRows<MatImagesTable>(
             c, QStringLiteral("SELECT * FROM tblMatImage WHERE Mid = ? ORDER BY ID ASC"), { mid }))
        texts << picturesOf(row);
    // Several rows of one item are read in ID order and joined, so together they can hold more
    // than five texts; the cut keeps the first five.
    return texts.mid(0, kPictureSlots);
}

std::map<qint64, QStringList> allItemPictures(DbContext& c)
{
    std::map<qint64, QStringList> pictures;
    for (const MatImage& row :
        selectRows<MatImagesTable>(c, QStringLiteral("SELECT * FROM tblMatImage ORDER BY ID ASC"))) {
        const QStringList texts = picturesOf(row);
        if (texts.isEmpty())
            continue;
        // The entry is created only once a row has a text to give, so an item without pictures has
        // no key in the map.
        QStringList& list = pictures[row.mid];
        for (const QString& t : texts) {
            if (list.size() < kPictureSlots)
                list << t;
        }
    }
    return pictures;
}

std::map<qint64, QString> itemImages(DbContext& c)
{
    // Only the first slot: the tiles show one picture, and pictures are large.
    std::map<qint64, QString> images;
    // Descending order makes the lowest ID win, since later rows overwrite earlier ones: with rows
    // 3 and 7 for the same item, 7 is stored first and 3 then replaces it. A row whose Image is
    // empty replaces nothing.
    for (const SqlRow& row :
        c.select(QStringLiteral("SELECT Mid, Image FROM tblMatImage ORDER BY ID DESC"))) {
        const QString image = row.value(QStringLiteral("Image")).toText();
        if (!image.isEmpty())
            images[row.value(QStringLiteral("Mid")).toInt()] = image;
    }
    return images;
}

// ---- Attributes

qint64 saveXCenter(DbContext& c, XCentersCompanion row, const QStringList& names)
{
    return c.transaction([&] {
        qint64 id = 0;
        if (row.id.hasValue()) {
            id = row.id.value();
            row.id = Field<qint64>::absent();
            row.updatedAt = QDateTime::currentDateTime();
            updateRows(c, row, QStringLiteral("Id = ?"), { id });
        } else {
            // Rows marked deleted count towards the maximum, so their numbers are not handed out
            // again. With numbers 1, 2 and a deleted 3 the next is 4; an empty table gives 1.
            const qint64 next
                = c.scalar(QStringLiteral("SELECT IFNULL(MAX(Number),0)+1 AS n FROM tblXCenter")).toInt(1);
            if (!row.guid.hasValue())
                row.guid = newGuid();
            if (row.number.isAbsent())
                row.number = next;
            id = insertRow(c, row);
        }

        // Deleted choices are read too, so a name that comes back revives its old row and keeps
        // its Id.
        const std::vector<XCenterChoice> before = selectRows<XCenterDetailsTable>(
            c, QStringLiteral("SELECT * FROM tblXCenterDetails WHERE XId = ? ORDER BY Id ASC"), { id });
        std::unordered_set<qint64> keptIds;
        qint64 number = 0;
        for (const QString& raw : names) {
            const QString name = raw.trimmed();
            if (name.isEmpty())
                continue;
            // Counts only the names that are not blank: "Red", " ", "Blue" get Red 1 and Blue 2.
            ++number;
            // The comparison is exact, case included. Where several stored rows share the name,
            // the lowest Id is taken because `before` is sorted by Id.
            const auto found = std::find_if(
                before.begin(), before.end(), [&](const XCenterChoice& ch) { return ch.aNa == name; });
            if (found != before.end()) {
                c.execute(
                    QStringLiteral("UPDATE tblXCenterDetails SET IsDelete = 0, Number = ? WHERE Id = ?"),
                    { number, found->id }, { kChoices });
                keptIds.insert(found->id);
            } else {
                XCenterDetailsCompanion choice;
                choice.guid = newGuid();
                choice.xId = id;
                choice.number = number;
                choice.aNa = name;
                keptIds.insert(insertRow(c, choice));
            }
        }
        // Choices no longer named are marked, not removed, which is what lets a later save find
        // and revive them.
        for (const XCenterChoice& ch : before) {
            if (!keptIds.count(ch.id))
                c.execute(QStringLiteral("UPDATE tblXCenterDetails SET IsDelete = 1 WHERE Id = ?"), { ch.id },
                    { kChoices });
        }
        return id;
    });
}

bool deleteXCenter(DbContext& c, qint64 id)
{
    // Line answers always write "Id" first, followed by a colon, the id and a comma.
    const QString pattern = QStringLiteral("%\"Id\":%1,%").arg(id);
    // For id 7 the pattern is %"Id":7,% and the comma keeps it from matching id 70. Moves marked
    // deleted do not hold an attribute back.
    const qint64 used
        = c.scalar(
               QStringLiteral("SELECT COUNT(*) AS n FROM tblMatMoves WHERE IsDelete = 0 AND XCenter LIKE ?"),
               { pattern })
              .toInt();
    if (used > 0)
        return false;
    // The choices are left as they are; xCenterDefs passes over them once their attribute is no
    // longer live.
    c.execute(QStringLiteral("UPDATE tblXCenter SET IsDelete = 1, UpdatedAt = ? WHERE Id = ?"),
        { QDateTime::currentDateTime(), id }, { kXCenters });
    return true;
}

std::vector<XCenterDef> xCenterDefs(DbContext& c)
{
    std::vector<XCenterDef> defs;
    for (XCenter& x : liveXCenters(c))
        defs.push_back({ std::move(x), {} });
    const std::vector<XCenterChoice> choices = selectRows<XCenterDetailsTable>(
        c, QStringLiteral("SELECT * FROM tblXCenterDetails WHERE IsDelete = 0 ORDER BY Number ASC, Id ASC"));
    // Maps an attribute's id to its index in `defs`, so one pass over the choices places them all
    // without a query for each attribute. `defs` must not be reordered after this.
    std::unordered_map<qint64, size_t> position;
    for (size_t i = 0; i < defs.size(); ++i)
        position.emplace(defs[i].attribute.id, i);
    for (const XCenterChoice& ch : choices) {
        const auto it = position.find(ch.xId);
        if (it != position.end())
            defs[it->second].choices.push_back(ch);
    }
    return defs;
}

// All or nothing: one element that is no object, or has no whole number under "Id", empties the
// result, so [{"Id":3},{}] gives no ids and not just 3. Callers cannot tell bad text from an empty
// array.
std::vector<qint64> xCenterIds(const QString& text)
{
    // The last argument turns exceptions off; text that does not parse comes back as a discarded
    // value, tested next.
    const Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_array())
        return {};
    std::vector<qint64> ids;
    ids.reserve(decoded.size());
    for (const Json& element : decoded) {
        if (!element.is_object())
            return {};
        const auto it = element.find("Id");
        if (it == element.end())
            return {};
        const std::optional<qint64> id = jsonWholeNumber(*it);
        if (!id)
            return {};
        ids.push_back(*id);
    }
    return ids;
}

// Writes the form xCenterIds reads back: 3 and 5 become [{"Id":3},{"Id":5}], and no ids give an
// empty array.
QString xCenterListJson(const std::vector<qint64>& ids)
{
    Json list = Json::array();
    for (qint64 id : ids) {
        Json o = Json::object();
        o["Id"] = id;
        list.push_back(std::move(o));
    }
    return compactJson(list);
}

// The result follows the attributes' own order, not that of `ids`. Unknown or deleted ids are left
// out, and a repeated id gives one entry.
std::vector<XCenterDef> xCenterDefsOf(DbContext& c, const std::vector<qint64>& ids)
{
    const std::unordered_set<qint64> wanted(ids.begin(), ids.end());
    std::vector<XCenterDef> defs = xCenterDefs(c);
    defs.erase(std::remove_if(defs.begin(), defs.end(),
                   [&](const XCenterDef& d) { return !wanted.count(d.attribute.id); }),
        defs.end());
    return defs;
}

} // namespace tavlo::db::catalogue
