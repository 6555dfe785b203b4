/*
 * Pins the exact wording HwText produces in English and Arabic for issues, notices and the text
 * report. The fixture loads both catalogues, and the large tables pair one input with both
 * expected texts, so a change in one language cannot slip past the other. Expected strings include
 * the invisible direction marks, which means a failure can show two texts that look alike on
 * screen. The later tests cover the pieces that longer texts are built from: the short phrase, the
 * long explanation, the trimmed dot and the device name. A notice prefers the short phrase and
 * otherwise uses the issue sentence without its final dot.
 */
#include "tavlo/devices/hw_text.h"

#include "devices/hw_check_fixture.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/l10n/app_localizations.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace tavlo {
namespace {

// U+2066 opens a left-to-right isolate and U+2069 closes it. Built from code points because the
// marks would be invisible in the source. Without them, a run such as "COM1, COM4" could be
// reordered inside an Arabic sentence.
const QString hwLri = QString(QChar(0x2066));
const QString hwPdi = QString(QChar(0x2069));
// Expected form of a non-empty inserted value. Empty values get no marks, so an expectation for
// one must be a plain QString() and not hwIsolated(QString()).
QString hwIsolated(const QString& text)
{
    return hwLri + text + hwPdi;
}

// GoogleTest builds a new fixture for each test, so the catalogues are loaded again and no test
// sees another's objects.
class HwTextTest : public ::testing::Test {
protected:
    std::unique_ptr<L> en = lookupL(QStringLiteral("en"));
    std::unique_ptr<L> ar = lookupL(QStringLiteral("ar"));
};

// Carries the port alone, with no "ports" argument. The default COM3 is the name spelled out in
// the expected sentences, so changing it breaks those texts.
HwIssue hwTextPortIssue(const char* code, const QString& port = QStringLiteral("COM3"))
{
    return HwIssue(QString::fromLatin1(code), { { QStringLiteral("port"), port } });
}

// A code that HwText does not know comes back as its signature, "mystery(a=1)", in both languages,
// so an unknown issue still leaves something readable.
TEST_F(HwTextTest, IssueSentencesInBothLanguages)
{
    using A = HwIssue::Args;
    const struct {
        // Printed on failure. The rows share one loop, so the reported line number alone does not
        // tell which row broke.
        const char* what;
        // The same code can give different advice by device. With other ports present, portMissing
        // tells a scale user to choose the port again but a pole user to press the search button,
        // and testNotSeen has separate texts for pole, printer, drawer and customer display.
        HwDevice device;
        // Arguments steer the text as well as fill it. An empty "ports" replaces the port list
        // with the advice to check the cable. A "with" that names a device is translated, so
        // "scale" gives "Scale", while "Till 2" passes through unchanged. A missing "at" leaves a
        // gap before the dot, without marks.
        HwIssue issue;
        // Port lists, paths, error details, scanned codes and weights are wrapped as
        // left-to-right, with the sentence's own punctuation outside the marks. A single port name
        // such as COM3 stands bare.
        QString english;
        // Screen and printer names use U+2068 instead, the isolate that takes its direction from
        // the first strong letter. An Arabic printer name therefore keeps its own direction even
        // in the English sentence.
        QString arabic;
    } cases[] = {
        { "unknown code", HwDevice::scale, HwIssue(QStringLiteral("mystery"), A { { "a", "1" } }),
            QStringLiteral("mystery(a=1)"), QStringLiteral("mystery(a=1)") },
        { "no port", HwDevice::drawer, HwIssue(QStringLiteral("notSet")), QStringLiteral("No port chosen."),
            QStringLiteral("لم يُختر منفذ.") },
        { "missing, no ports", HwDevice::scale,
            HwIssue(QStringLiteral("portMissing"), A { { "port", "COM3" }, { "ports", "" } }),
            QStringLiteral("Port COM3 is not on this PC. No COM port here: check the cable"),
            QStringLiteral("المنفذ COM3 غير موجود على هذا الجهاز. لا منافذ COM في هذا الجهاز: افحص الكابل") },
        { "missing, ports, scale", HwDevice::scale,
            HwIssue(QStringLiteral("portMissing"), A { { "port", "COM3" }, { "ports", "COM1, COM4" } }),
            QStringLiteral("Port COM3 is not on this PC. Ports on this PC: ") + hwIsolated("COM1, COM4")
                + QStringLiteral(". Port number may have changed: choose it again"),
            QStringLiteral("المنفذ COM3 غير موجود على هذا الجهاز. المنافذ الموجودة: ")
                + hwIsolated("COM1, COM4")
                + QStringLiteral(". ربما تغيّر رقم المنفذ: اختره ثانيةً في الإعدادات") },
        { "missing, ports, pole", HwDevice::pole,
            HwIssue(QStringLiteral("portMissing"), A { { "port", "COM3" }, { "ports", "COM1" } }),
            QStringLiteral("Port COM3 is not on this PC. Ports on this PC: ") + hwIsolated("COM1")
                + QStringLiteral(". Port may have changed: press «Find the display»"),
            QStringLiteral("المنفذ COM3 غير موجود على هذا الجهاز. المنافذ الموجودة: ") + hwIsolated("COM1")
                + QStringLiteral(". ربما تغيّر رقم المنفذ: اضغط «بحث عن الشاشة».") },
        { "conflict naming a device", HwDevice::drawer,
            HwIssue(QStringLiteral("portConflict"), A { { "port", "COM2" }, { "with", "scale" } }),
            QStringLiteral("Scale uses the same port COM2: one each"),
            QStringLiteral("الميزان على المنفذ نفسه COM2. لكل جهاز منفذه.") },
        { "conflict naming none", HwDevice::drawer,
            HwIssue(QStringLiteral("portConflict"), A { { "port", "COM2" }, { "with", "Till 2" } }),
            QStringLiteral("Till 2 uses the same port COM2: one each"),
            QStringLiteral("Till 2 على المنفذ نفسه COM2. لكل جهاز منفذه.") },
        { "busy", HwDevice::pole, hwTextPortIssue("portBusy"),
            QStringLiteral("Another program has port COM3: close it, recheck"),
            QStringLiteral("برنامج آخر يستخدم المنفذ COM3: أغلقه وأعد الفحص") },
        { "port error, detail isolated", HwDevice::pole,
            HwIssue(QStringLiteral("portError"), A { { "port", "COM3" }, { "detail", "error 31" } }),
            QStringLiteral("Port COM3 does not open: ") + hwIsolated("error 31"),
            QStringLiteral("المنفذ COM3 لا يفتح: ") + hwIsolated("error 31") },
        { "a test nobody saw, pole", HwDevice::pole, HwIssue(QStringLiteral("testNotSeen")),
            QStringLiteral("Nothing showed: try «Find the display»"),
            QStringLiteral("لم يظهر شيء: جرّب «بحث عن الشاشة»") },
        { "a test nobody saw, printer", HwDevice::a4Printer, HwIssue(QStringLiteral("testNotSeen")),
            QStringLiteral("Didn't print: check paper, power and cable"),
            QStringLiteral("لم تُطبع: افحص الورق والكهرباء والكابل") },
        { "a test nobody saw, drawer", HwDevice::drawer, HwIssue(QStringLiteral("testNotSeen")),
            QStringLiteral("Didn't open: check cable, try pulse pin 5"),
            QStringLiteral("لم ينفتح: افحص الكابل، وجرّب رِجل النبضة 5") },
        { "a test nobody saw, display", HwDevice::custDisplay, HwIssue(QStringLiteral("testNotSeen")),
            QStringLiteral("Not shown: check the chosen screen"),
            QStringLiteral("لم تظهر: تأكد من الشاشة المختارة") },
        { "folder path isolated", HwDevice::backupFolder,
            HwIssue(QStringLiteral("folderReadOnly"), A { { "path", "/media/usb" } }),
            QStringLiteral("The app cannot write into ") + hwIsolated("/media/usb") + u'.',
            QStringLiteral("لا يمكن الكتابة في المجلد ") + hwIsolated("/media/usb") + u'.' },
        { "an 'at' that is no date", HwDevice::backupFolder,
            HwIssue(QStringLiteral("backupLast"), A { { "at", "yesterday" } }),
            QStringLiteral("Last automatic copy: ") + hwIsolated("yesterday") + u'.',
            QStringLiteral("آخر نسخة تلقائية: ") + hwIsolated("yesterday") + u'.' },
        { "a missing 'at'", HwDevice::backupFolder, HwIssue(QStringLiteral("backupLast")),
            QStringLiteral("Last automatic copy: ."), QStringLiteral("آخر نسخة تلقائية: .") },
        { "scanned code isolated", HwDevice::scanner,
            HwIssue(QStringLiteral("scanOk"), A { { "code", "6291041500213" } }),
            QStringLiteral("Arrived: ") + hwIsolated("6291041500213"),
            QStringLiteral("وصل: ") + hwIsolated("6291041500213") },
        { "weight isolated", HwDevice::scale,
            HwIssue(QStringLiteral("scaleReplies"), A { { "weight", "1.250 kg" } }),
            QStringLiteral("The scale answers: ") + hwIsolated("1.250 kg") + u'.',
            QStringLiteral("الميزان يرد: ") + hwIsolated("1.250 kg") + u'.' },
        { "a screen's own name isolated by its first letter", HwDevice::custDisplay,
            HwIssue(QStringLiteral("screenFound"), A { { "name", "Customer 10\"" } }),
            QStringLiteral("Second screen (\u2068Customer 10\"\u2069) opens with the sale screen"),
            QStringLiteral("الشاشة الثانية موجودة (\u2068Customer 10\"\u2069): تفتح مع شاشة البيع.") },
        { "a printer's own name isolated", HwDevice::drawer,
            HwIssue(QStringLiteral("drawerViaPrinter"), A { { "name", "طابعة 80" } }),
            QStringLiteral("The drawer opens through the printer «\u2068طابعة 80\u2069»."),
            QStringLiteral("الدرج يُفتح عبر الطابعة «\u2068طابعة 80\u2069».") },
        { "stuck jobs", HwDevice::receiptPrinter, HwIssue(QStringLiteral("printerStuck"), A { { "n", "4" } }),
            QStringLiteral("Jobs stuck (4): open the print queue"),
            QStringLiteral("مهام عالقة (4): افتح قائمة الطباعة واحذفها") },
    };
    // EXPECT does not stop the loop, so one run reports every row that differs.
    for (const auto& c : cases) {
        EXPECT_EQ(HwText::issue(*en, c.device, c.issue), c.english) << c.what;
        EXPECT_EQ(HwText::issue(*ar, c.device, c.issue), c.arabic) << c.what;
    }
}

// Seconds are cut off, not rounded: 23:59:30.250 is shown as 23:59 and stays on the same day.
TEST_F(HwTextTest, AnIsoTimeIsShownInLocalTimeAndIsolated)
{
    // The same instant as the "at" text below, where the trailing Z marks it as UTC.
    const QDateTime utc(QDate(2025, 1, 5), QTime(6, 7), QTimeZone::utc());
    // Riyadh is three hours ahead of UTC with no daylight saving, so 06:07 must read 09:07; that
    // literal checks the conversion independently of Qt. In any other zone, or with TZ unset, the
    // expected text is computed from the machine's own zone so that the test still passes there.
    const QString local = qgetenv("TZ") == "Asia/Riyadh"
        ? QStringLiteral("2025-01-05 09:07")
        : utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const HwIssue last(
        QStringLiteral("backupLast"), { { QStringLiteral("at"), QStringLiteral("2025-01-05T06:07:00Z") } });
    EXPECT_EQ(HwText::issue(*en, HwDevice::backupFolder, last),
        QStringLiteral("Last automatic copy: ") + hwIsolated(local) + u'.');
    // Without an offset the text is local time already; milliseconds read too.
    EXPECT_EQ(HwText::when(QStringLiteral("2025-03-01T23:59:30.250")),
        hwIsolated(QStringLiteral("2025-03-01 23:59")));
    // Two inserted values in one sentence: the time and the detail are isolated separately, and
    // the brackets and colon between them belong to the sentence.
    const HwIssue failed(QStringLiteral("backupFailed"),
        { { QStringLiteral("at"), QStringLiteral("2025-03-01T08:00:00") },
            { QStringLiteral("detail"), QStringLiteral("disk full") } });
    EXPECT_EQ(HwText::issue(*ar, HwDevice::backupFolder, failed),
        QStringLiteral("فشلت آخر نسخة احتياطية تلقائية (") + hwIsolated(QStringLiteral("2025-03-01 08:00"))
            + QStringLiteral("): ") + hwIsolated(QStringLiteral("disk full")));
}

TEST_F(HwTextTest, SmallSteps)
{
    // Marks around nothing would make a string that looks empty but fails isEmpty(), so empty
    // input has to stay empty.
    EXPECT_EQ(HwText::ltr(QString()), QString());
    EXPECT_EQ(HwText::ltr(QStringLiteral("COM3")), hwIsolated(QStringLiteral("COM3")));
    EXPECT_EQ(HwText::when(QString()), QString()) << "nothing to isolate";
    // A notice puts a sentence inside its own and ends it with its own dot; without this trim the
    // text would end in two.
    EXPECT_EQ(HwText::_trimDot(QStringLiteral("Out of paper.")), QStringLiteral("Out of paper"));
    // One dot at most is removed, so "Wait.." keeps its first.
    EXPECT_EQ(HwText::_trimDot(QStringLiteral("Wait..")), QStringLiteral("Wait."));
    EXPECT_EQ(HwText::_trimDot(QStringLiteral("Paper jam")), QStringLiteral("Paper jam"));
    // An empty string has no last character to inspect and must come back as it is.
    EXPECT_EQ(HwText::_trimDot(QString()), QString());
    EXPECT_EQ(HwText::deviceByName(*ar, QStringLiteral("pole")), QStringLiteral("شاشة العمود / LED"));
    // The match is case-sensitive, and a name that matches no device is returned unchanged. The
    // conflict sentence relies on this for "Till 2".
    EXPECT_EQ(HwText::deviceByName(*en, QStringLiteral("Pole")), QStringLiteral("Pole")) << "names are exact";
    EXPECT_EQ(HwText::deviceByName(*en, QString()), QString());
    EXPECT_EQ(HwText::state(*en, HwState::untested), QStringLiteral("Not tried"));
    EXPECT_EQ(HwText::state(*ar, HwState::off), QStringLiteral("غير مفعّل"));
    EXPECT_EQ(HwText::device(*en, HwDevice::backupFolder), QStringLiteral("Automatic backup folder"));
    EXPECT_EQ(HwText::device(*ar, HwDevice::a4Printer), QStringLiteral("طابعة A4"));
}

// Passing true as the last argument swaps a sentence for its long explanation, which is looked up
// by the short sentence's own text. Rewording a short sentence without its entry would therefore
// lose the explanation.
TEST_F(HwTextTest, TheFullFormIsTheCataloguesLongExplanation)
{
    const HwIssue busy = hwTextPortIssue("portBusy");
    const QString shortText = HwText::issue(*en, HwDevice::scale, busy);
    const QString full = HwText::issue(*en, HwDevice::scale, busy, true);
    EXPECT_EQ(full, ShortTexts::longOf(*en, shortText));
    // Guards the comparison above: if longOf merely handed its input back, that check would pass
    // with nothing explained.
    EXPECT_NE(full, shortText) << "the busy port has a long explanation";
    // Each sentence of a missing port is explained on its own.
    const HwIssue missing(
        QStringLiteral("portMissing"), { { QStringLiteral("port"), QStringLiteral("COM3") } });
    // No "ports" argument is given, and that reads like an empty list: the second sentence is the
    // one about having no COM port.
    const QString longMissing = HwText::issue(*ar, HwDevice::scale, missing, true);
    // The first sentence still opens the text in its short wording, and the ending equals the long
    // form of the second sentence looked up alone.
    EXPECT_TRUE(longMissing.startsWith(QStringLiteral("المنفذ COM3 غير موجود على هذا الجهاز. ")));
    EXPECT_TRUE(longMissing.endsWith(
        ShortTexts::longOf(*ar, QStringLiteral("لا منافذ COM في هذا الجهاز: افحص الكابل"))));
    // A sentence without an entry stays as it is.
    const HwIssue jam(QStringLiteral("printerJam"));
    // With no catalogue entry the lookup falls back to the short sentence, dot included.
    EXPECT_EQ(HwText::issue(*en, HwDevice::receiptPrinter, jam, true), QStringLiteral("Paper jam."));
}

// These phrases are made to follow "is not working: " in a notice, so they start in lower case in
// English and carry no final dot.
TEST_F(HwTextTest, ShortPhrasesForTheCodesThatHaveOne)
{
    EXPECT_EQ(
        HwText::short_(*en, hwTextPortIssue("portMissing")), QStringLiteral("port COM3 is not on this PC"));
    // The other device arrives by its internal name "pole" and has to appear under its translated
    // name.
    const HwIssue conflict(QStringLiteral("portConflict"),
        { { QStringLiteral("port"), QStringLiteral("COM2") },
            { QStringLiteral("with"), QStringLiteral("pole") } });
    EXPECT_EQ(HwText::short_(*ar, conflict), QStringLiteral("شاشة العمود / LED على المنفذ نفسه COM2"));
    const HwIssue folder(
        QStringLiteral("folderMissing"), { { QStringLiteral("path"), QStringLiteral("E:\\Backup") } });
    EXPECT_EQ(HwText::short_(*en, folder),
        QStringLiteral("the folder ") + hwIsolated(QStringLiteral("E:\\Backup"))
            + QStringLiteral(" is not there"));
    // The answer is nullopt, not an empty string, so that a caller can tell "no phrase" and fall
    // back to the full sentence. A known code without a phrase and an unknown code behave alike.
    EXPECT_EQ(HwText::short_(*en, HwIssue(QStringLiteral("scaleBad"))), std::nullopt);
    EXPECT_EQ(HwText::short_(*en, HwIssue(QStringLiteral("mystery"))), std::nullopt);
}

// The Arabic verb agrees with the device's gender, so the pole and the receipt printer take one
// form, the scale and the backup another. English uses one verb throughout.
TEST_F(HwTextTest, NoticesNameTheDeviceWithTheRightVerb)
{
    // Shared by several rows so that the device is the one thing that differs between them.
    const HwIssue busy = hwTextPortIssue("portBusy");
    const struct {
        const char* what;
        // A notice with extras lists device names and leaves out the issues. Its count includes
        // the leading device: the printer plus one extra scale gives (2).
        HwNotice notice;
        // For scaleBad the "code" argument picks the ending: "no reply" is spelled out as a
        // sentence, while "unreadable" gives the next step, because repeating that the answer
        // cannot be read would add nothing.
        QString english;
        QString arabic;
    } cases[] = {
        { "pole, busy: feminine", HwNotice(HwDevice::pole, busy),
            QStringLiteral("Pole display / LED is not working: another program is using port COM3."),
            QStringLiteral("شاشة العمود / LED لا تعمل: برنامج آخر يستخدم المنفذ COM3.") },
        { "scale, busy: masculine", HwNotice(HwDevice::scale, busy),
            QStringLiteral("Scale is not working: another program is using port COM3."),
            QStringLiteral("الميزان لا يعمل: برنامج آخر يستخدم المنفذ COM3.") },
        { "no short phrase: the sentence less its dot",
            HwNotice(HwDevice::scale,
                HwIssue(
                    QStringLiteral("scaleBad"), { { QStringLiteral("code"), QStringLiteral("no reply") } })),
            QStringLiteral(
                "Scale is not working: The scale's answer cannot be read: No reply from the scale."),
            QStringLiteral("الميزان لا يعمل: رد الميزان لا يُقرأ: لا رد من الميزان.") },
        { "a reply in another protocol: the next step, not the same words twice",
            HwNotice(HwDevice::scale,
                HwIssue(QStringLiteral("scaleBad"),
                    { { QStringLiteral("code"), QStringLiteral("unreadable") } })),
            QStringLiteral("Scale is not working: The scale's answer cannot be read: check its protocol and "
                           "speed in Settings."),
            QStringLiteral("الميزان لا يعمل: رد الميزان لا يُقرأ: افحص البروتوكول والسرعة في الإعدادات.") },
        { "backup folder", HwNotice(HwDevice::backupFolder, HwIssue(QStringLiteral("backupFailed"))),
            QStringLiteral("The automatic backup is not working: the last copy failed."),
            QStringLiteral("النسخ الاحتياطي التلقائي لا يعمل: فشلت آخر نسخة.") },
        { "a sentence ending in a dot",
            HwNotice(HwDevice::receiptPrinter, HwIssue(QStringLiteral("askEachTime"))),
            QStringLiteral("Receipt printer is not working: No printer chosen: Windows asks at every print."),
            QStringLiteral("طابعة الإيصالات لا تعمل: لم تُختر طابعة: يسأل ويندوز في كل طباعة.") },
        { "combined",
            HwNotice(HwDevice::receiptPrinter, HwIssue(QStringLiteral("printerJam")),
                { HwNotice(HwDevice::scale, busy) }),
            QStringLiteral("Devices not working (2): Receipt printer, Scale."),
            QStringLiteral("أجهزة لا تعمل (2): طابعة الإيصالات، الميزان.") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HwText::notice(*en, c.notice), c.english) << c.what;
        EXPECT_EQ(HwText::notice(*ar, c.notice), c.arabic) << c.what;
    }
}

// Blank lines separate the blocks instead of closing them, which is why the last block has no line
// end.
TEST_F(HwTextTest, ReportListsEachResultWithoutALineEndAtTheEnd)
{
    // The three results differ in what they carry: a description shown in brackets, an issue plus
    // raw error text shown on indented lines, and nothing beyond the state.
    const QList<HwResult> results {
        HwResult(HwDevice::receiptPrinter, HwState::ok, QStringLiteral("Counter receipts")),
        HwResult(HwDevice::scale, HwState::fail, QStringLiteral("COM3"),
            { HwIssue(QStringLiteral("printerJam")) }, {}, QStringLiteral("read timeout")),
        HwResult(HwDevice::drawer, HwState::untested),
    };
    // The third argument holds the devices confirmed by a test; the receipt printer is in it and
    // gains the extra words, the others do not.
    EXPECT_EQ(
        HwText::report(*en, results, { HwDevice::receiptPrinter }, QStringLiteral("Tavlo 1.0 / Windows 11")),
        QStringLiteral("Tavlo 1.0 / Windows 11\n"
                       "\n"
                       "✓ Receipt printer (Counter receipts): Working · Confirmed by a test\n"
                       "\n"
                       "✗ Scale (COM3): Not working\n"
                       "   Paper jam.\n"
                       "   [read timeout]\n"
                       "\n"
                       "○ Cash drawer: Not tried"));
    EXPECT_EQ(HwText::report(*ar, { HwResult(HwDevice::pole, HwState::off) }, {}, QStringLiteral("H")),
        QStringLiteral("H\n\n– شاشة العمود / LED: غير مفعّل"));
    // A reachable device gets the same tick as a working one but its own state word.
    EXPECT_EQ(HwText::report(*ar, { HwResult(HwDevice::pole, HwState::reachable) }, { HwDevice::pole },
                  QStringLiteral("H")),
        QStringLiteral("H\n\n✓ شاشة العمود / LED: موصول · تأكّد بالتجربة"));
    // With no results even the blank line after the header is left out.
    EXPECT_EQ(HwText::report(*en, {}, {}, QStringLiteral("Header")), QStringLiteral("Header"));
}

} // namespace
} // namespace tavlo
