// The export for the ERP: every table's live rows in the exchange file's vocabulary, written as
// one compact JSON text while they are read.
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/erp_export/compact_json_writer.h"
#include "tavlo/db/erp_export/erp_export.h"
#include "tavlo/db/kinded_error.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/sql_cursor.h"

#include <QDateTime>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tavlo::db {

// Finds a top-level member by a linear scan over members, whose begin and size are byte positions
// in json. The result is a view into json, not a copy, so it holds only while the bundle lives and
// json is unchanged. A key that was not written gives an empty view; a written member has at least
// some JSON text, so the two cases stay apart.
QByteArrayView ExportBundle::value(QByteArrayView key) const
{
    for (const Member& member : members) {
        if (QByteArrayView(member.key) == key)
            return QByteArrayView(json.constData() + member.begin, member.size);
    }
    return {};
}

// Tells a member that was left out from one that was written, whatever its value. This matters for
// "link", which build() writes only when linkJson gives a text.
bool ExportBundle::has(QByteArrayView key) const
{
    return std::any_of(members.begin(), members.end(),
        [&](const Member& member) { return QByteArrayView(member.key) == key; });
}

namespace erp_export {

// Named, so that the helpers stay apart from other files of a unity batch.
namespace bundle_writer {

// With is_transparent here and std::equal_to<> beside it, the GUID containers can be searched with
// a string_view straight from the cursor, so no std::string is built for a lookup. It relies on
// std::hash giving a string_view the same value as a std::string of the same characters.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Local key -> GUID of the rows a reference may name, held as its JSON text (quoted, escaped as
// the writer escapes it): a year's lines look up millions. By position for the usual keys, which
// run from 1 without many gaps.
class Guids {
public:
    // Replaces the whole content with the rows of `sql`, which must give the key in column 0 and
    // the GUID in column 1. The rows are gathered first because the choice between the two stores
    // needs the highest key and the row count. Views handed out by find() before this call no
    // longer hold after it.
    void read(DbContext& c, const QString& sql)
    {
        std::vector<std::pair<qint64, std::string>> rows;
        qint64 top = 0;
        bool dense = true;
        c.each(sql, {}, [&](const SqlCursor& r) {
            CompactJsonWriter text(64);
            text.text(r.utf8(1));
            const QByteArray json = text.take();
            rows.emplace_back(r.integer(0), std::string(json.constData(), size_t(json.size())));
            dense = dense && r.integer(0) >= 0;
            top = std::max(top, r.integer(0));
        });
        // Decides whether a vector indexed by key is worth its gaps. With 1000 rows the bound is
        // 3024, so a top key of 3000 is stored by position; with 3 rows it is 1030, so a top key
        // of 5000 goes to the map. A negative key rules the vector out, since it cannot be an
        // index. No rows at all counts as dense and leaves one empty slot.
        dense = dense && top <= 2 * qint64(rows.size()) + 1024;
        _dense.clear();
        _sparse.clear();
        if (dense)
            _dense.resize(size_t(top) + 1);
        for (auto& [id, json] : rows) {
            if (dense)
                _dense[size_t(id)] = std::move(json);
            else
                _sparse.emplace(id, std::move(json));
        }
    }
    // The GUID's JSON text, or none (an empty view).
    std::string_view find(qint64 id) const
    {
        // A filled map means read() chose it: the map is chosen only when some row has a negative
        // or a far too high key, so it then holds at least one entry. Otherwise the vector
        // answers, with a range check first, because a reference may name a key beyond the highest
        // one read.
        if (!_sparse.empty()) {
            const auto found = _sparse.find(id);
            return found == _sparse.end() ? std::string_view() : std::string_view(found->second);
        }
        return id >= 0 && size_t(id) < _dense.size() ? std::string_view(_dense[size_t(id)])
                                                     : std::string_view();
    }

private:
    // An empty text for a key no row has (a GUID's JSON text is never empty: it has its quotes).
    std::vector<std::string> _dense;
    std::unordered_map<qint64, std::string> _sparse;
};

// A document whose lines are written inside it: its fields before "Lines" as JSON text (the
// opening brace included, the closing one not).
struct DocHead {
    // An offset into DocBatch::headText rather than a view, since that text is still growing, and
    // may move in memory, while the heads are read.
    qsizetype begin = 0;
    qsizetype size = 0;
};

// A table of documents with lines, and the key that orders it.
struct DocTable {
    // Selects the SELECT and the field list in readHeads(). Tables of the same kind share one
    // statement, so both invoice tables must have the columns it names.
    enum Kind { invoices, settlements, transfers };
    // Used both as the member's key in the export and as the table name put into the SQL text.
    // Like `key`, it is inserted as it stands and not bound, so it must be a plain identifier from
    // the code.
    const char* name;
    const char* key;
    Kind kind;
};

// One live stock move of an exported document, held until every line of its document is known.
struct Line {
    // Holds numbers and offsets only, with the two strings kept in DocBatch::lineTexts, so that
    // sorting a batch moves flat records and a line needs no allocation of its own.
    qint64 vid = 0;
    qint64 ord = 0;
    qint64 mid = 0;
    qint64 uid = 0;
    qint64 wid = 0;
    double quant = 0;
    double price = 0;
    double cu = 0;
    double dis = 0;
    double taxRateLn = 0;
    double taxTotal = 0;
    double price1 = 0;
    double bookQty = 0;
    double countQty = 0;
    qsizetype text = 0; // LnGuid, then XCenter, in the text store
    quint32 lnGuidSize = 0;
    quint32 xCenterSize = 0;
    // Position of the document in its batch's docs, not a database key. It means nothing outside
    // that batch.
    qint32 doc = 0;
    qint32 iType = 0;
    qint32 unit = 0;
    qint32 mode = 0;
    // The null flags are kept beside the values because the number alone cannot tell a null column
    // from a stored 0, and writeLines() treats the two differently.
    bool uidNull = false;
    bool widNull = false;
    bool xCenterNull = false;
    bool bookNull = false;
    bool countNull = false;
};

// Writes the values of one row at a time, naming the row in the message of a value that JSON
// cannot hold. One per thread that writes.
class RowWriter {
public:
    explicit RowWriter(CompactJsonWriter& w)
        : _w(w)
    {
    }

    // The row that the values being written belong to. A view into the row being written, which
    // outlives every message made of it.
    void row(const char* table, std::string_view guid)
    {
        // Must be called before the row's first real(), whose error message names this table and
        // GUID. Both are kept as pointers, not copied, so they must not be used once the cursor
        // has moved on or the line texts are gone.
        _table = table;
        _guid = guid;
    }
    void real(const char* key, double value)
    {
        // The key goes out before the value is tried, so after the throw the text ends in a key
        // without a value and cannot be continued. JSON has no number for infinity or NaN, which
        // is why a value can be refused here instead of being written as something else.
        _w.key(key);
        if (!_w.real(value))
            throw KindedError(ErrorKind::range,
                QStringLiteral("%1 row %2: %3 is %4, which the exchange file cannot hold")
                    .arg(QLatin1String(_table), QString::fromUtf8(_guid.data(), qsizetype(_guid.size())),
                        QLatin1String(key), QString::number(value)));
    }
    void integer(const char* key, qint64 value)
    {
        _w.key(key);
        _w.integer(value);
    }
    void text(const char* key, std::string_view value)
    {
        _w.key(key);
        _w.text(value);
    }
    void textOrNull(const char* key, const SqlCursor& r, int column)
    {
        _w.key(key);
        if (r.isNull(column))
            _w.null();
        else
            _w.text(r.utf8(column));
    }
    // The GUID of the row `id` names among `rows`, or null: for a missing reference, the empty
    // one (`isEmpty`) and one naming no row alike.
    void ref(const char* key, const Guids& rows, qint64 id, bool isEmpty)
    {
        // The text found is already quoted and escaped by Guids::read(), so it goes out with
        // raw(); text() would quote it a second time.
        _w.key(key);
        const std::string_view found = isEmpty ? std::string_view() : rows.find(id);
        if (found.empty())
            _w.null();
        else
            _w.raw(found);
    }
    void date(const char* key, qint64 secs)
    {
        // The column holds whole seconds and exportDateText() takes microseconds, hence the
        // factor. Such a value has no part below the millisecond, so the text ends in ".000".
        _w.key(key);
        const QByteArray text = exportDateText(secs * 1'000'000);
        _w.text(std::string_view(text.constData(), size_t(text.size())));
    }

private:
    CompactJsonWriter& _w;
    const char* _table = "";
    std::string_view _guid;
};

// A batch of documents read and not yet written: their heads' text (each from its opening brace
// to before "Lines") and their lines, grouped by document, then by Ord and key: those of document
// d are lines[lineStart[d]] up to lines[lineStart[d + 1]].
struct DocBatch {
    QByteArray headText;
    std::vector<DocHead> docs;
    std::vector<Line> lines;
    // Has one entry more than docs, so that the last document's end can be read the same way as
    // the others'.
    std::vector<qsizetype> lineStart;
    std::string lineTexts;
};

// Builds one export and is then used up: build() moves the members out and _claimed stays filled.
// _w receives the main text from the calling thread, except inside writeDocuments(), where a
// second thread writes it while the calling thread reads the next heads into _heads. The object
// must stay where it was made, since _rows and the two RowWriters point into it.
class BundleWriter {
public:
    explicit BundleWriter(DbContext& c, std::function<void(QByteArrayView)> sink)
        : _c(c)
        , _w(qsizetype(1) << 20)
    {
        // During writeDocuments() the main text is written from another thread, so a sink must not
        // count on being called from the thread that started the export.
        if (sink)
            _w.setSink(std::move(sink));
    }

    ExportBundle build(const ExportRequest& shop);

private:
    // The helpers write through the writer of the thread's present text: the main text, or the
    // heads of a batch while they are read.
    void row(const char* table, std::string_view guid) { _rows->row(table, guid); }
    void real(const char* key, double value) { _rows->real(key, value); }
    void integer(const char* key, qint64 value) { _rows->integer(key, value); }
    void text(const char* key, std::string_view value) { _rows->text(key, value); }
    void textOrNull(const char* key, const SqlCursor& r, int column) { _rows->textOrNull(key, r, column); }
    void ref(const char* key, const Guids& rows, qint64 id, bool isEmpty)
    {
        _rows->ref(key, rows, id, isEmpty);
    }
    void date(const char* key, qint64 secs) { _rows->date(key, secs); }
    // The position is taken after the key has been written, so the recorded span covers the value
    // alone. Members do not nest: endMember() closes the last one begun, so keys inside a member's
    // value go straight to the writer.
    void beginMember(const char* key)
    {
        _w.key(key);
        _members.push_back({ QByteArray(key), _w.size(), 0 });
    }
    void endMember() { _members.back().size = _w.size() - _members.back().begin; }

    // A table whose columns are written as they are read, GUID first: the SELECT gives them in
    // the order of `columns`.
    struct PlainColumn {
        const char* key;
        // Selects both the cursor's read and the JSON form. A nullable column that must come out
        // as null does not fit here, as none of the three kinds writes a null.
        enum Kind { text, real, integer } kind;
    };
    void writePlainRows(const char* member, const QString& sql, std::initializer_list<PlainColumn> columns);

    void readLookups();
    void writeCurrencies();
    void writeUnits();
    void writeMethods();
    void writeExpenses();
    void writeAttributes();
    void writeGroups();
    void writeItems();
    void writeParties();
    qint64 readHeads(const DocTable& table, qint64 after, DocBatch& batch);
    void readLines(const DocTable& table, qint64 after, qint64 last, DocBatch& batch);
    void writeDocuments(const DocTable& table);
    void writeBatch(RowWriter& out, const DocBatch& batch);
    void writeVouchers();
    void writeSettlements();
    void writeStores();
    void writeOpenings();
    void writeTransfers();
    void writeLines(RowWriter& out, const DocBatch& batch, qint32 doc);

    DbContext& _c;
    CompactJsonWriter _w;
    std::vector<ExportBundle::Member> _members;

    // The lookups are filled by readLookups() before the first row is written and only searched
    // after that. This lets the reading thread and the writing thread of writeDocuments() use them
    // at the same time without a lock.
    Guids _currencies;
    Guids _units;
    Guids _methods;
    Guids _expenses;
    Guids _groups;
    Guids _items;
    Guids _parties;
    Guids _stores; // deleted ones included

    // The GUIDs of every document with lines written so far, in the order written: sale
    // invoices, purchase invoices, settlements, transfers.
    std::unordered_set<std::string, StringHash, std::equal_to<>> _claimed;
    // The heads of the batch being read, and which of its documents takes the lines of a GUID.
    CompactJsonWriter _heads;
    // Holds positions within the present batch, and only for GUIDs whose first document is in it.
    // readHeads() fills it and readLines() uses it, both on the calling thread.
    std::unordered_map<std::string, qint32, StringHash, std::equal_to<>> _docOf;

    RowWriter _mainRows { _w };
    RowWriter _headRows { _heads };
    // Where the row helpers write. Only the calling thread uses or changes this pointer; the
    // thread that writes batches has a RowWriter of its own, so it must not call the helpers.
    RowWriter* _rows = &_mainRows;
};

// Leaving deleted rows out here is what turns a reference to them into null in the export. Stores
// are the exception: writeStores() exports the deleted ones too, with their IsDelete mark, so a
// document in a closed store can still name it. Items and parties both use a key called MID but
// count separately, hence a lookup of their own for each.
void BundleWriter::readLookups()
{
    _currencies.read(_c, QStringLiteral("SELECT CID, GUID FROM tblCList WHERE IsDelete = 0"));
    _units.read(_c, QStringLiteral("SELECT UID, GUID FROM tblUnits WHERE IsDelete = 0"));
    _methods.read(_c, QStringLiteral("SELECT NatID, GUID FROM tblEmpProf WHERE IsDelete = 0"));
    _expenses.read(_c, QStringLiteral("SELECT ExpID, GUID FROM tblExpenses WHERE IsDelete = 0"));
    _groups.read(_c, QStringLiteral("SELECT CATID, GUID FROM tblMatCategory WHERE IsDelete = 0"));
    _items.read(_c, QStringLiteral("SELECT MID, GUID FROM tblMats WHERE IsDelete = 0"));
    _parties.read(_c, QStringLiteral("SELECT MID, GUID FROM tblCustSupp WHERE IsDelete = 0"));
    _stores.read(_c, QStringLiteral("SELECT WID, GUID FROM tblStocks"));
}

// The values are read by position: `columns` must have the same order and length as the SELECT.
// Column 0 must be the GUID, because it names the row if one of its real values is refused.
void BundleWriter::writePlainRows(
    const char* member, const QString& sql, std::initializer_list<PlainColumn> columns)
{
    beginMember(member);
    _w.beginArray();
    _c.each(sql, {}, [&](const SqlCursor& r) {
        row(member, r.utf8(0));
        _w.beginObject();
        int column = 0;
        for (const PlainColumn& c : columns) {
            switch (c.kind) {
            case PlainColumn::text:
                text(c.key, r.utf8(column));
                break;
            case PlainColumn::real:
                real(c.key, r.real(column));
                break;
            case PlainColumn::integer:
                integer(c.key, r.integer(column));
                break;
            }
            ++column;
        }
        _w.endObject();
    });
    _w.endArray();
    endMember();
}

void BundleWriter::writeCurrencies()
{
    writePlainRows("tblCList",
        QStringLiteral("SELECT GUID, ANa, ENa, Code, Price, IsMain, SubCnt FROM tblCList WHERE IsDelete = 0 "
                       "ORDER BY CID"),
        { { "GUID", PlainColumn::text }, { "ANa", PlainColumn::text }, { "ENa", PlainColumn::text },
            { "Code", PlainColumn::text }, { "Price", PlainColumn::real }, { "IsMain", PlainColumn::integer },
            { "SubCnt", PlainColumn::integer } });
}

void BundleWriter::writeUnits()
{
    writePlainRows("tblUnits",
        QStringLiteral("SELECT GUID, UNo, ANa, ENa FROM tblUnits WHERE IsDelete = 0 ORDER BY UID"),
        { { "GUID", PlainColumn::text }, { "UNo", PlainColumn::text }, { "ANa", PlainColumn::text },
            { "ENa", PlainColumn::text } });
}

void BundleWriter::writeMethods()
{
    writePlainRows("tblEmpProf",
        QStringLiteral(
            "SELECT GUID, ANa, ENa, Tp, IsActive FROM tblEmpProf WHERE IsDelete = 0 ORDER BY NatID"),
        { { "GUID", PlainColumn::text }, { "ANa", PlainColumn::text }, { "ENa", PlainColumn::text },
            { "Tp", PlainColumn::integer }, { "IsActive", PlainColumn::integer } });
}

void BundleWriter::writeExpenses()
{
    writePlainRows("tblExpenses",
        QStringLiteral("SELECT GUID, ANa, ENa FROM tblExpenses WHERE IsDelete = 0 ORDER BY ExpID"),
        { { "GUID", PlainColumn::text }, { "ANa", PlainColumn::text }, { "ENa", PlainColumn::text } });
}

void BundleWriter::writeAttributes()
{
    // The choices first, as JSON text per definition, so that each definition carries its own.
    std::unordered_map<qint64, QByteArray> choices;
    {
        CompactJsonWriter each;
        qint64 current = 0;
        bool open = false;
        // Stores the finished array under its definition and leaves `each` ready for the next one.
        // Without an open array it does nothing, so the final call is harmless when the table has
        // no live choices.
        const auto close = [&] {
            if (!open)
                return;
            each.endArray();
            choices[current] = each.take();
            open = false;
        };
        _c.each(
            QStringLiteral("SELECT XId, Id, GUID, Number, ANa, ENa FROM tblXCenterDetails WHERE IsDelete = 0 "
                           "ORDER BY XId, Id"),
            {}, [&](const SqlCursor& r) {
                // A new array starts where XId changes, which works because the rows come sorted
                // by XId. Rows with XId 3, 3 and 5 open an array at the first, close it and store
                // it under 3 at the third, and leave 5 to the close after the loop. The `open`
                // flag, and not a special value of `current`, marks the start, so an XId of 0 is
                // grouped like the others.
                if (!open || r.integer(0) != current) {
                    close();
                    current = r.integer(0);
                    each.beginArray();
                    open = true;
                }
                each.beginObject();
                each.key("Id");
                each.integer(r.integer(1));
                each.key("GUID");
                each.text(r.utf8(2));
                each.key("Number");
                each.integer(r.integer(3));
                each.key("ANa");
                each.text(r.utf8(4));
                each.key("ENa");
                each.text(r.utf8(5));
                each.endObject();
            });
        // Stores the last definition's choices, as no further change of XId comes to do it.
        close();
    }
    beginMember("tblXCenter");
    _w.beginArray();
    _c.each(QStringLiteral("SELECT Id, GUID, Number, ANa, ENa, Type, Required, Category FROM tblXCenter "
                           "WHERE IsDelete = 0 ORDER BY Id"),
        {}, [&](const SqlCursor& r) {
            // No row() is called because this object has no real value. A real field added here
            // needs one first, or its error would name a row of an earlier table.
            _w.beginObject();
            integer("Id", r.integer(0));
            text("GUID", r.utf8(1));
            integer("Number", r.integer(2));
            text("ANa", r.utf8(3));
            text("ENa", r.utf8(4));
            integer("Type", r.integer(5));
            integer("Required", r.integer(6));
            integer("Category", r.integer(7));
            _w.key("Details");
            // Choices of a definition that is not live are never asked for here, so they stay out
            // of the export. A live definition without choices gets an empty array, not a missing
            // key.
            const auto found = choices.find(r.integer(0));
            if (found == choices.end())
                _w.raw("[]");
            else
                _w.raw(std::string_view(found->second.constData(), size_t(found->second.size())));
            _w.endObject();
        });
    _w.endArray();
    endMember();
}

void BundleWriter::writeGroups()
{
    beginMember("tblMatCategory");
    _w.beginArray();
    // In the order of the groups list: Ord, then Arabic name.
    for (const ItemGroup& group : catalogue::groupsList(_c)) {
        _w.beginObject();
        // The temporary string made here lives until the call has returned, which is as long as
        // the view passed to text() is used.
        text("GUID", group.guid.toUtf8().toStdString());
        text("CATNum", group.catNum.toUtf8().toStdString());
        text("ANa", group.aNa.toUtf8().toStdString());
        text("ENa", group.eNa.toUtf8().toStdString());
        integer("Ord", group.ord);
        integer("CATPID", group.catPid);
        integer("IsCat", group.isCat);
        _w.endObject();
    }
    _w.endArray();
    endMember();
}

void BundleWriter::writeItems()
{
    // The pictures of the items are read in one go before the item rows, so the loop below looks
    // them up by MID instead of running a query per item.
    const std::map<qint64, QStringList> pictures = catalogue::allItemPictures(_c);
    static const char* const imageKeys[] = { "Image", "Image2", "Image3", "Image4", "Image5" };
    beginMember("tblMats");
    _w.beginArray();
    // The left join keeps an item that has no row in tblMatPrices, and IFNULL then gives its
    // prices as 0. The column numbers below follow this SELECT, so a column added in the middle
    // shifts the ones after it.
    _c.each(
        QStringLiteral("SELECT m.MID, m.GUID, m.Code, m.ANa, m.ENa, m.Unit, m.UID, m.UID2, m.CU2, m.UID3, "
                       "m.CU3, IFNULL(p.PriceU1, 0.0), IFNULL(p.PriceU2, 0.0), m.XCenterList, m.CATID, "
                       "m.IsMat, m.ScaleItem, m.ScaleDigits, m.TaxRate, m.TaxRate2, m.FBalance, "
                       "IFNULL(p.Price1, 0.0), IFNULL(p.Price3, 0.0), IFNULL(p.Price4, 0.0) "
                       "FROM tblMats m LEFT JOIN tblMatPrices p ON p.MID = m.MID "
                       "WHERE m.IsDelete = 0 ORDER BY m.MID"),
        {}, [&](const SqlCursor& r) {
            row("tblMats", r.utf8(1));
            _w.beginObject();
            text("GUID", r.utf8(1));
            text("Code", r.utf8(2));
            text("ANa", r.utf8(3));
            text("ENa", r.utf8(4));
            text("Unit", r.utf8(5));
            ref("UnitGuid", _units, r.integer(6), r.isNull(6));
            ref("Unit2Guid", _units, r.integer(7), r.isNull(7));
            real("CU2", r.real(8));
            ref("Unit3Guid", _units, r.integer(9), r.isNull(9));
            real("CU3", r.real(10));
            real("PriceU1", r.real(11));
            real("PriceU2", r.real(12));
            text("XCenterList", r.utf8(13));
            ref("CatGuid", _groups, r.integer(14), r.isNull(14));
            const auto found = pictures.find(r.integer(0));
            // The five picture keys are written for each item, so a reader can count on them. An
            // item with two pictures gets texts for Image and Image2 and null for the other three.
            for (int i = 0; i < 5; ++i) {
                _w.key(imageKeys[i]);
                if (found != pictures.end() && i < found->second.size())
                    _w.text(found->second.at(i));
                else
                    _w.null();
            }
            integer("IsMat", r.integer(15));
            integer("ScaleItem", r.integer(16));
            integer("ScaleDigits", r.integer(17));
            real("TaxRate", r.real(18));
            real("TaxRate2", r.real(19));
            real("FBalance", r.real(20));
            real("Price1", r.real(21));
            real("Price3", r.real(22));
            real("Price4", r.real(23));
            _w.endObject();
        });
    _w.endArray();
    endMember();
}

void BundleWriter::writeParties()
{
    beginMember("tblCustSupp");
    _w.beginArray();
    _c.each(QStringLiteral("SELECT GUID, MType, ANa, ENa, Tel, TaxNum, Address, FBalance, MaxBalance, CID "
                           "FROM tblCustSupp WHERE IsDelete = 0 ORDER BY MID"),
        {}, [&](const SqlCursor& r) {
            row("tblCustSupp", r.utf8(0));
            _w.beginObject();
            text("GUID", r.utf8(0));
            integer("MType", r.integer(1));
            text("ANa", r.utf8(2));
            text("ENa", r.utf8(3));
            text("Tel", r.utf8(4));
            text("TaxNum", r.utf8(5));
            text("Address", r.utf8(6));
            real("FBalance", r.real(7));
            real("MaxBalance", r.real(8));
            // Left out, not null, when the party has no currency of its own.
            const std::string_view currency
                = r.integer(9) == 0 ? std::string_view() : _currencies.find(r.integer(9));
            // The key is also left out when CID names a deleted currency, since _currencies holds
            // live ones only and find() then gives an empty view.
            if (!currency.empty()) {
                _w.key("CurrencyGuid");
                _w.raw(currency);
            }
            _w.endObject();
        });
    _w.endArray();
    endMember();
}

// The documents of one table in key order, a batch at a time: the heads of a batch, then the
// lines of those documents only, so that a year of documents is never held at once.
constexpr qint64 kDocBatch = 2000;

// Reads up to kDocBatch live documents with a key above `after`, in key order, and returns the
// highest key read, or `after` itself when there are none. Going on from a key instead of skipping
// a number of rows keeps later batches as cheap as the first. The caller passes the same two
// bounds to readLines(), so heads and lines cover the same documents.
qint64 BundleWriter::readHeads(const DocTable& table, qint64 after, DocBatch& batch)
{
    // The positions in it belong to the previous batch; left in, they would attach lines to the
    // wrong documents of this one.
    _docOf.clear();
    qint64 last = after;
    const auto begin = [&](std::string_view guid) {
        _heads.beginObject();
        // Lines go to the first document of a GUID, as a lookup by GUID finds it.
        const bool first = _claimed.emplace(guid).second;
        // The opening brace is the last byte written, so the head starts at size() - 1, whatever
        // stands before it. If two documents share a GUID, the first takes all its lines and the
        // second is still exported, with an empty Lines array. As _claimed spans all the document
        // tables, this also holds between a sale and a purchase invoice, or between two batches.
        batch.docs.push_back({ _heads.size() - 1, 0 });
        if (first)
            _docOf.emplace(std::string(guid), qint32(batch.docs.size() - 1));
    };
    const auto end = [&] {
        // Measured before the object is closed, so the closing brace stays out of the head and
        // writeBatch() can add "Lines" to it. The object is still closed in _heads, so that the
        // next head begins at the top level again.
        batch.docs.back().size = _heads.size() - batch.docs.back().begin;
        _heads.endObject();
    };
    // The helpers write the heads' text while they are read; the main text may be being written
    // meanwhile, on the thread that writes the batches.
    struct HeadRows {
        BundleWriter& w;
        explicit HeadRows(BundleWriter& writer)
            : w(writer)
        {
            w._rows = &w._headRows;
        }
        // Done in a destructor so that the helpers point to the main text again even when a row
        // throws half way.
        ~HeadRows() { w._rows = &w._mainRows; }
    } heads(*this);
    const SqlArgs args { after, kDocBatch };
    if (table.kind == DocTable::invoices) {
        _c.each(QStringLiteral(
                    "SELECT Guid, IType, INum, IDate, HowBill, CSid, IDoc, CID, Rate, LTotal, PayID, "
                    "MatTotal, Dis, TaxRate, TaxTotal, Total, PrzWithTax, Ret_Guid, DeliveryID, "
                    "TotDelivery, PaidJson, Wid, IID FROM %1 WHERE IsDelete = 0 AND IID > ? ORDER BY IID "
                    "LIMIT ?")
                    .arg(QLatin1String(table.name)),
            args, [&](const SqlCursor& r) {
                // The rows come in rising key order, so after the last one this holds the highest
                // key of the batch.
                last = r.integer(22);
                row(table.name, r.utf8(0));
                begin(r.utf8(0));
                text("Guid", r.utf8(0));
                integer("IType", r.integer(1));
                integer("INum", r.integer(2));
                date("IDate", r.integer(3));
                integer("HowBill", r.integer(4));
                ref("PartyGuid", _parties, r.integer(5), r.isNull(5));
                text("IDoc", r.utf8(6));
                // Currency, payment method and delivery count 0 as no reference, while the party
                // and the store are tested for null.
                ref("CurrencyGuid", _currencies, r.integer(7), r.integer(7) == 0);
                real("Rate", r.real(8));
                real("LTotal", r.real(9));
                ref("PayGuid", _methods, r.integer(10), r.integer(10) == 0);
                real("MatTotal", r.real(11));
                real("Dis", r.real(12));
                real("TaxRate", r.real(13));
                real("TaxTotal", r.real(14));
                real("Total", r.real(15));
                integer("PrzWithTax", r.integer(16));
                textOrNull("Ret_Guid", r, 17);
                ref("DeliveryGuid", _methods, r.integer(18), r.integer(18) == 0);
                real("TotDelivery", r.real(19));
                if (!r.utf8(20).empty())
                    text("PaidJson", r.utf8(20));
                // Two cases are kept apart: a null Wid leaves the key out, while a Wid that names
                // no store writes the key with null. PaidJson above goes out as a JSON string
                // holding its text, not as a nested object.
                if (!r.isNull(21))
                    ref("StoreGuid", _stores, r.integer(21), false);
                end();
            });
    } else if (table.kind == DocTable::settlements) {
        _c.each(QStringLiteral("SELECT Guid, SNum, SDate, SDoc, SetKind, Wid, SID FROM tblMatSettlement "
                               "WHERE IsDelete = 0 AND SID > ? ORDER BY SID LIMIT ?"),
            args, [&](const SqlCursor& r) {
                // The heads of settlements and transfers have no real values and so call no row().
                // A real field added to either needs a row() before it, as the GUID kept from an
                // invoice is a view into a row long gone.
                last = r.integer(6);
                begin(r.utf8(0));
                text("Guid", r.utf8(0));
                integer("SNum", r.integer(1));
                date("SDate", r.integer(2));
                text("SDoc", r.utf8(3));
                integer("SetKind", r.integer(4));
                if (!r.isNull(5))
                    ref("StoreGuid", _stores, r.integer(5), false);
                end();
            });
    } else {
        _c.each(QStringLiteral("SELECT Guid, RNo, Rdate, RDoc, Wid, Wid2, TwoStage, IsPending, RID "
                               "FROM tblMatTransfer WHERE IsDelete = 0 AND RID > ? ORDER BY RID LIMIT ?"),
            args, [&](const SqlCursor& r) {
                last = r.integer(8);
                begin(r.utf8(0));
                text("Guid", r.utf8(0));
                integer("RNo", r.integer(1));
                date("Rdate", r.integer(2));
                text("RDoc", r.utf8(3));
                ref("StoreGuid", _stores, r.integer(4), r.isNull(4));
                ref("Store2Guid", _stores, r.integer(5), r.isNull(5));
                integer("TwoStage", r.integer(6));
                integer("IsPending", r.integer(7));
                end();
            });
    }
    batch.headText = _heads.take();
    return last;
}

// Fetches the lines of the whole batch with one query over the key range above `after` up to and
// including `last`, then sorts and indexes them in memory. It needs _docOf as the readHeads() call
// for the same range left it.
void BundleWriter::readLines(const DocTable& table, qint64 after, qint64 last, DocBatch& batch)
{
    std::vector<Line>& lines = batch.lines;
    std::string& texts = batch.lineTexts;
    // The live moves whose document is one of the batch; each move once, whatever the plan.
    _c.each(QStringLiteral("SELECT VID, GUID_Mat, LnGuid, IType, MID, Ord, Quant, Price, Unit, CU, UID, Dis, "
                           "TaxRateLn, TaxTotal, Mode, Price1, XCenter, BookQty, CountQty, WID "
                           "FROM tblMatMoves WHERE IsDelete = 0 AND GUID_Mat IN (SELECT Guid FROM %1 "
                           "WHERE IsDelete = 0 AND %2 > ? AND %2 <= ?)")
                .arg(QLatin1String(table.name), QLatin1String(table.key)),
        { after, last }, [&](const SqlCursor& r) {
            const auto doc = _docOf.find(r.utf8(1));
            if (doc == _docOf.end())
                return; // its GUID's lines went to an earlier document
            Line line;
            line.vid = r.integer(0);
            line.doc = doc->second;
            const std::string_view lnGuid = r.utf8(2);
            const std::string_view xCenter = r.utf8(16);
            // The offset is taken before the two texts are appended one after the other. With 100
            // bytes already stored and an LnGuid of 36, text is 100 and the XCenter begins at 136.
            // They are copied because the cursor's views do not outlive the row.
            line.text = qsizetype(texts.size());
            line.lnGuidSize = quint32(lnGuid.size());
            line.xCenterSize = quint32(xCenter.size());
            texts.append(lnGuid);
            texts.append(xCenter);
            line.iType = qint32(r.integer(3));
            line.mid = r.integer(4);
            line.ord = r.integer(5);
            line.quant = r.real(6);
            line.price = r.real(7);
            line.unit = qint32(r.integer(8));
            line.cu = r.real(9);
            line.uidNull = r.isNull(10);
            line.uid = r.integer(10);
            line.dis = r.real(11);
            line.taxRateLn = r.real(12);
            line.taxTotal = r.real(13);
            line.mode = qint32(r.integer(14));
            line.price1 = r.real(15);
            line.xCenterNull = r.isNull(16);
            line.bookNull = r.isNull(17);
            line.bookQty = r.real(17);
            line.countNull = r.isNull(18);
            line.countQty = r.real(18);
            line.widNull = r.isNull(19);
            line.wid = r.integer(19);
            lines.push_back(line);
        });
    // Each document's lines by Ord, then in the order of their keys.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.doc != b.doc)
            return a.doc < b.doc;
        if (a.ord != b.ord)
            return a.ord < b.ord;
        // The query gives no order and std::sort may swap equal elements, so the key as last
        // criterion is what makes the order of lines with the same Ord fixed.
        return a.vid < b.vid;
    });
    std::vector<qsizetype>& start = batch.lineStart;
    // Counts each document's lines one place to the right, then adds the counts up into start
    // positions. Three documents with 2, 0 and 1 lines give 0, 2, 0, 1 and then 0, 2, 2, 3: the
    // second document runs from 2 to 2, so it has no lines.
    start.assign(batch.docs.size() + 1, 0);
    for (const Line& line : lines)
        ++start[size_t(line.doc) + 1];
    for (size_t d = 0; d < batch.docs.size(); ++d)
        start[d + 1] += start[d];
}

// Runs on the writing thread, so it writes values through `out` or _w and must not use the class's
// own helpers, which belong to the thread reading the next heads.
void BundleWriter::writeLines(RowWriter& out, const DocBatch& batch, qint32 doc)
{
    _w.key("Lines");
    _w.beginArray();
    for (qsizetype i = batch.lineStart[size_t(doc)]; i < batch.lineStart[size_t(doc) + 1]; ++i) {
        const Line& line = batch.lines[size_t(i)];
        const std::string_view lnGuid(batch.lineTexts.data() + line.text, line.lnGuidSize);
        out.row("tblMatMoves", lnGuid);
        _w.beginObject();
        out.text("LnGuid", lnGuid);
        out.integer("IType", line.iType);
        // Passing false for isEmpty leaves the decision to the lookup: a line whose item is
        // deleted keeps its place and gets null here.
        out.ref("MatGuid", _items, line.mid, false);
        out.integer("Ord", line.ord);
        out.real("Quant", line.quant);
        out.real("Price", line.price);
        out.integer("Unit", line.unit);
        out.real("CU", line.cu);
        out.ref("UnitGuid", _units, line.uid, line.uidNull);
        out.real("DisAmt", line.dis);
        out.real("TaxRateLn", line.taxRateLn);
        out.real("TaxTotal", line.taxTotal);
        out.integer("Mode", line.mode);
        out.real("Price1", line.price1);
        _w.key("XCenter");
        if (line.xCenterNull)
            _w.null();
        else
            _w.text(std::string_view(batch.lineTexts.data() + line.text + line.lnGuidSize, line.xCenterSize));
        // The book quantity, counted quantity and store are left out when null, unlike XCenter,
        // which is written as null. A stored 0 is written as 0.
        if (!line.bookNull)
            out.real("BookQty", line.bookQty);
        if (!line.countNull)
            out.real("CountQty", line.countQty);
        if (!line.widNull)
            out.ref("StoreGuid", _stores, line.wid, false);
        _w.endObject();
    }
    _w.endArray();
}

void BundleWriter::writeBatch(RowWriter& out, const DocBatch& batch)
{
    for (qint32 d = 0; d < qint32(batch.docs.size()); ++d) {
        const DocHead& head = batch.docs[size_t(d)];
        // The head is an object left open on purpose: writeLines() adds its last key and
        // endObject() below closes it.
        _w.raw(std::string_view(batch.headText.constData() + head.begin, size_t(head.size)));
        writeLines(out, batch, d);
        _w.endObject();
    }
}

void BundleWriter::writeDocuments(const DocTable& table)
{
    beginMember(table.name);
    _w.beginArray();
    // Each batch is written to the main text on a thread of its own while the next one is read:
    // the writing takes as long as the reading. Only that thread writes the main text until it
    // is joined; a failure of its batches comes first, as they come first in the text.
    std::mutex mutex;
    std::condition_variable changed;
    // Batches read and waiting, in key order. With two waiting, one being written and one being
    // read, at most four batches, or 8000 documents, are in memory together. The mutex guards this
    // queue, `closed` and, while the thread runs, writeFailure.
    std::deque<std::unique_ptr<DocBatch>> ready;
    bool closed = false;
    std::exception_ptr writeFailure;
    std::thread writer([&] {
        RowWriter out(_w);
        try {
            for (;;) {
                std::unique_ptr<DocBatch> batch;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return closed || !ready.empty(); });
                    // The wait ends with an empty queue only once `closed` is set, so batches
                    // still queued at that time are written before the thread returns.
                    if (ready.empty())
                        return;
                    batch = std::move(ready.front());
                    ready.pop_front();
                }
                // Tells the reading side that there is room again. The batch is then written
                // without the lock, so the next one can be queued meanwhile.
                changed.notify_all();
                writeBatch(out, *batch);
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex);
                // An exception leaving a thread's function would end the program, so it is kept
                // here and thrown again after the join. Setting it also releases the reading side,
                // which may be waiting for room that this thread will no longer make.
                writeFailure = std::current_exception();
                ready.clear();
            }
            changed.notify_all();
        }
    });
    std::exception_ptr readFailure;
    // A throw from here must not skip the join: destroying a std::thread that is still joinable
    // ends the program. The error is kept until the thread has finished.
    try {
        // The lowest possible key, so that zero and negative keys come before the first batch's
        // bound too.
        qint64 after = std::numeric_limits<qint64>::min();
        for (;;) {
            auto batch = std::make_unique<DocBatch>();
            const qint64 last = readHeads(table, after, *batch);
            // Reached when the table has no live documents, or when their number is an exact
            // multiple of the batch size: 4000 documents give two full batches and then this empty
            // one.
            if (batch->docs.empty())
                break;
            readLines(table, after, last, *batch);
            // Taken before the batch is moved into the queue. A batch that is not full is the last
            // one: 4500 documents come as 2000, 2000 and 500, and no fourth query is made.
            const bool full = qint64(batch->docs.size()) >= kDocBatch;
            {
                std::unique_lock lock(mutex);
                // Holds the reading back when writing is slower, so that the queue does not grow
                // to the whole table. A failed writer ends the wait as well, and there is then no
                // reason to read on.
                changed.wait(lock, [&] { return writeFailure || ready.size() < 2; });
                if (writeFailure)
                    break;
                ready.push_back(std::move(batch));
            }
            changed.notify_all();
            if (!full)
                break;
            after = last;
        }
    } catch (...) {
        readFailure = std::current_exception();
    }
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the writing thread cannot miss it between testing its condition
        // and going to sleep. It is set after a read failure too, otherwise the join below would
        // wait for ever.
        closed = true;
    }
    changed.notify_all();
    // From here on the main text belongs to the calling thread again, and writeFailure can be read
    // without the lock.
    writer.join();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (readFailure)
        std::rethrow_exception(readFailure);
    _w.endArray();
    endMember();
}

void BundleWriter::writeVouchers()
{
    beginMember("tblTakePayment");
    _w.beginArray();
    _c.each(
        QStringLiteral("SELECT Guid, Ptype, Pnum, Pdate, CSid, ExpID, CID, Rate, PayID, Total, LTotal, PDoc, "
                       "InvGuid FROM tblTakePayment WHERE IsDelete = 0 ORDER BY PID"),
        {}, [&](const SqlCursor& r) {
            row("tblTakePayment", r.utf8(0));
            _w.beginObject();
            text("Guid", r.utf8(0));
            integer("Ptype", r.integer(1));
            integer("Pnum", r.integer(2));
            date("Pdate", r.integer(3));
            ref("PartyGuid", _parties, r.integer(4), r.isNull(4));
            ref("ExpenseGuid", _expenses, r.integer(5), r.isNull(5));
            ref("CurrencyGuid", _currencies, r.integer(6), r.integer(6) == 0);
            real("Rate", r.real(7));
            ref("PayGuid", _methods, r.integer(8), r.integer(8) == 0);
            real("Total", r.real(9));
            real("LTotal", r.real(10));
            text("PDoc", r.utf8(11));
            // Written as the GUID stored in the voucher, without a lookup, so it may name an
            // invoice that the export does not contain.
            textOrNull("InvGuid", r, 12);
            _w.endObject();
        });
    _w.endArray();
    endMember();
}

// The query has no filter on IsDelete, unlike the other plain tables, and exports the mark
// instead. It must list the same stores as readLookups(), or a StoreGuid could name a store that
// the export lacks.
void BundleWriter::writeStores()
{
    writePlainRows("tblStocks",
        QStringLiteral("SELECT GUID, WNo, ANa, ENa, IsMain, IsTransit, IsDelete FROM tblStocks ORDER BY WID"),
        { { "GUID", PlainColumn::text }, { "WNo", PlainColumn::text }, { "ANa", PlainColumn::text },
            { "ENa", PlainColumn::text }, { "IsMain", PlainColumn::integer },
            { "IsTransit", PlainColumn::integer }, { "IsDelete", PlainColumn::integer } });
}

void BundleWriter::writeOpenings()
{
    beginMember("tblMatBalance");
    _w.beginArray();
    // Openings of 0 are left out, so a missing pair of item and store means 0. The join drops the
    // openings of deleted items, which have no row in tblMats of the export. An error names the
    // row by its item's GUID, as the one the query gives.
    _c.each(QStringLiteral("SELECT b.MID, b.WID, b.FBalance, m.GUID FROM tblMatBalance b "
                           "JOIN tblMats m ON m.MID = b.MID AND m.IsDelete = 0 "
                           "WHERE b.FBalance <> 0 ORDER BY b.MID, b.WID"),
        {}, [&](const SqlCursor& r) {
            row("tblMatBalance", r.utf8(3));
            _w.beginObject();
            text("MatGuid", r.utf8(3));
            ref("StoreGuid", _stores, r.integer(1), false);
            real("FBalance", r.real(2));
            _w.endObject();
        });
    _w.endArray();
    endMember();
}

// Writes the members in a fixed order after the lookups have been read. The order of the
// writeDocuments() calls has an effect beyond the layout: when a GUID occurs in two document
// tables, the one written first gets its lines.
ExportBundle BundleWriter::build(const ExportRequest& shop)
{
    readLookups();
    _w.beginObject();
    beginMember("schemaVersion");
    _w.integer(4);
    endMember();
    beginMember("app");
    _w.text(std::string_view("tavlo"));
    endMember();
    beginMember("exportedAt");
    const QByteArray at = exportDateText(shop.nowMicros);
    _w.text(std::string_view(at.constData(), size_t(at.size())));
    endMember();
    beginMember("installId");
    _w.text(shop.installId);
    endMember();
    // The text from linkJson goes out as it is, so it must be one complete JSON value. Without one
    // the member is missing altogether.
    if (const std::optional<std::string> link = shop.linkJson(schema_setup::metaGet(_c, shop.linkKey))) {
        beginMember("link");
        _w.raw(*link);
        endMember();
    }
    beginMember("shop");
    // The shop has no GUID, so this gives the two tax rates below a name for the error message in
    // place of the last party's row.
    row("shop", "");
    _w.beginObject();
    _w.key("name");
    _w.text(shop.name);
    _w.key("phone");
    _w.text(shop.phone);
    _w.key("currency");
    _w.text(shop.currency);
    _w.key("taxEnabled");
    _w.boolean(shop.taxEnabled);
    real("saleTaxRate", shop.saleTaxRate);
    real("purchaseTaxRate", shop.purchaseTaxRate);
    _w.key("pricesIncludeTax");
    _w.boolean(shop.pricesIncludeTax);
    _w.endObject();
    endMember();

    writeCurrencies();
    writeUnits();
    writeMethods();
    writeExpenses();
    writeAttributes();
    writeGroups();
    writeItems();
    writeParties();
    writeDocuments({ "tblSaleInvoice", "IID", DocTable::invoices });
    writeDocuments({ "tblBayInvoice", "IID", DocTable::invoices });
    writeVouchers();
    writeDocuments({ "tblMatSettlement", "SID", DocTable::settlements });
    writeStores();
    writeOpenings();
    writeDocuments({ "tblMatTransfer", "RID", DocTable::transfers });
    _w.endObject();
    _w.flush();

    ExportBundle bundle;
    bundle.json = _w.take();
    bundle.members = std::move(_members);
    return bundle;
}

} // namespace bundle_writer

// Gives local time without an offset from UTC, so the same moment reads differently on a machine
// in another time zone. The text has three decimals, or six when there is a part below the
// millisecond: 23 or 26 characters for a four-digit year.
QByteArray exportDateText(qint64 microsSinceEpoch)
{
    // The remainder is brought into 0 to 999 for moments before 1970 too, where % alone gives a
    // negative one. For -1 this gives 999 and then ms = (-1 - 999) / 1000 = -1, which is one
    // millisecond back and 999 microseconds forward.
    const qint64 micros = ((microsSinceEpoch % 1000) + 1000) % 1000;
    const qint64 ms = (microsSinceEpoch - micros) / 1000;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate d = local.date();
    const QTime t = local.time();
    char out[32];
    const auto two = [](char* at, int n) {
        at[0] = char('0' + n / 10);
        at[1] = char('0' + n % 10);
    };
    const int year = d.year();
    int size = 0;
    // Years of up to four digits are filled with zeros, so 987 becomes 0987. Other years, negative
    // ones included, are written as plain numbers; the widest that 64-bit microseconds can reach
    // takes seven characters, and with the 22 that may follow it still fits the 32 bytes.
    if (year >= 0 && year <= 9999) {
        out[0] = char('0' + year / 1000);
        out[1] = char('0' + year / 100 % 10);
        out[2] = char('0' + year / 10 % 10);
        out[3] = char('0' + year % 10);
        size = 4;
    } else {
        size = std::snprintf(out, sizeof out, "%d", year);
    }
    char* at = out + size;
    *at++ = '-';
    two(at, d.month());
    at += 2;
    *at++ = '-';
    two(at, d.day());
    at += 2;
    *at++ = 'T';
    two(at, t.hour());
    at += 2;
    *at++ = ':';
    two(at, t.minute());
    at += 2;
    *at++ = ':';
    two(at, t.second());
    at += 2;
    *at++ = '.';
    const int msec = t.msec();
    *at++ = char('0' + msec / 100);
    two(at, msec % 100);
    at += 2;
    // The extra three digits follow the milliseconds directly: 1500 microseconds after a full
    // second gives ".001500", while 1000 gives ".001".
    if (micros != 0) {
        *at++ = char('0' + micros / 100);
        two(at, int(micros % 100));
        at += 2;
    }
    return QByteArray(out, at - out);
}

// Makes a new BundleWriter for each call, as one serves for a single build. When a row is refused,
// the exception passes through and no bundle is returned. A sink may have been given part of the
// text by then, so what it received counts only once this has returned.
ExportBundle buildExport(DbContext& c, const ExportRequest& request)
{
    // One read transaction: every table from the same moment.
    return c.transaction([&] { return bundle_writer::BundleWriter(c, request.sink).build(request); });
}

} // namespace erp_export

} // namespace tavlo::db
