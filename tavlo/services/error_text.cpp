/*
 * Turns an exception into a sentence for the user, a technical detail text and the area of the
 * program it came from. An error is first looked at and freed of its wrappers, then either
 * answered by its own type or classified into a tag and code that select a sentence in English or
 * Arabic. The detail text and the damaged-database test start from the same unwrapped error, so
 * they agree with the sentence. The area is found separately, from the file names in a stack text.
 * Scale codes and count-file errors have direct lookups of their own.
 */
#include "tavlo/services/error_text.h"

#include "tavlo/core/ltr_text.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/schema/foreign_database_error.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/print_error.h"
#include "tavlo/services/safe_text.h"
#include "tavlo/services/text_too_long_error.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUnhandledException>

#include <nlohmann/json.hpp>

#include <any>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <ios>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace tavlo {

namespace {

// Bounds the peeling of nested errors, so a very deep chain ends at an inner wrapper instead of
// being followed without limit.
constexpr int maxWrappers = 6;
constexpr int maxStackLines = 8;

// Every language other than English gets the Arabic text, so both must be given.
QString pick(const L& l, const char16_t* en, const char16_t* ar)
{
    return QString::fromUtf16(l.isEnglish() ? en : ar);
}

QString demangled(const char* name)
{
    int status = 0;
    // The returned buffer is allocated with malloc and must be released with free. On failure it
    // is null, which free accepts, and the raw name is used instead.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString out = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return out;
}

// What an error value is: the std::exception inside it, if any, and its class name. The
// holder keeps the value alive as long as `error` is used.
struct Seen {
    // Null when the error came in by reference; the caller's object must then outlive this value.
    std::exception_ptr holder;
    const std::exception* error = nullptr;
    QString typeName;
};

// Rethrowing is the standard way to see what an exception_ptr holds. A null pointer is answered
// first, because rethrowing it is undefined.
Seen look(const std::exception_ptr& p)
{
    Seen s;
    s.holder = p;
    if (!p) {
        s.typeName = QStringLiteral("(no error)");
        return s;
    }
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        // The address stays valid after the handler ends because holder still owns the exception
        // object.
        s.error = &e;
        s.typeName = demangled(typeid(e).name());
    } catch (...) {
        // Something thrown that is no std::exception, such as an int, has no message, but its type
        // can still be named. The runtime knows it only while the handler is active.
        const std::type_info* type = abi::__cxa_current_exception_type();
        s.typeName = type ? demangled(type->name()) : QStringLiteral("(unknown)");
    }
    return s;
}

Seen look(const std::exception& e)
{
    return Seen { nullptr, &e, demangled(typeid(e).name()) };
}

// The error a wrapper carries, or none when `e` is no wrapper.
std::exception_ptr causeOf(const std::exception& e)
{
    // QFuture reports an exception that is not a QException through this class, so without this
    // step a SqliteError from a background task would be seen as a mere wrapper.
    if (const auto* qt = dynamic_cast<const QUnhandledException*>(&e))
        return qt->exception();
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e))
        return nested->nested_ptr();
    return nullptr;
}

// Follows the causes inward and keeps the innermost one reached: a QUnhandledException around a
// SqliteError gives the SqliteError. It stops after six steps, at a wrapper without a cause, or at
// a value that is no std::exception, whose error is null.
Seen unwrapped(Seen s)
{
    for (int i = 0; i < maxWrappers && s.error; ++i) {
        std::exception_ptr cause = causeOf(*s.error);
        if (!cause)
            break;
        // The local cause keeps the inner error alive while the assignment lets go of the outer
        // holder.
        s = look(cause);
    }
    return s;
}

enum class Tag {
    database,
    file,
    serialPort,
    timeout,
    network,
    outOfMemory,
    failedCast,
    range,
    format,
    unexpected
};

struct Kind {
    Tag tag = Tag::unexpected;
    int code = 0; // database: primary result code (-1: none); file: system code (0: none)
};

Kind fromKinded(const KindedError& e)
{
    switch (e.kind()) {
    case ErrorKind::file:
        // Without a system code this gives 0, which has no case of its own in sentence and so gets
        // the general file text.
        return { Tag::file, e.systemCode().value_or(0) };
    case ErrorKind::serialPort:
        return { Tag::serialPort };
    case ErrorKind::timeout:
        return { Tag::timeout };
    case ErrorKind::network:
        return { Tag::network };
    case ErrorKind::outOfMemory:
        return { Tag::outOfMemory };
    case ErrorKind::failedCast:
        return { Tag::failedCast };
    case ErrorKind::range:
        return { Tag::range };
    case ErrorKind::format:
        return { Tag::format };
    }
    // Reached only by a value outside the enumeration; it then counts as unexpected.
    return {};
}

bool isNetworkCode(const std::error_code& code)
{
    static const std::errc network[] = { std::errc::connection_refused, std::errc::connection_reset,
        std::errc::connection_aborted, std::errc::network_unreachable, std::errc::network_down,
        std::errc::network_reset, std::errc::host_unreachable, std::errc::not_connected };
    for (std::errc e : network) {
        // Comparing with a std::errc goes through the error category, so a platform's own code
        // matches when its category maps it to that condition.
        if (code == e)
            return true;
    }
    return false;
}

// Only numbers of these two categories are system codes; a value of another category could match a
// case in sentence by chance.
bool isOsCategory(const std::error_code& code)
{
    return code.category() == std::generic_category() || code.category() == std::system_category();
}

QString messageOf(const std::exception& e)
{
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

// The order of the tests matters. filesystem_error and ios_base::failure both derive from
// std::system_error, so they come before it, or they would lose their file tag. A null error,
// meaning a value that is no std::exception, counts as unexpected.
Kind classify(const std::exception* e)
{
    if (!e)
        return {};
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(e))
        return { Tag::database, sqlite->primaryCode() };
    // No SQLite code exists here; -1 has no case in sentence and so leads to the general database
    // text.
    if (dynamic_cast<const DatabaseClosedError*>(e))
        return { Tag::database, -1 };
    if (const auto* kinded = dynamic_cast<const KindedError*>(e))
        return fromKinded(*kinded);
    if (dynamic_cast<const FileSystemError*>(e))
        return { Tag::file, 0 };
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(e))
        return { Tag::file, isOsCategory(fs->code()) ? fs->code().value() : 0 };
    // A stream's failure code is no system code.
    if (dynamic_cast<const std::ios_base::failure*>(e))
        return { Tag::file, 0 };
    // Only timeouts and the listed network conditions are decided here; a system_error with
    // another code goes on to the tests below.
    if (const auto* sys = dynamic_cast<const std::system_error*>(e)) {
        if (sys->code() == std::errc::timed_out)
            return { Tag::timeout };
        if (isNetworkCode(sys->code()))
            return { Tag::network };
    }
    if (dynamic_cast<const std::bad_alloc*>(e))
        return { Tag::outOfMemory };
    // A stored value of another type than its column holds, or a value read as the wrong type.
    if (dynamic_cast<const db::RowReadError*>(e) || dynamic_cast<const std::bad_cast*>(e)
        || dynamic_cast<const std::bad_variant_access*>(e)
        || dynamic_cast<const nlohmann::json::type_error*>(e))
        return { Tag::failedCast };
    // The JSON library's out_of_range does not derive from the standard class of that name, so
    // both are listed. Number parsers such as std::stoi throw the standard one for a value too
    // large and invalid_argument for text that is no number.
    if (dynamic_cast<const std::out_of_range*>(e) || dynamic_cast<const std::range_error*>(e)
        || dynamic_cast<const nlohmann::json::out_of_range*>(e))
        return { Tag::range };
    if (dynamic_cast<const std::invalid_argument*>(e) || dynamic_cast<const nlohmann::json::parse_error*>(e))
        return { Tag::format };
    // A last resort by message text, for a failed cast that none of the types above caught.
    if (messageOf(*e).contains(QLatin1String("is not a subtype of")))
        return { Tag::failedCast };
    // Everything else, also a missing required value (std::bad_optional_access).
    return {};
}

// Shared texts: a full disk reads the same whether SQLite or the file system reports it, and the
// port texts serve both scale lookups as well as the serial port tag.
const char16_t* const storageFullEn = u"Storage is full: free some space, try again";
const char16_t* const storageFullAr = u"ذاكرة الجهاز ممتلئة: أفرغ بعض المساحة وأعد المحاولة.";
const char16_t* const portEn = u"The port won't open: missing or in use";
const char16_t* const portAr = u"تعذّر فتح المنفذ: مفقود أو مشغول";
const char16_t* const choosePortEn = u"Choose the scale's port in Settings";
const char16_t* const choosePortAr = u"اختر منفذ الميزان من الإعدادات";
const char16_t* const scaleErrorEn = u"Scale error";
const char16_t* const scaleErrorAr = u"خطأ من الميزان";

QString sentence(const L& l, const Kind& k)
{
    // The tag must be chosen before the code, since the same number differs between them: 13 is a
    // full disk for SQLite but refused access for a file.
    switch (k.tag) {
    case Tag::database:
        switch (k.code) {
        // SQLite's busy and locked codes: another user of the data is in the way, so trying again
        // can help.
        case 5:
        case 6:
            return pick(l, u"Data busy: try again in a moment",
                u"البيانات مشغولة بعملية أخرى: أعد المحاولة بعد لحظة.");
        case 8:
            return pick(
                l, u"The data cannot be written (read only).", u"لا يمكن الكتابة في البيانات (للقراءة فقط).");
        // These two codes must stay the same as those in damaged(), or the sentence and
        // isDamagedDb would disagree.
        case 11:
        case 26:
            return UiTexts::errDbDamaged.of(l);
        case 13:
            return pick(l, storageFullEn, storageFullAr);
        case 19:
            return pick(l, u"This record exists already.", u"هذا السجل موجود مسبقاً.");
        default:
            return pick(l, u"The database refused the operation.", u"رفضت قاعدة البيانات العملية.");
        }
    case Tag::file:
        // One list serves POSIX and Windows numbers: refused access is 13 on the first and 5 on
        // the second, a full disk 28 and 112.
        switch (k.code) {
        case 1:
        case 5:
        case 13:
            return pick(l, u"Access to the file was refused.", u"لا توجد صلاحية للوصول إلى الملف.");
        case 28:
        case 39:
        case 112:
            return pick(l, storageFullEn, storageFullAr);
        default:
            return pick(l, u"The file could not be read or written.", u"تعذّر قراءة الملف أو كتابته.");
        }
    case Tag::serialPort:
        return pick(l, portEn, portAr);
    case Tag::timeout:
        return pick(l, u"The operation took longer than allowed.", u"استغرقت العملية وقتاً أطول من المسموح.");
    case Tag::network:
        return pick(l, u"No connection to the server.", u"لا يوجد اتصال بالخادم.");
    case Tag::outOfMemory:
        return pick(l, u"The device ran out of memory.", u"نفدت ذاكرة الجهاز.");
    case Tag::failedCast:
        return UiTexts::errDataType.of(l);
    case Tag::range:
        return pick(l, u"A number or position is out of range", u"رقم أو موضع خارج المجال المسموح.");
    case Tag::format:
        return pick(l, u"A number or text is badly formed", u"رقم أو نص بصيغة غير صحيحة.");
    case Tag::unexpected:
        break;
    }
    return pick(l, u"An unexpected error in the program.", u"خطأ غير متوقع في البرنامج.");
}

// A print error names its printer; every other error gets the sentence of its kind.
QString sentenceOf(const L& l, const Seen& s)
{
    // The types tested here carry data of their own, such as a printer name, that a tag and code
    // would lose, so they come before classify. When the error is null, every dynamic_cast gives
    // null and the unexpected sentence results.
    if (const auto* print = dynamic_cast<const PrintError*>(s.error)) {
        switch (print->reason()) {
        case PrintError::Reason::notFound:
            return printerNotFound.of(l, { print->printerName() });
        case PrintError::Reason::noAnswer:
            return printSystemSilent.of(l, { print->printerName() });
        // Leaves the switch for the refused text below, which also answers a reason outside the
        // enumeration.
        case PrintError::Reason::refused:
            break;
        }
        return printerRefused.of(l, { print->printerName() });
    }
    if (const auto* file = dynamic_cast<const CountFileException*>(s.error))
        return ErrorText::countFile(l, file->error());
    if (const auto* tooLong = dynamic_cast<const TextTooLongError*>(s.error))
        return tooLong->sentence(l);
    if (dynamic_cast<const BrokenTextError*>(s.error))
        return pick(l,
            u"A text holds a broken character (half of a pair): type it again. Nothing was written.",
            u"في النص حرف مكسور (نصف زوج): اكتبه من جديد. لم يُكتب شيء.");
    // Only the file name of the kept copy is shown, isolated as left-to-right so that it keeps its
    // order inside the Arabic sentence.
    if (const auto* foreign = dynamic_cast<const db::ForeignDatabaseError*>(s.error)) {
        // A log beside the file was folded in by the open: what was kept says where the bytes are.
        if (!foreign->keptAs().isEmpty())
            return pick(l,
                u"This data file belongs to another program. A log file lay beside it: both were kept "
                u"as %1 before opening.",
                u"ملف البيانات هذا لبرنامج آخر. كان بجانبه ملف سجل: حُفظا كما كانا باسم %1 قبل الفتح.")
                .arg(ltrIsolate(QFileInfo(foreign->keptAs()).fileName()));
        return pick(l, u"This data file belongs to another program; it was left untouched.",
            u"ملف البيانات هذا لبرنامج آخر، ولم يُمس.");
    }
    return sentence(l, classify(s.error));
}

QString detailsOf(const Seen& s, const std::optional<QString>& stack, bool raw)
{
    // A value that is no std::exception leaves only its type name and the colon.
    QString text = s.typeName + QStringLiteral(": ") + (s.error ? messageOf(*s.error) : QString());
    if (stack) {
        QStringList kept;
        // The two-character line end is tried first, so it counts as one break. Blank lines are
        // skipped and do not use up the eight lines.
        for (const QString& line : stack->split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
            if (line.trimmed().isEmpty())
                continue;
            kept << line;
            if (kept.size() == maxStackLines)
                break;
        }
        if (!kept.isEmpty())
            text += QLatin1Char('\n') + kept.join(QLatin1Char('\n'));
    }
    return raw ? text : SafeText::clean(text);
}

bool damaged(const Seen& s)
{
    const Kind k = classify(s.error);
    return k.tag == Tag::database && (k.code == 11 || k.code == 26);
}

// Maps a source file's base name to its area, so "touch_sale_page" gives "invoice". The rows list
// modules by area, and the hash turns them round once, on first use. A module listed under two
// areas would end up with the later one.
const QHash<QString, QString>& placeOfModule()
{
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            { "invoice", "invoice_page touch_sale_page ticket_bar item_tiles" },
            { "voucher", "voucher_page expenses_page" },
            { "items", "items_page item_pictures groups_page delete_items_page image_service" },
            { "reports",
                "report_pages reports_page inventory_report_page statement_page data_grid doc_list_page "
                "invoice_profit_page" },
            { "settings",
                "settings_page printer_settings scale_settings_page pole_display_settings "
                "cust_display_settings currencies_page pay_methods_page stores_page xcenter_page "
                "delete_transactions_page settings safe_prefs" },
            { "stock", "stock_count_page count_import_dialog damaged_page opening_stock_page" },
            { "scale", "scale_chip scale_live scale_device weight_dialog scale win_serial" },
            { "printing", "printing pdf_service print_job print_preview usb_printer win_raw_printer logo" },
            { "import",
                "csv_import invoice_import count_import olvane_import tavlo_file xlsx_reader export "
                "invoice_import_dialog" },
            { "backup", "backup data_repair data_repair_dialog" },
            { "transfers", "transfers_page" },
            { "parties", "parties_page" },
            { "dashboard", "dashboard_page" },
            { "login", "login_page" },
            { "maintenance", "maintenance_page maintenance fifo" },
            { "database", "database wipe" },
        };
        QHash<QString, QString> t;
        for (const auto& [place, modules] : rows) {
            // The split is on single blanks, so a list that runs over several literals needs a
            // blank at each joint, or two names would merge into one unknown module.
            for (const QString& m : QString::fromLatin1(modules).split(QLatin1Char(' ')))
                t.insert(m, QString::fromLatin1(place));
        }
        return t;
    }();
    return table;
}

// A frame's source file: its folder in the program ("ui", "quv_ui", "services", "db") and
// its base name, also below subfolders of that folder.
const QRegularExpression& frameFile()
{
    // From "app/services/import/csv_import.cpp:10" it captures "services" and "csv_import". The
    // base name must be lower case letters, digits and underscores, and the leftmost of the four
    // folders in a line wins.
    static const QRegularExpression re(QStringLiteral(
        "(?:^|[\\\\/])(ui|quv_ui|services|db)[\\\\/](?:[^\\\\/\\s:()]+[\\\\/])*([a-z0-9_]+)\\.[A-Za-z0-9]+"));
    return re;
}

} // namespace

QString ErrorText::explain(const L& l, const std::exception_ptr& error)
{
    // The unwrapped value lives until the call returns, so the exception it points to stays valid
    // throughout.
    return sentenceOf(l, unwrapped(look(error)));
}

QString ErrorText::explain(const L& l, const std::exception& error)
{
    return sentenceOf(l, unwrapped(look(error)));
}

QString ErrorText::details(const std::exception_ptr& error, const std::optional<QString>& stack, bool raw)
{
    return detailsOf(unwrapped(look(error)), stack, raw);
}

QString ErrorText::details(const std::exception& error, const std::optional<QString>& stack, bool raw)
{
    return detailsOf(unwrapped(look(error)), stack, raw);
}

bool ErrorText::isDamagedDb(const std::exception_ptr& error)
{
    // Unwrapped first, so damage reported through a future is recognized as well.
    return damaged(unwrapped(look(error)));
}

bool ErrorText::isDamagedDb(const std::exception& error)
{
    return damaged(unwrapped(look(error)));
}

// The codes are compared exactly, including case and blanks; an unknown one gets the general scale
// text.
QString ErrorText::scale(const L& l, const QString& code)
{
    if (code == u"no reply")
        return pick(l, u"No reply from the scale", u"لا رد من الميزان");
    if (code == u"zero")
        return pick(l, u"The weight is zero", u"الوزن صفر");
    if (code == u"unstable")
        return pick(l, u"The weight is not stable", u"الوزن غير مستقر");
    if (code == u"not zeroed" || code == u"scale error")
        return pick(l, u"Scale not zeroed or overloaded", u"الميزان غير مصفّر أو محمّل زيادة");
    if (code == u"no port")
        return pick(l, choosePortEn, choosePortAr);
    if (code == u"port")
        return pick(l, portEn, portAr);
    if (code == u"unreadable" || code == u"empty")
        return pick(l, u"The scale's reply could not be read", u"تعذّرت قراءة ردّ الميزان");
    if (code == u"bad frame" || code == u"checksum")
        return pick(l, u"A damaged reading from the scale was skipped", u"تم تجاهل قراءة تالفة من الميزان");
    return pick(l, scaleErrorEn, scaleErrorAr);
}

// Takes a different set of codes from scale(): the missing port is "noPort" here and "no port"
// there, and mixing them up yields only the general text.
QString ErrorText::scaleLive(const L& l, const QString& code)
{
    if (code == u"noPort")
        return pick(l, choosePortEn, choosePortAr);
    if (code == u"port")
        return pick(l, portEn, portAr);
    if (code == u"io")
        return pick(l, u"The scale's port stopped answering: reconnecting…",
            u"توقف منفذ الميزان عن الرد: جارٍ إعادة الاتصال…");
    return pick(l, scaleErrorEn, scaleErrorAr);
}

QString ErrorText::countFile(const L& l, CountFileError error)
{
    switch (error) {
    case CountFileError::legacyExcel:
        return UiTexts::countImportLegacy.of(l);
    case CountFileError::damaged:
        // Leads to the damaged text at the end, which also covers a value outside the enumeration.
        break;
    case CountFileError::tooLarge:
        return UiTexts::countImportTooLarge.of(l);
    }
    return UiTexts::countImportDamaged.of(l);
}

// Collects the frames that name a known folder, then searches them twice: first the screens, then
// the rest. With csv_import from "services" above items_page from "ui" the answer is "items";
// without the screen it is "import".
std::optional<QString> ErrorText::placeKey(const std::optional<QString>& stack)
{
    if (!stack)
        return std::nullopt;
    struct Frame {
        bool screen;
        QString module;
    };
    std::vector<Frame> frames;
    for (const QString& line : stack->split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
        const QRegularExpressionMatch m = frameFile().match(line);
        if (!m.hasMatch())
            continue;
        const QString folder = m.captured(1);
        frames.push_back({ folder == u"ui" || folder == u"quv_ui", m.captured(2) });
    }
    // A screen names the area even when the error arose deeper, in a service it called.
    for (bool screens : { true, false }) {
        // Within one pass the stack's own order decides, so the first listed module wins.
        for (const Frame& f : frames) {
            if (f.screen != screens)
                continue;
            const auto it = placeOfModule().constFind(f.module);
            // A module absent from the table does not end the search; the next frame is tried.
            if (it != placeOfModule().constEnd())
                return *it;
        }
    }
    return std::nullopt;
}

// The keys here must match the places in placeOfModule; a place added only there would be shown as
// "the program", as a missing key is.
QString ErrorText::placeName(const L& l, const std::optional<QString>& key)
{
    struct Row {
        const char* key;
        const char16_t* en;
        const char16_t* ar;
    };
    static const Row rows[] = {
        { "invoice", u"the invoice", u"الفاتورة" },
        { "voucher", u"the voucher", u"السند" },
        { "items", u"the items", u"المواد" },
        { "reports", u"the reports", u"التقارير" },
        { "settings", u"the settings", u"الإعدادات" },
        { "stock", u"the stock count", u"الجرد" },
        { "scale", u"the scale", u"الميزان" },
        { "printing", u"printing", u"الطباعة" },
        { "import", u"the import", u"الاستيراد" },
        { "backup", u"the backup", u"النسخ الاحتياطي" },
        { "transfers", u"the transfers", u"المناقلات" },
        { "parties", u"customers and suppliers", u"العملاء والموردين" },
        { "dashboard", u"the main screen", u"الشاشة الرئيسية" },
        { "login", u"signing in", u"تسجيل الدخول" },
        { "maintenance", u"maintenance", u"الصيانة" },
        { "database", u"the database", u"قاعدة البيانات" },
    };
    if (key) {
        for (const Row& r : rows) {
            if (*key == QLatin1String(r.key))
                return pick(l, r.en, r.ar);
        }
    }
    return pick(l, u"the program", u"البرنامج");
}

std::exception_ptr ErrorText::unwrap(std::exception_ptr error)
{
    // A null pointer comes back null, and an error that wraps nothing comes back as itself.
    return unwrapped(look(error)).holder;
}

} // namespace tavlo
