/*
 * Turns the device check's results and notices into sentences for people. A sentence is found by
 * its issue code in one of two tables, one with full sentences and one with short phrases, and its
 * numbered gaps are filled from the issue's own arguments. Sentences that depend on the device as
 * well as the code are built apart from the tables. The one-line notice prefers a short phrase and
 * falls back on the full sentence; the report asks for the sentences in their long form. Nothing
 * is kept between calls except the constant tables, which are built on first use.
 */
#include "tavlo/devices/hw_text.h"

#include "tavlo/core/format.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_text.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/error_text.h"

#include <QDateTime>
#include <QStringView>

#include <vector>

namespace tavlo {

namespace {

// How a parameter goes into its sentence.
enum class HwTextPut { plain, ltr, name, when, device, scaleCode, scaleLiveKind };

// One gap of a sentence: `key` names the issue argument that supplies the value, `put` says how
// the value is dressed before it goes in.
struct HwTextParam {
    QStringView key;
    HwTextPut put;
};

// One row of a text table: the code, its text in both languages and the parameters of its {n}.
struct HwTextRow {
    // Compared exactly, case included, with the issue's code. The first row that matches wins, so
    // a second row with the same code in one table would never be reached.
    QStringView code;
    UiText text;
    // The order is what counts: the first entry fills {0}, the second {1}. It has to suit both
    // languages, since they share this list.
    std::vector<HwTextParam> params;
};

// Has to stay the same text as the key under which issues are made; the watcher in hw_watch.cpp,
// for one, writes "port" into its pole issues.
constexpr QStringView hwTextPortKey = u"port";

// Sentences the short-text catalogue explains are its own constants, so that it finds them.
const std::vector<HwTextRow>& hwIssueRows()
{
    namespace T = UiTexts;
    // Built on the first call and never changed afterwards, so pointers to its rows stay good.
    // "portMissing" and "testNotSeen" have no row here because their wording depends on the
    // device; `_issue` handles both before it looks in this table.
    static const std::vector<HwTextRow> rows {
        { u"notSet", { u"No port chosen.", u"لم يُختر منفذ." }, {} },
        { u"portBusy", T::hwPortBusy, { { hwTextPortKey, HwTextPut::plain } } },
        { u"portConflict", T::hwPortConflict,
            { { u"with", HwTextPut::device }, { hwTextPortKey, HwTextPut::plain } } },
        { u"portError", { u"Port {0} does not open: {1}", u"المنفذ {0} لا يفتح: {1}" },
            { { hwTextPortKey, HwTextPut::plain }, { u"detail", HwTextPut::ltr } } },
        { u"portOpens", { u"Port {0} opens and takes data.", u"المنفذ {0} يفتح ويستقبل." },
            { { hwTextPortKey, HwTextPut::plain } } },
        { u"eyeOnly", T::hwEyeOnly, {} },
        { u"lastSendFailed", { u"The last send failed: {0}", u"فشل آخر إرسال: {0}" },
            { { u"detail", HwTextPut::ltr } } },
        { u"askEachTime",
            { u"No printer chosen: Windows asks at every print.",
                u"لم تُختر طابعة: يسأل ويندوز في كل طباعة." },
            {} },
        { u"printerMissing", T::hwPrinterMissing, { { u"name", HwTextPut::name } } },
        { u"printerOffline", T::hwPrinterOffline, {} },
        { u"printerPaused", T::hwPrinterPaused, {} },
        { u"printerPaperOut", { u"Out of paper.", u"نفد الورق." }, {} },
        { u"printerJam", { u"Paper jam.", u"الورق عالق." }, {} },
        { u"printerDoor", { u"The cover is open.", u"الغطاء مفتوح." }, {} },
        { u"printerError",
            { u"Windows shows the printer in an error state.", u"ويندوز يُظهر الطابعة في حالة خطأ." }, {} },
        { u"printerNeedsHand",
            { u"The printer needs a hand (button or paper)", u"الطابعة تنتظر تدخلًا (زرًا أو ورقًا)." }, {} },
        { u"printerUnavailable", T::hwPrinterUnavailable, {} },
        { u"printerStuck", T::hwPrinterStuck, { { u"n", HwTextPut::plain } } },
        { u"printerReady", T::hwPrinterReady, { { u"name", HwTextPut::name } } },
        { u"noDefaultPrinter", T::hwNoDefaultPrinter, {} },
        { u"screenOne", T::hwScreenOne, {} },
        { u"screenGone", T::hwScreenGone, { { u"id", HwTextPut::plain } } },
        { u"screenFound",
            { u"Second screen ({0}) opens with the sale screen",
                u"الشاشة الثانية موجودة ({0}): تفتح مع شاشة البيع." },
            { { u"name", HwTextPut::name } } },
        { u"screenOpen", { u"The customer screen is open on {0}.", u"شاشة الزبون مفتوحة الآن على {0}." },
            { { u"name", HwTextPut::name } } },
        { u"scaleReplies", { u"The scale answers: {0}.", u"الميزان يرد: {0}." },
            { { u"weight", HwTextPut::ltr } } },
        { u"scaleLive",
            { u"A sale screen uses it; it answers {0}", u"شاشة البيع تستخدم الميزان الآن، وهو يرد: {0}." },
            { { u"weight", HwTextPut::ltr } } },
        { u"scaleNoReply", T::hwScaleNoReply, { { hwTextPortKey, HwTextPut::plain } } },
        { u"scaleBad", { u"The scale's answer cannot be read: {0}", u"رد الميزان لا يُقرأ: {0}" },
            { { u"code", HwTextPut::scaleCode } } },
        { u"scaleLiveError",
            { u"The sale screen cannot read the scale: {0}", u"شاشة البيع لا تقرأ الميزان: {0}" },
            { { u"kind", HwTextPut::scaleLiveKind } } },
        { u"drawerViaPrinter",
            { u"The drawer opens through the printer «{0}».", u"الدرج يُفتح عبر الطابعة «{0}»." },
            { { u"name", HwTextPut::name } } },
        { u"folderMissing", T::hwFolderMissing, { { u"path", HwTextPut::ltr } } },
        { u"folderNew", T::hwFolderNew, {} },
        { u"folderReadOnly", { u"The app cannot write into {0}.", u"لا يمكن الكتابة في المجلد {0}." },
            { { u"path", HwTextPut::ltr } } },
        { u"backupFailed",
            { u"The last automatic backup failed ({0}): {1}", u"فشلت آخر نسخة احتياطية تلقائية ({0}): {1}" },
            { { u"at", HwTextPut::when }, { u"detail", HwTextPut::ltr } } },
        { u"backupOld", T::hwBackupOld, { { u"at", HwTextPut::when } } },
        { u"backupNone", T::hwBackupNone, {} },
        { u"backupLast", { u"Last automatic copy: {0}.", u"آخر نسخة تلقائية: {0}." },
            { { u"at", HwTextPut::when } } },
        { u"testFailed", { u"The test failed: {0}", u"فشلت التجربة: {0}" },
            { { u"detail", HwTextPut::ltr } } },
        { u"scanOk", { u"Arrived: {0}", u"وصل: {0}" }, { { u"code", HwTextPut::ltr } } },
        { u"scanArabic", T::hwScanArabic, {} },
        { u"scanNoEnter", T::hwScanNoEnter, {} },
        { u"scanTyped",
            { u"Looks typed by hand: use the scanner", u"يبدو أن الرمز كُتب باليد: امسح بالقارئ." }, {} },
        { u"scanIdle", { u"Scan any barcode into the box.", u"امسح أي باركود في الخانة." }, {} },
    };
    // Returned by reference: `hwTextRow` hands out pointers into this vector, and they would
    // dangle if it were a temporary copy.
    return rows;
}

// The phrases of the notices; no final dot.
const std::vector<HwTextRow>& hwShortRows()
{
    // A phrase is set after "... is not working: ", in a template that brings its own final dot.
    // Not every issue code has a row: "scaleBad" and "printerStuck", for example, have none, and
    // `notice` then uses their full sentence. A row may also use fewer arguments than its full
    // twin: "portError" leaves out the detail here to stay short.
    static const std::vector<HwTextRow> rows {
        { u"portMissing", { u"port {0} is not on this PC", u"المنفذ {0} غير موجود" },
            { { hwTextPortKey, HwTextPut::plain } } },
        { u"portBusy", { u"another program is using port {0}", u"برنامج آخر يستخدم المنفذ {0}" },
            { { hwTextPortKey, HwTextPut::plain } } },
        { u"portConflict", { u"{0} is on the same port {1}", u"{0} على المنفذ نفسه {1}" },
            { { u"with", HwTextPut::device }, { hwTextPortKey, HwTextPut::plain } } },
        { u"portError", { u"port {0} does not open", u"المنفذ {0} لا يفتح" },
            { { hwTextPortKey, HwTextPut::plain } } },
        { u"notSet", { u"no port chosen", u"لم يُختر منفذ" }, {} },
        { u"printerMissing", { u"it is no longer installed in Windows", u"لم تعد مثبتة في ويندوز" }, {} },
        { u"printerOffline", { u"Windows says it is offline", u"ويندوز يقول إنها غير متصلة" }, {} },
        { u"printerPaused", { u"it is paused in Windows", u"موقوفة مؤقتًا في ويندوز" }, {} },
        { u"printerPaperOut", { u"out of paper", u"نفد الورق" }, {} },
        { u"printerJam", { u"paper jam", u"الورق عالق" }, {} },
        { u"printerDoor", { u"the cover is open", u"الغطاء مفتوح" }, {} },
        { u"printerError", { u"Windows shows an error", u"ويندوز يُظهر خطأ" }, {} },
        { u"printerNeedsHand", { u"it is waiting for someone", u"تنتظر تدخلًا" }, {} },
        { u"printerUnavailable", { u"Windows cannot reach it", u"ويندوز لا يصل إليها" }, {} },
        { u"noDefaultPrinter", { u"no printer for its signal to go through", u"لا طابعة يمرّ عبرها أمره" },
            {} },
        { u"screenOne", { u"no second screen is seen", u"لا تُرى شاشة ثانية" }, {} },
        { u"screenGone", { u"the chosen screen is no longer there", u"الشاشة المختارة لم تعد موجودة" }, {} },
        { u"scaleNoReply", { u"it does not answer", u"لا يرد" }, {} },
        { u"folderMissing", { u"the folder {0} is not there", u"المجلد {0} غير موجود" },
            { { u"path", HwTextPut::ltr } } },
        { u"folderReadOnly", { u"the app cannot write into {0}", u"لا يمكن الكتابة في {0}" },
            { { u"path", HwTextPut::ltr } } },
        { u"backupFailed", { u"the last copy failed", u"فشلت آخر نسخة" }, {} },
    };
    return rows;
}

// The sentences of "portMissing".
constexpr UiText hwMissingPort { u"Port {0} is not on this PC.", u"المنفذ {0} غير موجود على هذا الجهاز." };
// Used only when the issue lists at least one port; with an empty list `UiTexts::hwNoPorts` takes
// its place.
constexpr UiText hwMissingPorts { u"Ports on this PC: {0}.", u"المنافذ الموجودة: {0}." };
// For the pole display alone; the other devices get `UiTexts::hwPortRenumbered` in this position.
constexpr UiText hwMissingPolePort { u"Port may have changed: press «Find the display»",
    u"ربما تغيّر رقم المنفذ: اضغط «بحث عن الشاشة»." };

// The folder has a sentence of its own, without a device name. With the phrase for "backupFailed"
// it reads "The automatic backup is not working: the last copy failed."
constexpr UiText hwBackupNotWorking { u"The automatic backup is not working: {0}.",
    u"النسخ الاحتياطي التلقائي لا يعمل: {0}." };
constexpr UiText hwDeviceNotWorking { u"{0} is not working: {1}.", u"{0} لا يعمل: {1}." };
// The English is the same as in `hwDeviceNotWorking`; only the Arabic verb differs, to agree with
// a feminine device name. A change to one English text belongs in both.
constexpr UiText hwDeviceNotWorkingFem { u"{0} is not working: {1}.", u"{0} لا تعمل: {1}." };
// {0} is the number of devices and {1} their joined names, as in "Devices not working (2): Scale,
// Cash drawer."
constexpr UiText hwDevicesNotWorking { u"Devices not working ({0}): {1}.", u"أجهزة لا تعمل ({0}): {1}." };
// Goes into the {0} of "scaleBad", after "cannot be read: ", hence the small first letter.
constexpr UiText hwScaleUnreadableStep { u"check its protocol and speed in Settings",
    u"افحص البروتوكول والسرعة في الإعدادات" };
constexpr UiText hwConfirmedByTest { u"Confirmed by a test", u"تأكّد بالتجربة" };

// Gives the row for `code`, or null when the table has none. The pointer leads into the table
// passed in, so that table must outlive it; both tables here are static.
const HwTextRow* hwTextRow(const std::vector<HwTextRow>& rows, const QString& code)
{
    for (const HwTextRow& row : rows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// Collects the values in the order of `row.params` and puts them into the row's text. For
// "portConflict" with "with" = "pole" and "port" = "COM3", the short row gives "Pole display / LED
// is on the same port COM3".
QString hwTextFill(const L& l, const HwTextRow& row, const HwIssue& issue)
{
    QStringList args;
    for (const HwTextParam& p : row.params) {
        const QString value = issue.arg(p.key.toString());
        switch (p.put) {
        case HwTextPut::plain:
            args.append(value);
            break;
        case HwTextPut::ltr:
            args.append(HwText::ltr(value));
            break;
        // U+2068 lets the first strongly directional character of the name choose the direction,
        // whereas `ltr` forces left to right. An empty name gets no marks, so no invisible
        // characters are left standing alone in the sentence.
        case HwTextPut::name:
            // A screen's or a printer's own name ("Customer 10\"") keeps its marks in its own
            // direction, whichever language the sentence is in.
            args.append(value.isEmpty() ? value : QChar(0x2068) + value + QChar(0x2069));
            break;
        case HwTextPut::when:
            args.append(HwText::when(value));
            break;
        case HwTextPut::device:
            args.append(HwText::deviceByName(l, value));
            break;
        case HwTextPut::scaleCode:
            // "Cannot be read" twice says nothing: a reply that holds no weight is most often a
            // scale set to another protocol or speed, so the sentence names what to check.
            args.append(value == u"unreadable" || value == u"empty" ? hwScaleUnreadableStep.of(l)
                                                                    : ErrorText::scale(l, value));
            break;
        // The kinds reported by a sale screen that is using the scale have their own wording,
        // apart from the codes of a direct scale test.
        case HwTextPut::scaleLiveKind:
            args.append(ErrorText::scaleLive(l, value));
            break;
        }
    }
    return row.text.of(l, args);
}

// The device-dependent sentence of a test whose effect nobody saw; none for other devices.
const UiText* hwNotSeenText(HwDevice device)
{
    // Both paper printers share one sentence. A null answer makes `_issue` show the issue's
    // signature instead.
    switch (device) {
    case HwDevice::pole:
        return &UiTexts::hwNotSeenPole;
    case HwDevice::receiptPrinter:
    case HwDevice::a4Printer:
        return &UiTexts::hwNotSeenPrint;
    case HwDevice::drawer:
        return &UiTexts::hwNotSeenDrawer;
    case HwDevice::custDisplay:
        return &UiTexts::hwNotSeenCust;
    default:
        return nullptr;
    }
}

// Builds two or three sentences: which port is missing, which ports there are, and what may have
// happened. For the pole display on COM5 with ports "COM1, COM3" the English reads "Port COM5 is
// not on this PC. Ports on this PC: COM1, COM3. Port may have changed: press «Find the display»".
// Without any ports it ends after the second sentence, as there is no other port to point to.
QString hwPortMissingText(const L& l, HwDevice device, const HwIssue& issue, bool full)
{
    const QString ports = issue.arg(QStringLiteral("ports"));
    QStringList sentences { hwMissingPort.of(l, { issue.arg(hwTextPortKey.toString()) }) };
    if (ports.isEmpty()) {
        sentences.append(UiTexts::hwNoPorts.of(l));
    } else {
        sentences.append(hwMissingPorts.of(l, { HwText::ltr(ports) }));
        sentences.append(
            device == HwDevice::pole ? hwMissingPolePort.of(l) : UiTexts::hwPortRenumbered.of(l));
    }
    // The catalogue is asked sentence by sentence, before the join, so that each part can be
    // replaced by its own long explanation.
    if (full) {
        for (QString& sentence : sentences)
            sentence = ShortTexts::longOf(l, sentence);
    }
    return sentences.join(u' ');
}

// The devices `deviceByName` can recognise. The size of this list is not tied to the enum by an
// assertion, so a new device has to be added by hand; otherwise its internal name would appear in
// the sentence.
constexpr HwDevice hwTextDevices[] = { HwDevice::receiptPrinter, HwDevice::a4Printer, HwDevice::phonePrinter,
    HwDevice::custDisplay, HwDevice::pole, HwDevice::scale, HwDevice::drawer, HwDevice::scanner,
    HwDevice::camera, HwDevice::backupFolder };

} // namespace

QString HwText::issue(const L& l, HwDevice device, const HwIssue& issue, bool full)
{
    return _issue(l, device, issue, full);
}

// Picks one of three sources: the built port sentences, the device's "nobody saw it" sentence, or
// the table row. The two special codes are tested first because the table does not hold them.
QString HwText::_issue(const L& l, HwDevice device, const HwIssue& issue, bool full)
{
    QString text;
    if (issue.code() == QLatin1String("portMissing")) {
        text = hwPortMissingText(l, device, issue, full);
    } else if (issue.code() == QLatin1String("testNotSeen")) {
        const UiText* notSeen = hwNotSeenText(device);
        text = notSeen ? notSeen->of(l) : issue.sig();
    } else if (const HwTextRow* row = hwTextRow(hwIssueRows(), issue.code())) {
        text = hwTextFill(l, *row, issue);
    } else {
        // Returns at once, so the signature of an unknown code is never looked up as if it were a
        // sentence.
        return issue.sig();
    }
    return full ? ShortTexts::longOf(l, text) : text;
}

// None is an ordinary answer here: it tells `notice` to fall back on the full sentence.
std::optional<QString> HwText::short_(const L& l, const HwIssue& issue)
{
    const HwTextRow* row = hwTextRow(hwShortRows(), issue.code());
    if (!row)
        return std::nullopt;
    return hwTextFill(l, *row, issue);
}

QString HwText::notice(const L& l, const HwNotice& notice)
{
    // With several devices the line only counts and names them; their causes are left out to keep
    // it to one line.
    if (!notice.extras().isEmpty()) {
        const QList<HwDevice> devices = notice.devices();
        QStringList names;
        for (const HwDevice d : devices)
            names.append(device(l, d));
        // Arabic has its own comma, U+060C; all other locales get the Latin one.
        const QString comma
            = l.localeCode() == QLatin1String("ar") ? QStringLiteral("، ") : QStringLiteral(", ");
        return hwDevicesNotWorking.of(l, { QString::number(devices.size()), names.join(comma) });
    }
    const std::optional<QString> phrase = short_(l, notice.issue());
    // The templates below end in a dot, so a full sentence used as a phrase loses its own;
    // otherwise the line would end in two.
    const QString what = phrase ? *phrase : _trimDot(issue(l, notice.device(), notice.issue()));
    // Comes before the choice of verb: the folder's sentence has no device name to agree with.
    if (notice.device() == HwDevice::backupFolder)
        return hwBackupNotWorking.of(l, { what });
    const UiText& text = _feminine(notice.device()) ? hwDeviceNotWorkingFem : hwDeviceNotWorking;
    return text.of(l, { device(l, notice.device()), what });
}

// Each result begins with an empty line, then one such as "✗ Scale (COM3): Not working", then its
// issues and the bracketed detail, both indented by three spaces. A setting, confirmation or
// detail that is absent leaves no empty brackets or separators behind.
QString HwText::report(
    const L& l, const QList<HwResult>& results, const std::set<HwDevice>& confirmed, const QString& header)
{
    const QString indent = QStringLiteral("   ");
    QString out = header + u'\n';
    for (const HwResult& result : results) {
        out += u'\n';
        out += _mark(result.state) + u' ' + device(l, result.device);
        if (!result.setting.isEmpty())
            out += QStringLiteral(" (") + result.setting + u')';
        out += QStringLiteral(": ") + state(l, result.state);
        if (confirmed.count(result.device))
            out += QStringLiteral(" · ") + hwConfirmedByTest.of(l);
        out += u'\n';
        // Asks for the long form, since a report is read away from the app's own explanations.
        for (const HwIssue& i : result.issues)
            out += indent + issue(l, result.device, i, true) + u'\n';
        if (!result.detail.isEmpty())
            out += indent + u'[' + result.detail + QStringLiteral("]\n");
    }
    // Cuts all white space at the end, not just one line break. With no results this also removes
    // the break after the header; the test for `end > 0` covers a text that is nothing but white
    // space.
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1).isSpace())
        --end;
    out.truncate(end);
    return out;
}

QString HwText::state(const L& l, HwState state)
{
    // Indexed by the enum's value, so the order must follow `HwState`.
    static constexpr UiText names[] = {
        { u"Checking…", u"جارٍ الفحص…" },
        { u"Working", u"يعمل" },
        { u"Connected", u"موصول" },
        { u"Warning", u"تحذير" },
        { u"Not working", u"لا يعمل" },
        { u"Off", u"غير مفعّل" },
        { u"Not tried", u"لم يُجرَّب" },
    };
    // Catches a state added or removed without its name, but not two names in the wrong order.
    static_assert(std::size(names) == size_t(HwState::untested) + 1);
    return names[size_t(state)].of(l);
}

QString HwText::device(const L& l, HwDevice device)
{
    // Indexed by the enum's value like the state names: a device inserted in the middle of
    // `HwDevice` needs its name at the same place here. `deviceByName` and the report take their
    // names from this list too.
    static constexpr UiText names[] = {
        { u"Receipt printer", u"طابعة الإيصالات" },
        { u"A4 printer", u"طابعة A4" },
        { u"Printer", u"الطابعة" },
        { u"Customer display", u"شاشة الزبون" },
        { u"Pole display / LED", u"شاشة العمود / LED" },
        { u"Scale", u"الميزان" },
        { u"Cash drawer", u"درج النقد" },
        { u"Barcode scanner", u"قارئ الباركود" },
        { u"Camera", u"الكاميرا" },
        { u"Automatic backup folder", u"مجلد النسخ الاحتياطي التلقائي" },
    };
    static_assert(std::size(names) == size_t(HwDevice::backupFolder) + 1);
    return names[size_t(device)].of(l);
}

// U+2066 opens the isolate and U+2069 closes it. Without the pair, Arabic text around a value such
// as "COM1, COM3" could change the order in which its parts are shown.
QString HwText::ltr(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2066) + text + QChar(0x2069);
}

QString HwText::when(const QString& text)
{
    // Tries the form with milliseconds first, then the one without. A time ending in "10:00:00Z"
    // is shown as 13:00 on a PC set to UTC+3. Text that is no date-time is kept as it is, but
    // still isolated.
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return ltr(at.isValid() ? Fmt::dateTime(at.toLocalTime()) : text);
}

QString HwText::deviceByName(const L& l, const QString& name)
{
    // Compares with the internal names from `hwDeviceName`, not with the translated ones, so the
    // result does not depend on the language in use.
    for (const HwDevice d : hwTextDevices) {
        if (hwDeviceName(d) == name)
            return device(l, d);
    }
    return name;
}

bool HwText::_feminine(HwDevice device)
{
    // Follows the Arabic nouns in `device`: the words for printer, screen and camera are feminine;
    // those for scale, drawer and reader are masculine. When a name there is reworded, its gender
    // here may have to change as well.
    switch (device) {
    case HwDevice::receiptPrinter:
    case HwDevice::a4Printer:
    case HwDevice::phonePrinter:
    case HwDevice::custDisplay:
    case HwDevice::pole:
    case HwDevice::camera:
        return true;
    default:
        return false;
    }
}

QString HwText::_trimDot(const QString& text)
{
    // Takes off a single dot: "Out of paper." becomes "Out of paper", and text without a dot, or
    // empty text, comes back unchanged.
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

QString HwText::_mark(HwState state)
{
    // Has no default case, so compilers that warn about unhandled enum values can point out a new
    // state. `ok` and `reachable` share a mark and differ only in the state's words beside it.
    switch (state) {
    case HwState::checking:
        return QStringLiteral("…");
    case HwState::ok:
    case HwState::reachable:
        return QStringLiteral("✓");
    case HwState::warn:
        return QStringLiteral("!");
    case HwState::fail:
        return QStringLiteral("✗");
    case HwState::off:
        return QStringLiteral("–");
    case HwState::untested:
        return QStringLiteral("○");
    }
    // Reached only by a value outside the enum; the report line then starts without a mark.
    return {};
}

} // namespace tavlo
