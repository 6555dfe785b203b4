/*
 * Tests item pictures and item attributes with their choices. The picture tests save through the
 * catalogue or insert rows directly, because a save leaves one row per item while the readers must
 * also cope with several. The attribute tests save the same attribute repeatedly and compare its
 * choice rows, which are flagged and revived by name instead of removed, so that their ids last.
 * The static helpers that turn a stored row or text into a list are tested without a database.
 */
#include "catalogue_fixture.h"
#include "tavlo/db/catalogue/catalogue_db.h"

namespace tavlo::db::test {
namespace {

using tavlo::test::spinUntil;

// ---- Pictures

class PicturesTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        mid = item("أ");
    }
    SqlRows rows() { return select("SELECT * FROM tblMatImage WHERE Mid = ? ORDER BY ID", { mid }); }
    // Goes past saveItemPictures, so an item can have several rows and blanks in any slot, which a
    // save does not leave.
    void rawRow(qint64 m, const QString& image, const SqlValue& image2 = {}, const SqlValue& image3 = {})
    {
        exec("INSERT INTO tblMatImage (Mid, Image, Image2, Image3) VALUES (?, ?, ?, ?)",
            { m, image, image2, image3 }, { "tblMatImage" });
    }
    qint64 mid = 0;
};

TEST_F(PicturesTest, ASaveKeepsOneRowOfAtMostFivePictures)
{
    const std::vector<std::optional<QString>> seven { "p1", "p2", "p3", "p4", "p5", "p6", "p7" };
    await(db().catalogue().saveItemPictures(mid, seven));
    ASSERT_EQ(rows().size(), 1u);
    // The sixth and seventh pictures are cut without an error.
    EXPECT_EQ(await(db().catalogue().itemPictures(mid)), (QStringList { "p1", "p2", "p3", "p4", "p5" }));
    EXPECT_EQ(rows()[0].value("pName").toText(), "Pic1");

    // Blanks and gaps are dropped; the slots after the last picture are NULL.
    await(db().catalogue().saveItemPictures(mid, { QString(), "a", std::nullopt, "b" }));
    const SqlRows r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("Image").toText(), "a");
    EXPECT_EQ(r[0].value("Image2").toText(), "b");
    EXPECT_TRUE(r[0].value("Image3").isNull());

    await(db().catalogue().saveItemPictures(mid, {}));
    EXPECT_TRUE(rows().empty());
    // A list of nothing but blanks acts like an empty one: no row is written.
    await(db().catalogue().saveItemPictures(mid, { QString(), std::nullopt }));
    EXPECT_TRUE(rows().empty());
}

TEST_F(PicturesTest, ReadersTakeEveryRowInIdOrder)
{
    rawRow(mid, "a1", "a2", "a3");
    rawRow(mid, "", "b2", "b3");
    rawRow(mid, "c1");
    const qint64 other = item("ب");
    rawRow(other, "", "", "o3");
    const qint64 bare = item("ت");
    // With no picture in any slot, this item must be missing from the maps below, not present with
    // an empty list.
    rawRow(bare, "", "");

    // The three rows hold six pictures, a1, a2, a3, b2, b3 and c1. The limit of five applies to
    // the item, not to each row, so c1 is left out.
    EXPECT_EQ(await(db().catalogue().itemPictures(mid)), (QStringList { "a1", "a2", "a3", "b2", "b3" }));
    EXPECT_EQ(await(db().catalogue().allItemPictures()),
        (std::map<qint64, QStringList> { { mid, { "a1", "a2", "a3", "b2", "b3" } }, { other, { "o3" } } }));
    // Only the first slot counts, and the lowest row that has one wins.
    EXPECT_EQ(await(db().catalogue().itemImages()), (std::map<qint64, QString> { { mid, "a1" } }));
    // The second row has a blank first slot too, so the third row's c1 comes next; b2 does not
    // stand in for it.
    exec("UPDATE tblMatImage SET Image = '' WHERE Image = 'a1'", {}, { "tblMatImage" });
    EXPECT_EQ(await(db().catalogue().itemImages()), (std::map<qint64, QString> { { mid, "c1" } }));
}

TEST(PicturesOf, LeavesOutEmptyAndMissingSlots)
{
    MatImage row;
    row.image = "";
    row.image2 = "x";
    row.image3 = std::nullopt;
    row.image4 = "";
    row.image5 = "y";
    EXPECT_EQ(CatalogueDb::picturesOf(row), (QStringList { "x", "y" }));
}

// ---- Attributes

class AttributesTest : public CatalogueTest {
protected:
    // With an id, only the id is set and aNa is ignored, which is why later calls pass an empty
    // name. Without one, a new attribute is made.
    qint64 saveX(const QString& aNa, const QStringList& names, std::optional<qint64> id = std::nullopt)
    {
        XCentersCompanion x;
        if (id)
            x.id = *id;
        else
            x.aNa = aNa;
        return await(db().catalogue().saveXCenter(x, names));
    }
    struct Choice {
        qint64 id;
        QString aNa;
        qint64 number;
        qint64 isDelete;
        bool operator==(const Choice&) const = default;
    };
    // Reads the table itself, in id order, so that dropped choices show up as well.
    std::vector<Choice> choicesOf(qint64 xid)
    {
        std::vector<Choice> out;
        for (const SqlRow& r : select("SELECT * FROM tblXCenterDetails WHERE XId = ? ORDER BY Id", { xid })) {
            out.push_back({ r.value("Id").toInt(), r.value("ANa").toText(), r.value("Number").toInt(),
                r.value("IsDelete").toInt() });
        }
        return out;
    }
    // Goes through the catalogue and keeps its order. An unknown attribute and one without live
    // choices both give an empty list.
    std::vector<QString> liveNames(qint64 xid)
    {
        for (const XCenterDef& d : await(db().catalogue().xCenterDefs())) {
            if (d.attribute.id == xid) {
                std::vector<QString> names;
                for (const XCenterChoice& c : d.choices)
                    names.push_back(c.aNa);
                return names;
            }
        }
        return {};
    }
};

TEST_F(AttributesTest, ChoicesAreRenumberedDroppedAndRevivedByName)
{
    const qint64 size = saveX("المقاس", { "small", "medium", "large" });
    EXPECT_EQ(scalar("SELECT Number FROM tblXCenter WHERE Id = ?", { size }).toInt(), 1);
    const std::vector<Choice> first = choicesOf(size);
    ASSERT_EQ(first.size(), 3u);
    const qint64 small = first[0].id, medium = first[1].id, large = first[2].id;

    // Numbers follow the new order, so large goes from 3 to 1 and small from 1 to 2. The dropped
    // medium is only flagged and keeps its old 2.
    saveX({}, { "large", "small" }, size);
    EXPECT_EQ(choicesOf(size),
        (std::vector<Choice> {
            { small, "small", 2, 0 }, { medium, "medium", 2, 1 }, { large, "large", 1, 0 } }));
    EXPECT_EQ(liveNames(size), (std::vector<QString> { "large", "small" }));

    // The old choice comes back with its id; names are trimmed and blank lines take no number.
    saveX({}, { "  medium ", "", "   ", "small" }, size);
    EXPECT_EQ(choicesOf(size),
        (std::vector<Choice> {
            { small, "small", 2, 0 }, { medium, "medium", 1, 0 }, { large, "large", 1, 1 } }));

    // A known name given twice ends at its later number; a new name given twice is inserted twice.
    saveX({}, { "small", "new", "small", "new" }, size);
    // The positions are small 1, new 2, small 3, new 4. The one row for small takes 1 and then 3,
    // while each "new" gets a row of its own, numbered 2 and 4.
    const std::vector<Choice> now = choicesOf(size);
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[0], (Choice { small, "small", 3, 0 }));
    EXPECT_EQ(now[3].aNa, "new");
    EXPECT_EQ(now[3].number, 2);
    EXPECT_EQ(now[4].number, 4);

    // A text attribute ends with no live choice.
    saveX({}, {}, size);
    EXPECT_TRUE(liveNames(size).empty());
    // The three first choices and the two named "new" are all still stored, merely flagged.
    EXPECT_EQ(count("tblXCenterDetails", QStringLiteral("XId = %1").arg(size)), 5);
}

TEST_F(AttributesTest, NewAttributesAreNumberedAfterEveryRow)
{
    const qint64 a = saveX("أ", {});
    // Puts the highest number on a deleted row. The next attribute must get 7 + 1 = 8, so deleted
    // rows count too.
    exec("UPDATE tblXCenter SET IsDelete = 1, Number = 7 WHERE Id = ?", { a }, { "tblXCenter" });
    const qint64 b = saveX("ب", {});
    EXPECT_EQ(scalar("SELECT Number FROM tblXCenter WHERE Id = ?", { b }).toInt(), 8);
    EXPECT_EQ(scalar("SELECT length(GUID) FROM tblXCenter WHERE Id = ?", { b }).toInt(), 36);
}

TEST_F(AttributesTest, AFailedSaveWritesNoChoice)
{
    XCentersCompanion x;
    x.aNa = "أ";
    x.guid = "dup";
    await(db().catalogue().saveXCenter(x, {}));
    // The GUID is already taken and no id is set, so the insert of the attribute fails and its two
    // choices must not be stored either.
    EXPECT_ANY_THROW(await(db().catalogue().saveXCenter(x, { "a", "b" })));
    EXPECT_EQ(count("tblXCenter"), 1);
    EXPECT_EQ(count("tblXCenterDetails"), 0);
}

TEST_F(AttributesTest, DeleteIsRefusedWhileLiveLinesAnswerTheAttribute)
{
    const qint64 mid = item("أ");
    // The ids 5, 15 and 50 share a digit, so a search that matched part of an id would wrongly
    // refuse to delete 5.
    exec("INSERT INTO tblXCenter (Id, GUID, ANa) VALUES (5, 'g5', 'خمسة'), (15, 'g15', 'ا'), (50, 'g50', "
         "'ب'), "
         "(6, 'g6', 'ستة')",
        {}, { "tblXCenter" });
    const auto answers = [](qint64 id) { return XAnswer::encode({ { id, 1, "x", 0 } }); };
    move(mid, 22, 1, -1, 0, answers(15));
    move(mid, 22, 1, -1, 0, answers(50));
    move(mid, 22, 1, -1, /*isDelete*/ 1, answers(5));
    // A text that only mentions the pattern inside an answer does not count.
    move(mid, 22, 1, -1, 0, XAnswer::encode({ { 15, 3, "\"Id\":6,", 0 } }));
    // The only line that answers 5 is deleted, so it does not block the delete.
    EXPECT_TRUE(await(db().catalogue().deleteXCenter(5)));
    EXPECT_TRUE(await(db().catalogue().deleteXCenter(6)));

    // The deletes above flagged 5 and 6; this makes them live again, so that the refusal below can
    // be seen in IsDelete.
    exec("UPDATE tblXCenter SET IsDelete = 0", {}, { "tblXCenter" });
    move(mid, 22, 1, -1, 0, answers(5));
    EXPECT_FALSE(await(db().catalogue().deleteXCenter(5)));
    EXPECT_EQ(scalar("SELECT IsDelete FROM tblXCenter WHERE Id = 5").toInt(), 0);
    EXPECT_FALSE(await(db().catalogue().deleteXCenter(15)));
}

TEST_F(AttributesTest, AnItemsAttributesAreTheLiveOnesItNames)
{
    const qint64 a = saveX("أ", { "1", "2" });
    const qint64 b = saveX("ب", {});
    const qint64 c = saveX("ت", {});
    await(db().catalogue().deleteXCenter(c));
    Mat m;
    // The order is mixed on purpose. The deleted c and the unknown 999 drop out, and a comes
    // before b although the list names b first.
    m.xCenterList = CatalogueDb::xCenterListJson({ c, b, 999, a });
    const std::vector<XCenterDef> defs = await(db().catalogue().xCentersFor(m));
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].attribute.id, a);
    EXPECT_EQ(defs[0].choices.size(), 2u);
    EXPECT_EQ(defs[1].attribute.id, b);
    m.xCenterList = "[]";
    EXPECT_TRUE(await(db().catalogue().xCentersFor(m)).empty());

    // Declared before the stream, so it is destroyed after it; the callback writes here by
    // reference.
    std::vector<std::vector<XCenter>> seen;
    auto stream
        = db().catalogue().watchXCenters(nullptr, [&](const std::vector<XCenter>& x) { seen.push_back(x); });
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    // Only a and b: the deleted c is not sent.
    EXPECT_EQ(seen[0].size(), 2u);
    saveX("ث", {});
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].size(), 3u);
}

TEST(XCenterList, ReadsOnlyAWellFormedList)
{
    // One bad entry empties the whole list instead of being skipped: in the fifth case the valid 3
    // is lost because "5" is a string. A fraction is no fault and is cut, so 3.9 gives 3.
    const struct {
        const char* text;
        std::vector<qint64> ids;
    } cases[] = {
        { "[]", {} },
        { "", {} },
        { R"([{"Id":3},{"Id":7}])", { 3, 7 } },
        { R"([{"Id":3.9}])", { 3 } },
        { R"([{"Id":3},{"Id":"5"}])", {} },
        { R"([{"Id":3},{}])", {} },
        { R"([{"Id":3},4])", {} },
        { R"({"Id":3})", {} },
        { "[{", {} },
    };
    for (const auto& k : cases)
        EXPECT_EQ(CatalogueDb::xCenterIds(QString::fromUtf8(k.text)), k.ids) << k.text;
    // Compares the exact text, without spaces; it is the same form that the reader accepts above.
    EXPECT_EQ(CatalogueDb::xCenterListJson({ 3, 7 }), R"([{"Id":3},{"Id":7}])");
    EXPECT_EQ(CatalogueDb::xCenterListJson({}), "[]");
}

} // namespace
} // namespace tavlo::db::test
