/*
 * Checks how ErrorText turns a caught error into what the user reads. explain picks a sentence in
 * the given language, details gives class, message and the top of a stack, scale and scaleLive
 * translate scale codes, and placeKey with placeName tell which area of the program was at work.
 * Errors arrive as an exception_ptr or a reference, and wrappers are looked through before the
 * kind is judged. The helpers raised, wrapped and thrownBy make the inputs, and tables hold the
 * expected texts for both languages.
 */
#include "tavlo/services/error_text.h"

#include "tavlo/db/schema/foreign_database_error.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/file_ops.h"

#include <gtest/gtest.h>

#include <QUnhandledException>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace tavlo {
namespace {

const LEn en;
const LAr ar;

// The pointer holds a copy of type E, so pass the exact class: a base reference would slice off
// the part that explain looks at. Types that are no std::exception work too, as with raised(42).
template <typename E> std::exception_ptr raised(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// `inner` under `levels` wrappers, alternating Qt's future wrapper and a nested exception.
std::exception_ptr wrapped(std::exception_ptr inner, int levels)
{
    // The first wrapper is Qt's, so an odd count ends with Qt's outermost and an even one with a
    // nested runtime_error. With 2, the runtime_error holds a QUnhandledException that holds the
    // error passed in.
    for (int i = 0; i < levels; ++i) {
        if (i % 2 == 0) {
            inner = raised(QUnhandledException(inner));
        } else {
            // throw_with_nested takes up the exception being handled at that moment, so it has to
            // run inside the inner catch; elsewhere it would nest nothing. The outer catch then
            // picks up the combined exception for the next round.
            try {
                try {
                    std::rethrow_exception(inner);
                } catch (...) {
                    std::throw_with_nested(std::runtime_error("rollback failed too"));
                }
            } catch (...) {
                inner = std::current_exception();
            }
        }
    }
    return inner;
}

// For rows where the library itself has to throw, so that the table gets its real exception type.
// Returns null when fn did not throw, which the loop in OtherKinds reports.
std::exception_ptr thrownBy(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The expected texts are zero-terminated UTF-16 literals, as QString::fromUtf16 is called on them
// without a length. what names the row in a failure message.
struct SentenceCase {
    const char* what;
    std::exception_ptr error;
    const char16_t* en;
    const char16_t* ar;
};

const char16_t* const unexpectedEn = u"An unexpected error in the program.";
const char16_t* const unexpectedAr = u"خطأ غير متوقع في البرنامج.";
// Shared because a full disk can be reported by the database or by a file operation, and both have
// to read the same.
const char16_t* const fullEn = u"Storage is full: free some space, try again";
const char16_t* const fullAr = u"ذاكرة الجهاز ممتلئة: أفرغ بعض المساحة وأعد المحاولة.";

// The low byte of an extended SQLite code is its primary code, and that decides: 261 = 256 + 5 is
// busy, 1032 = 4 * 256 + 8 is read only, while 2067 = 8 * 256 + 19 and 787 = 3 * 256 + 19 are both
// constraint failures with one sentence. Code 1 and a closed database share the general refusal.
TEST(ErrorTextExplain, DatabaseErrorsByPrimaryResultCode)
{
    const SentenceCase cases[] = {
        { "busy", raised(SqliteError(5, "database is locked")), u"Data busy: try again in a moment",
            u"البيانات مشغولة بعملية أخرى: أعد المحاولة بعد لحظة." },
        { "busy recovery 261", raised(SqliteError(261, "busy")), u"Data busy: try again in a moment",
            u"البيانات مشغولة بعملية أخرى: أعد المحاولة بعد لحظة." },
        { "locked", raised(SqliteError(6, "locked")), u"Data busy: try again in a moment",
            u"البيانات مشغولة بعملية أخرى: أعد المحاولة بعد لحظة." },
        { "read only 1032", raised(SqliteError(1032, "readonly")), u"The data cannot be written (read only).",
            u"لا يمكن الكتابة في البيانات (للقراءة فقط)." },
        { "corrupt", raised(SqliteError(11, "malformed")), u"The database is damaged: run «Repair data»",
            u"قاعدة البيانات تالفة: افتح «إصلاح البيانات» في الصيانة" },
        { "not a database", raised(SqliteError(26, "file is not a database")),
            u"The database is damaged: run «Repair data»",
            u"قاعدة البيانات تالفة: افتح «إصلاح البيانات» في الصيانة" },
        { "full", raised(SqliteError(13, "disk full")), fullEn, fullAr },
        { "unique 2067", raised(SqliteError(2067, "UNIQUE constraint failed")),
            u"This record exists already.", u"هذا السجل موجود مسبقاً." },
        { "foreign key 787", raised(SqliteError(787, "FOREIGN KEY constraint failed")),
            u"This record exists already.", u"هذا السجل موجود مسبقاً." },
        { "syntax", raised(SqliteError(1, "near x: syntax error")), u"The database refused the operation.",
            u"رفضت قاعدة البيانات العملية." },
        { "closed", raised(DatabaseClosedError()), u"The database refused the operation.",
            u"رفضت قاعدة البيانات العملية." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText::explain(en, c.error), QString::fromUtf16(c.en)) << c.what;
        EXPECT_EQ(ErrorText::explain(ar, c.error), QString::fromUtf16(c.ar)) << c.what;
    }
}

// The kind of error is settled before its number is read: 13 is a full disk in the SQLite table
// above but refused access here, and 5 is busy there and refused here. Code 2, or no code, gives
// the general sentence.
TEST(ErrorTextExplain, FileErrorsBySystemCode)
{
    const char16_t* refusedEn = u"Access to the file was refused.";
    const char16_t* refusedAr = u"لا توجد صلاحية للوصول إلى الملف.";
    const char16_t* failedEn = u"The file could not be read or written.";
    const char16_t* failedAr = u"تعذّر قراءة الملف أو كتابته.";
    auto file
        = [](std::optional<int> code) { return raised(KindedError(ErrorKind::file, "copy failed", code)); };
    auto fs = [](std::errc code) {
        return raised(std::filesystem::filesystem_error("copy", "/x/y", std::make_error_code(code)));
    };
    // ios_base::failure is a system_error too, and its default code io_errc::stream has the value
    // 1. Judged by number alone it would read as refused access, so the category matters as well.
    // The word busy in the settings row has no effect on the sentence.
    const SentenceCase cases[] = {
        { "1", file(1), refusedEn, refusedAr },
        { "5", file(5), refusedEn, refusedAr },
        { "13", file(13), refusedEn, refusedAr },
        { "28", file(28), fullEn, fullAr },
        { "39", file(39), fullEn, fullAr },
        { "112", file(112), fullEn, fullAr },
        { "2", file(2), failedEn, failedAr },
        { "no code", file(std::nullopt), failedEn, failedAr },
        { "filesystem EACCES", fs(std::errc::permission_denied), refusedEn, refusedAr },
        { "filesystem ENOSPC", fs(std::errc::no_space_on_device), fullEn, fullAr },
        { "filesystem ENOENT", fs(std::errc::no_such_file_or_directory), failedEn, failedAr },
        { "settings store", raised(FileSystemError("rename", "/a", "busy")), failedEn, failedAr },
        // A stream's own failure code is not a system code.
        { "stream", raised(std::ios_base::failure("write")), failedEn, failedAr },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText::explain(en, c.error), QString::fromUtf16(c.en)) << c.what;
        EXPECT_EQ(ErrorText::explain(ar, c.error), QString::fromUtf16(c.ar)) << c.what;
    }
}

TEST(ErrorTextExplain, OtherKinds)
{
    const char16_t* castEn = u"Wrong value type: run «Check data» in Maintenance";
    const char16_t* castAr = u"قيمة بنوع خاطئ: افتح «فحص البيانات» في الصيانة";
    const char16_t* rangeEn = u"A number or position is out of range";
    const char16_t* rangeAr = u"رقم أو موضع خارج المجال المسموح.";
    const char16_t* formatEn = u"A number or text is badly formed";
    const char16_t* formatAr = u"رقم أو نص بصيغة غير صحيحة.";
    const char16_t* timeoutEn = u"The operation took longer than allowed.";
    const char16_t* timeoutAr = u"استغرقت العملية وقتاً أطول من المسموح.";
    const char16_t* netEn = u"No connection to the server.";
    const char16_t* netAr = u"لا يوجد اتصال بالخادم.";
    // Unrelated classes share a sentence: a json out_of_range does not derive from
    // std::out_of_range, nor a json type error from bad_variant_access, so a check on the standard
    // classes alone would miss them. The subtype row is a plain AppError recognised by its
    // wording. A thrown int and a null pointer have no kind and get the unexpected sentence.
    const SentenceCase cases[] = {
        { "serial", raised(KindedError(ErrorKind::serialPort, "COM3")),
            u"The port won't open: missing or in use", u"تعذّر فتح المنفذ: مفقود أو مشغول" },
        { "timeout", raised(KindedError(ErrorKind::timeout, "20 s")), timeoutEn, timeoutAr },
        { "timeout errc", raised(std::system_error(std::make_error_code(std::errc::timed_out))), timeoutEn,
            timeoutAr },
        { "network", raised(KindedError(ErrorKind::network, "socket")), netEn, netAr },
        { "network errc", raised(std::system_error(std::make_error_code(std::errc::connection_refused))),
            netEn, netAr },
        { "memory", raised(std::bad_alloc()), u"The device ran out of memory.", u"نفدت ذاكرة الجهاز." },
        { "memory kind", raised(KindedError(ErrorKind::outOfMemory, "")), u"The device ran out of memory.",
            u"نفدت ذاكرة الجهاز." },
        { "row read", raised(db::RowReadError("tblMats", "Price", "holds the text 'x', which is no number")),
            castEn, castAr },
        { "variant", thrownBy([] { (void)std::get<int>(std::variant<int, QString>(QString())); }), castEn,
            castAr },
        { "json type", thrownBy([] { (void)nlohmann::json("x").get<int>(); }), castEn, castAr },
        { "subtype phrase", raised(AppError("type 'String' is not a subtype of type 'int'")), castEn,
            castAr },
        { "missing value", thrownBy([] { (void)std::optional<int>().value(); }), unexpectedEn, unexpectedAr },
        { "range", raised(std::out_of_range("index 7")), rangeEn, rangeAr },
        { "range kind", raised(KindedError(ErrorKind::range, "")), rangeEn, rangeAr },
        { "json range", thrownBy([] { (void)nlohmann::json::array().at(3); }), rangeEn, rangeAr },
        { "json parse", thrownBy([] { const auto parsed = nlohmann::json::parse("{"); }), formatEn,
            formatAr },
        { "std::stoi", thrownBy([] { (void)std::stoi("x"); }), formatEn, formatAr },
        { "format kind", raised(KindedError(ErrorKind::format, "bad xlsx")), formatEn, formatAr },
        { "foreign file", raised(db::ForeignDatabaseError("/x/tavlo.sqlite", { "notes" })),
            u"This data file belongs to another program; it was left untouched.",
            u"ملف البيانات هذا لبرنامج آخر، ولم يُمس." },
        { "plain app error", raised(AppError("something")), unexpectedEn, unexpectedAr },
        { "aborted transaction", raised(TransactionAbortedError()), unexpectedEn, unexpectedAr },
        { "runtime error", raised(std::runtime_error("x")), unexpectedEn, unexpectedAr },
        { "not an exception", raised(42), unexpectedEn, unexpectedAr },
        { "no error", nullptr, unexpectedEn, unexpectedAr },
    };
    for (const auto& c : cases) {
        // A null pointer belongs to one row. Elsewhere it means that thrownBy saw no throw, and
        // the missing value row would then pass by accident, as null gives the same sentence.
        // QByteArray compares the characters, where two char pointers would be compared as
        // addresses.
        ASSERT_TRUE(c.error || QByteArray(c.what) == "no error") << c.what;
        EXPECT_EQ(ErrorText::explain(en, c.error), QString::fromUtf16(c.en)) << c.what;
        EXPECT_EQ(ErrorText::explain(ar, c.error), QString::fromUtf16(c.ar)) << c.what;
    }
}

TEST(ErrorTextExplain, ReferencesAreReadLikeCaughtErrors)
{
    // Uses the overload for a reference, as a handler that caught the error by reference would,
    // and has to give the same sentence as the exception_ptr form.
    EXPECT_EQ(
        ErrorText::explain(en, SqliteError(2067, "unique")), QStringLiteral("This record exists already."));
    const QUnhandledException wrapper(raised(SqliteError(26, "notadb")));
    EXPECT_TRUE(ErrorText::isDamagedDb(wrapper));
    EXPECT_EQ(ErrorText::explain(en, wrapper), QStringLiteral("The database is damaged: run «Repair data»"));
}

TEST(ErrorTextUnwrap, LooksThroughSixWrappersAtMost)
{
    // Kept in a variable because the test compares pointers: two exception_ptr are equal if they
    // refer to the same exception object, so unwrap has to hand back the original and not a copy.
    const std::exception_ptr damaged = raised(SqliteError(26, "file is not a database"));
    const std::exception_ptr two = wrapped(damaged, 2);
    EXPECT_TRUE(ErrorText::isDamagedDb(two));
    EXPECT_EQ(ErrorText::explain(en, two), QStringLiteral("The database is damaged: run «Repair data»"));
    EXPECT_EQ(ErrorText::unwrap(two), damaged);

    EXPECT_TRUE(ErrorText::isDamagedDb(wrapped(damaged, 6)));
    // Taking off six of seven leaves the innermost wrapper, a QUnhandledException with no sentence
    // of its own.
    const std::exception_ptr seven = wrapped(damaged, 7);
    EXPECT_FALSE(ErrorText::isDamagedDb(seven));
    EXPECT_EQ(ErrorText::explain(en, seven), QString::fromUtf16(unexpectedEn));

    EXPECT_FALSE(ErrorText::isDamagedDb(raised(SqliteError(13, "full"))));
    // 11 means a damaged database as an SQLite code, but not as the code of a file error.
    EXPECT_FALSE(ErrorText::isDamagedDb(raised(KindedError(ErrorKind::file, "x", 11))));
    EXPECT_EQ(ErrorText::unwrap(nullptr), nullptr);
    // An empty Qt wrapper carries nothing to look through.
    const std::exception_ptr empty = raised(QUnhandledException());
    EXPECT_EQ(ErrorText::unwrap(empty), empty);
}

TEST(ErrorTextDetails, ClassMessageAndTheTopOfTheStack)
{
    // One Qt wrapper is put around the error, so the expected class name also shows that details
    // describes the inner one.
    const std::exception_ptr error
        = wrapped(raised(SqliteError(2067, "UNIQUE constraint failed: tblMats.Code")), 1);
    // With true as the last argument the text stays as it is; the default masks addresses, as the
    // next test checks.
    EXPECT_EQ(ErrorText::details(error, std::nullopt, true),
        QStringLiteral("tavlo::SqliteError: SQLite error 2067: UNIQUE constraint failed: tblMats.Code"));

    QStringList frames;
    // Twenty frames, each followed by a line of blanks. Blank lines are skipped and eight frames
    // kept, so with the heading line the text has 1 + 8 = 9 lines and ends with #7.
    for (int i = 0; i < 20; ++i)
        frames << QStringLiteral("#%1 frame").arg(i) << QStringLiteral("   ");
    const QString text = ErrorText::details(error, frames.join(QLatin1Char('\n')), true);
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], QStringLiteral("#0 frame"));
    EXPECT_EQ(lines[8], QStringLiteral("#7 frame"));

    // A stack of blank lines adds nothing.
    EXPECT_FALSE(ErrorText::details(error, QStringLiteral("\n  \n"), true).contains(QLatin1Char('\n')));
    EXPECT_EQ(ErrorText::details(raised(42), std::nullopt, true), QStringLiteral("int: "));
    EXPECT_EQ(ErrorText::details(std::runtime_error("boom"), std::nullopt, true),
        QStringLiteral("std::runtime_error: boom"));
}

TEST(ErrorTextDetails, ShownDetailsAreScrubbedOfAddresses)
{
    const std::exception_ptr error
        = raised(KindedError(ErrorKind::network, "GET https://shop.example.com/api failed"));
    EXPECT_TRUE(
        ErrorText::details(error, std::nullopt, true).contains(QLatin1String("https://shop.example.com")));
    const QString shown = ErrorText::details(error);
    EXPECT_FALSE(shown.contains(QLatin1String("shop.example.com"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QLatin1String("tavlo::KindedError: GET "))) << shown.toStdString();
}

TEST(ErrorTextScale, SingleReadingAndLiveCodesAreExactAndCaseSensitive)
{
    // live chooses between scaleLive and scale, which have separate sets of codes: no port belongs
    // to the single reading and noPort to the live one, and either in the wrong set falls to the
    // general Scale error. Codes may share a sentence, such as bad frame and checksum.
    const struct {
        bool live;
        const char* code;
        const char16_t* en;
        const char16_t* ar;
    } cases[] = {
        { false, "no reply", u"No reply from the scale", u"لا رد من الميزان" },
        { false, "zero", u"The weight is zero", u"الوزن صفر" },
        { false, "unstable", u"The weight is not stable", u"الوزن غير مستقر" },
        { false, "not zeroed", u"Scale not zeroed or overloaded", u"الميزان غير مصفّر أو محمّل زيادة" },
        { false, "scale error", u"Scale not zeroed or overloaded", u"الميزان غير مصفّر أو محمّل زيادة" },
        { false, "no port", u"Choose the scale's port in Settings", u"اختر منفذ الميزان من الإعدادات" },
        { false, "port", u"The port won't open: missing or in use", u"تعذّر فتح المنفذ: مفقود أو مشغول" },
        { false, "unreadable", u"The scale's reply could not be read", u"تعذّرت قراءة ردّ الميزان" },
        { false, "empty", u"The scale's reply could not be read", u"تعذّرت قراءة ردّ الميزان" },
        { false, "bad frame", u"A damaged reading from the scale was skipped",
            u"تم تجاهل قراءة تالفة من الميزان" },
        { false, "checksum", u"A damaged reading from the scale was skipped",
            u"تم تجاهل قراءة تالفة من الميزان" },
        { false, "No Reply", u"Scale error", u"خطأ من الميزان" },
        { false, "noPort", u"Scale error", u"خطأ من الميزان" },
        { true, "noPort", u"Choose the scale's port in Settings", u"اختر منفذ الميزان من الإعدادات" },
        { true, "port", u"The port won't open: missing or in use", u"تعذّر فتح المنفذ: مفقود أو مشغول" },
        { true, "io", u"The scale's port stopped answering: reconnecting…",
            u"توقف منفذ الميزان عن الرد: جارٍ إعادة الاتصال…" },
        { true, "no port", u"Scale error", u"خطأ من الميزان" },
        { true, "", u"Scale error", u"خطأ من الميزان" },
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(
            c.live ? ErrorText::scaleLive(en, code) : ErrorText::scale(en, code), QString::fromUtf16(c.en))
            << c.code;
        EXPECT_EQ(
            c.live ? ErrorText::scaleLive(ar, code) : ErrorText::scale(ar, code), QString::fromUtf16(c.ar))
            << c.code;
    }
}

// Frames are ranked by folder before depth: a known file in tavlo/ui wins over one in
// tavlo/services, and that over tavlo/db. Within tavlo/ui the innermost known file wins. In the
// first stack settings.cpp is nearest to the throw, yet invoice_page.cpp in frame #1 gives
// invoice.
TEST(ErrorTextPlace, ScreensNameTheAreaBeforeServices)
{
    // An unknown file such as helper.cpp is passed over and the search goes on outward. The folder
    // has to match as well as the name, so invoice_page.cpp under tavlo/core gives no key.
    const struct {
        const char* what;
        std::optional<QString> stack;
        std::optional<QString> key;
    } cases[] = {
        { "no stack", std::nullopt, std::nullopt },
        { "screen wins over an inner service",
            QStringLiteral(
                "#0 0x1 in tavlo::Settings::set() /home/shop/src/tavlo/services/settings.cpp:40\n"
                "#1 0x2 in tavlo::InvoicePage::save() /home/shop/src/tavlo/ui/invoice_page.cpp:120\n"
                "#2 0x3 in main /home/shop/src/runner/main.cpp:9"),
            QStringLiteral("invoice") },
        { "innermost known screen",
            QStringLiteral("tavlo/ui/widgets/helper.cpp:3\ntavlo/ui/stock/stock_count_page.cpp:5\n"
                           "tavlo/ui/dashboard_page.cpp:7"),
            QStringLiteral("stock") },
        { "database only", QStringLiteral("at tavlo/db/database.cpp:10\nat tavlo/db/database.cpp:88"),
            QStringLiteral("database") },
        { "service before database", QStringLiteral("tavlo/db/fifo.cpp:1\ntavlo/services/backup.cpp:2"),
            QStringLiteral("maintenance") },
        { "kit grid", QStringLiteral("quv_ui/src/data_grid.cpp:12\ntavlo/services/export.cpp:4"),
            QStringLiteral("reports") },
        { "windows paths", QStringLiteral("C:\\src\\tavlo\\ui\\login_page.cpp(33)"),
            QStringLiteral("login") },
        { "unknown modules only", QStringLiteral("tavlo/ui/nowhere.cpp:1\ntavlo/services/other.cpp:2"),
            std::nullopt },
        { "names outside the folders", QStringLiteral("tavlo/core/invoice_page.cpp:1\nsettings.cpp:2"),
            std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText::placeKey(c.stack), c.key) << c.what;
}

// No key and an unknown key both give the name for the program as a whole, so the result of
// placeKey can be passed straight on; the last check does this with a stack that has no known
// file.
TEST(ErrorTextPlace, NamesInBothLanguages)
{
    EXPECT_EQ(ErrorText::placeName(en, QStringLiteral("parties")), QStringLiteral("customers and suppliers"));
    EXPECT_EQ(ErrorText::placeName(ar, QStringLiteral("parties")), QStringLiteral("العملاء والموردين"));
    EXPECT_EQ(ErrorText::placeName(en, QStringLiteral("stock")), QStringLiteral("the stock count"));
    EXPECT_EQ(ErrorText::placeName(ar, QStringLiteral("backup")), QStringLiteral("النسخ الاحتياطي"));
    EXPECT_EQ(ErrorText::placeName(en, std::nullopt), QStringLiteral("the program"));
    EXPECT_EQ(ErrorText::placeName(ar, QStringLiteral("nowhere")), QStringLiteral("البرنامج"));
    EXPECT_EQ(ErrorText::placeName(ar, ErrorText::placeKey(QStringLiteral("tavlo/ui/nowhere.cpp:1"))),
        QStringLiteral("البرنامج"));
}

} // namespace
} // namespace tavlo
