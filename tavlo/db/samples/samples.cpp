// The sample data set's rows and documents.
#include "tavlo/db/samples/samples.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

#include <array>

namespace tavlo::db::samples {

// Named, so that the helpers stay apart from other files of a unity batch.
namespace sample_set {

// Appended by ar() and en() to the names of groups, items and parties. The size attribute and the
// document notes spell the mark inside their own literals, so a change of wording here must be
// repeated there.
const QString kArMark = QStringLiteral(" (مثال)");
const QString kEnMark = QStringLiteral(" (sample)");

// Filled by position in kItems, so a new field belongs at the end with a default; one put in the
// middle would shift the values after it.
struct ItemSpec {
    const char* ar;
    const char* en;
    const char* code;
    // A pointer to member, because the table is constant while unit ids are known only at run
    // time; writeDocuments resolves it with units.*s.unit.
    qint64 SampleUnits::*unit;
    double salePrice;
    double cost;
    double opening;
    int group; // 0: none, else G1..G4
    bool byWeight = false;
    // Null means no second unit: uid2 then stays unset and cu2 is written as 0. Eggs show the full
    // case: 30 pieces to a carton, sold at 48000 the carton against 1700 the piece.
    qint64 SampleUnits::*unit2 = nullptr;
    double factor2 = 0;
    double unit2Price = 0;
    bool sized = false;
};

// The enumerators index both kItems and the ids saved from it, so they must stand in the same
// order as the rows. ItemCount stays last because it sizes the arrays; a row left out of kItems
// would be zero-filled, not rejected by the compiler.
enum Item { Sugar, Rice, Oil, Milk, Tea, Bread, Eggs, Cola, Tomatoes, Shirt, ItemCount };

const std::array<ItemSpec, ItemCount> kItems { {
    { "سكر 1 كغ", "Sugar 1kg", "6281000000001", &SampleUnits::bag, 6500, 5200, 40, 1 },
    { "أرز 5 كغ", "Rice 5kg", "6281000000002", &SampleUnits::bag, 42000, 35000, 15, 1 },
    { "زيت 1.8 ل", "Oil 1.8L", "6281000000003", &SampleUnits::piece, 19000, 15500, 24, 1 },
    { "حليب 1 ل", "Milk 1L", "6281000000004", &SampleUnits::piece, 5000, 4100, 60, 2 },
    { "شاي 100 كيس", "Tea 100 bags", "6281000000006", &SampleUnits::piece, 12000, 9500, 18, 3 },
    { "خبز", "Bread", "6281000000007", &SampleUnits::bag, 2000, 1400, 25, 1 },
    { "بيض", "Eggs", "6281000000008", &SampleUnits::piece, 1700, 1400, 90, 2, false, &SampleUnits::carton, 30,
        48000 },
    { "كولا 330 مل", "Cola 330ml", "6281000000009", &SampleUnits::piece, 2500, 1800, 48, 3, false,
        &SampleUnits::carton, 24, 55000 },
    { "بندورة", "Tomatoes", "6281000000010", &SampleUnits::kilogram, 3000, 2200, 30, 4, true },
    { "قميص", "Shirt", "6281000000011", &SampleUnits::piece, 25000, 18000, 12, 0, false, nullptr, 0, 0,
        true },
} };

// Indexes kParties and the saved party ids in the same way as Item does for items, under the same
// rule of order.
enum PartyId { AliAhmad, UmKhaled, AlNour, Wholesale, Bakery, PartyCount };

struct PartySpec {
    const char* ar;
    const char* en;
    int mType;
    const char* tel;
    double opening;
};

// Customers in one telephone series, suppliers in another.
const std::array<PartySpec, PartyCount> kParties { {
    { "علي أحمد", "Ali Ahmad", 1, "0930000001", 50000 },
    { "أم خالد", "Um Khaled", 1, "0930000002", 0 },
    { "صالون النور", "Al Nour Salon", 1, "0930000003", 0 },
    { "مؤسسة الجملة", "Wholesale Co.", 2, "0110000001", 300000 },
    { "مخبز البلد", "Town Bakery", 2, "0110000002", 0 },
} };

struct LineSpec {
    Item item;
    double quant;
    double price;
};

struct InvoiceSpec {
    int type;
    int howBill;
    // With nullopt the head's csId is left unset, as in the sales to no named party.
    std::optional<PartyId> party;
    int daysAgo;
    int hour;
    std::vector<LineSpec> lines;
    const char* note = "";
};

const std::vector<InvoiceSpec>& invoiceSpecs()
{
    // Position matters: the return further down refers to the entry at index 5, Um Khaled's 30
    // eggs, so an entry inserted above it would move the return to another invoice. Within each
    // type the entries run from oldest to newest, and numbers are requested in that same order.
    static const std::vector<InvoiceSpec> specs {
        { 20, 2, Wholesale, 9, 10,
            { { Sugar, 20, 5200 }, { Rice, 10, 35000 }, { Oil, 12, 15500 }, { Cola, 48, 1800 } },
            "توريد أسبوعي (مثال)" },
        { 20, 1, Bakery, 2, 7, { { Bread, 30, 1400 } } },
        { 22, 1, std::nullopt, 8, 18, { { Sugar, 2, 6500 }, { Milk, 4, 5000 }, { Tomatoes, 1.5, 3000 } } },
        { 22, 2, AliAhmad, 7, 12, { { Rice, 1, 42000 }, { Oil, 2, 19000 }, { Tea, 1, 12000 } },
            "على الحساب (مثال)" },
        { 22, 1, std::nullopt, 5, 20, { { Cola, 12, 2500 }, { Eggs, 10, 1700 } } },
        { 22, 2, UmKhaled, 4, 9, { { Eggs, 30, 1700 }, { Bread, 5, 2000 }, { Milk, 6, 5000 } } },
        { 22, 2, AlNour, 3, 11, { { Cola, 24, 2500 }, { Tea, 2, 12000 } } },
        { 22, 1, std::nullopt, 1, 19, { { Shirt, 1, 25000 }, { Cola, 6, 2500 } } },
        { 22, 1, std::nullopt, 0, 9, { { Bread, 4, 2000 }, { Milk, 2, 5000 } } },
    };
    return specs;
}

QString ar(const char* name)
{
    return QString::fromUtf8(name) + kArMark;
}
QString en(const char* name)
{
    return QString::fromUtf8(name) + kEnMark;
}

// Everything after the units and methods, each operation committing on its own.
QStringList writeDocuments(DbContext& c, const SampleUnits& units, const QDateTime& now)
{
    // Gathers the GUIDs of items, parties and documents; the groups and the size attribute are not
    // in it. An exception part way discards this list, while the operations already committed
    // stay.
    QStringList recorded;
    // Only the date of `now` is used: 9 and 10 give ten o'clock on the day nine days earlier, in
    // local time.
    const auto when
        = [&](int daysAgo, int hour) { return QDateTime(now.date().addDays(-daysAgo), QTime(hour, 0)); };

    // The size attribute.
    XCentersCompanion size;
    size.aNa = QStringLiteral("الحجم (مثال)");
    size.eNa = QStringLiteral("Size (sample)");
    size.type = 1;
    const qint64 sizeId = catalogue::saveXCenter(
        c, size, { QStringLiteral("صغير"), QStringLiteral("وسط"), QStringLiteral("كبير") });

    // The order gives the group numbers used in kItems: index 2, Drinks, is saved to groups[3],
    // which Tea and Cola name as 3.
    const std::pair<const char*, const char*> groupNames[] = {
        { "مواد غذائية", "Groceries" },
        { "ألبان وبيض", "Dairy and eggs" },
        { "مشروبات", "Drinks" },
        { "خضار وفواكه", "Fruit and vegetables" },
    };
    // Slot 0 stays unused, since group 0 means none and catId is then not set.
    std::array<qint64, 5> groups {};
    for (int g = 0; g < 4; ++g) {
        MatCategoriesCompanion row;
        row.aNa = ar(groupNames[g].first);
        row.eNa = en(groupNames[g].second);
        groups[size_t(g + 1)] = catalogue::saveGroup(c, row);
    }

    std::array<qint64, ItemCount> items {};
    for (int i = 0; i < ItemCount; ++i) {
        const ItemSpec& s = kItems[size_t(i)];
        MatsCompanion row;
        row.aNa = ar(s.ar);
        row.eNa = en(s.en);
        row.code = QString::fromLatin1(s.code);
        row.uid = units.*s.unit;
        if (s.unit2)
            row.uid2 = units.*s.unit2;
        row.cu2 = s.unit2 ? s.factor2 : 0.0;
        row.isMat = 1;
        row.fBalance = s.opening;
        row.xCenterList = s.sized ? catalogue::xCenterListJson({ sizeId }) : QStringLiteral("[]");
        row.scaleItem = s.byWeight ? 1 : 0;
        if (s.group)
            row.catId = groups[size_t(s.group)];
        const qint64 mid = catalogue::saveItem(c, row, s.salePrice, s.cost, s.unit2Price, 0.0);
        // saveItem returns only the id, so the item is read back for the GUID that goes into the
        // answer.
        const auto saved = catalogue::itemById(c, mid);
        if (!saved)
            throw AppError(QStringLiteral("The sample item %1 was not saved").arg(mid));
        recorded << saved->mat.guid;
        items[size_t(i)] = mid;
    }

    std::array<qint64, PartyCount> parties {};
    for (int p = 0; p < PartyCount; ++p) {
        const PartySpec& s = kParties[size_t(p)];
        CustSuppCompanion row;
        row.aNa = ar(s.ar);
        row.eNa = en(s.en);
        row.mType = s.mType;
        row.tel = QString::fromLatin1(s.tel);
        row.fBalance = s.opening;
        const qint64 id = ledger::saveParty(c, row);
        const auto saved = ledger::partyById(c, id);
        if (!saved)
            throw AppError(QStringLiteral("The sample party %1 was not saved").arg(id));
        recorded << saved->guid;
        parties[size_t(p)] = id;
    }

    // Translates Item values into saved ids, so it may be called only after the item loop has
    // filled `items`.
    const auto lineRows = [&](const std::vector<LineSpec>& lines) {
        std::vector<MatMovesCompanion> rows;
        for (const LineSpec& l : lines) {
            MatMovesCompanion m;
            m.mid = items[size_t(l.item)];
            m.quant = l.quant;
            m.price = l.price;
            rows.push_back(m);
        }
        return rows;
    };
    std::vector<QString> invoiceGuids;
    for (const InvoiceSpec& s : invoiceSpecs()) {
        InvoiceHead head(newGuid(), when(s.daysAgo, s.hour), posting::nextInvoiceNumber(c, s.type), s.type);
        head.howBill = s.howBill;
        if (s.party)
            head.csId = parties[size_t(*s.party)];
        head.iDoc = QString::fromUtf8(s.note);
        // Totals are the plain sum of the lines: Ali Ahmad's invoice is 42000 + 2 x 19000 + 12000
        // = 92000. No discount or tax is set, so matTotal and total are equal.
        double total = 0;
        for (const LineSpec& l : s.lines)
            total += l.quant * l.price;
        head.matTotal = total;
        head.total = total;
        posting::saveInvoice(c, head, lineRows(s.lines));
        recorded << head.guid;
        invoiceGuids.push_back(head.guid);
    }

    // The return of three eggs of invoice 6.
    InvoiceHead ret(newGuid(), when(3, 16), posting::nextInvoiceNumber(c, 23), 23);
    ret.howBill = 2;
    ret.csId = parties[UmKhaled];
    // Index 5 is the sixth entry of invoiceSpecs(), dated four days ago; the return is dated a day
    // later and takes the same party and price.
    ret.retGuid = invoiceGuids[5];
    ret.iDoc = QStringLiteral("بيض مكسور (مثال)");
    // 3 eggs x 1700, written by hand here and in the total below; both must follow any change to
    // the line.
    ret.matTotal = 5100;
    ret.total = 5100;
    posting::saveInvoice(c, ret, lineRows({ { Eggs, 3, 1700 } }));
    recorded << ret.guid;

    // Each call gives either a party or an expense and nullopt for the other, whose id is then
    // left unset.
    const auto voucher = [&](int type, double amount, const QDateTime& date, const QString& note,
                             std::optional<qint64> party, std::optional<qint64> expense) {
        const QString guid = newGuid();
        TakePaymentsCompanion row;
        row.guid = guid;
        row.pType = type;
        row.pNum = posting::nextVoucherNumber(c, type);
        row.pDate = date;
        if (party)
            row.csId = *party;
        if (expense)
            row.expId = *expense;
        row.total = amount;
        row.pDoc = note;
        posting::saveVoucher(c, row);
        recorded << guid;
    };
    voucher(7, 60000, when(6, 17), QStringLiteral("دفعة على الحساب (مثال)"), parties[AliAhmad], std::nullopt);
    // A part payment: Al Nour's invoice two days earlier comes to 24 x 2500 + 2 x 12000 = 84000.
    voucher(7, 20000, when(1, 13), QStringLiteral("تسديد (مثال)"), parties[AlNour], std::nullopt);
    voucher(
        8, 200000, when(2, 15), QStringLiteral("دفعة من المستحق (مثال)"), parties[Wholesale], std::nullopt);
    // The expense voucher needs an existing kind and takes the first one. With none it is skipped,
    // and the answer holds one GUID fewer.
    const std::vector<Expense> kinds = ledger::expensesList(c);
    if (!kinds.empty())
        voucher(
            8, 150000, when(10, 9), QStringLiteral("أجرة الشهر (مثال)"), std::nullopt, kinds.front().expId);

    const qint64 main = stock::mainStoreId(c);
    const auto bookOf = [&](Item i) {
        const auto view = catalogue::itemById(c, items[size_t(i)]);
        return view ? view->stock : 0.0;
    };
    // Book quantities are read after the invoices are saved and before the count is, so the
    // differences are fixed whatever the stock: cola two short, tomatoes one over. A book of 54
    // cola is counted as 52.
    const double cola = bookOf(Cola);
    const double tomatoes = bookOf(Tomatoes);
    recorded << stock::saveStockCount(c, when(1, 21), QStringLiteral("جرد نهاية الأسبوع (مثال)"),
        { { items[Cola], CountQty { cola, cola - 2 } },
            { items[Tomatoes], CountQty { tomatoes, tomatoes + 1 } } },
        main);
    recorded << stock::saveDamaged(
        c, when(1, 22), QStringLiteral("بيض مكسور عند التنزيل (مثال)"), { { items[Eggs], 6.0 } }, main);
    return recorded;
}

} // namespace sample_set

SampleUnits units(DbContext& c)
{
    SampleUnits u;
    // These names carry no sample mark, so a unit already kept under the same name is shared with
    // the samples.
    u.piece = catalogue::unitIdByName(c, QStringLiteral("حبة"));
    u.kilogram = catalogue::unitIdByName(c, QStringLiteral("كغ"));
    u.carton = catalogue::unitIdByName(c, QStringLiteral("كرتون"));
    u.bag = catalogue::unitIdByName(c, QStringLiteral("كيس"));
    return u;
}

QStringList writeDocuments(DbContext& c, SampleUnits units, QDateTime now)
{
    // The qualifier is needed: unqualified, the name would find this function again and recurse
    // without end.
    return sample_set::writeDocuments(c, units, now);
}

} // namespace tavlo::db::samples
