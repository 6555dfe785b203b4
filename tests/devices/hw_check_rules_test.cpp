/*
 * Checks the rules of HwCheck that turn plain values into verdicts, together with the text forms
 * of HwIssue and HwResult. The inputs are built by hand: printer status bits, a scanned text with
 * its timing, a Conf, a folder finding and a given time. Most tests run a table of cases through
 * one static function and compare its issues as signature strings, so codes, arguments and their
 * order are checked together. Many cases sit in pairs just on and just past a limit, and others
 * give two problems at once to fix which one is reported.
 */
#include "tavlo/devices/hw_check.h"

#include "tavlo/devices/scale_device.h"
#include "tavlo/services/settings.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// Turns issues into their signatures, so a failed comparison prints readable text. Joined with
// blanks, an empty list gives an empty string, which is how the tables below write "no issue".
QStringList issueSigs(const QList<HwIssue>& issues)
{
    QStringList out;
    for (const HwIssue& issue : issues)
        out.append(issue.sig());
    return out;
}

// A signature is the bare code when there are no arguments, otherwise the code followed by
// name=value pairs in brackets, separated by commas without blanks. The tables in the other tests
// rely on this exact form.
TEST(HwIssueTest, TheSignatureKeepsTheArgumentsInTheirOrderAndDecidesEquality)
{
    const HwIssue plain(QStringLiteral("notSet"));
    EXPECT_EQ(plain.sig(), "notSet");
    EXPECT_EQ(plain.toString(), "notSet");
    const HwIssue conflict(QStringLiteral("portConflict"),
        { { QStringLiteral("port"), QStringLiteral("COM3") },
            { QStringLiteral("with"), QStringLiteral("scale") } });
    EXPECT_EQ(conflict.sig(), "portConflict(port=COM3,with=scale)");
    EXPECT_EQ(conflict.arg(QStringLiteral("with")), "scale");
    // Asking for an argument the issue does not carry gives an empty string, so a caller can't
    // tell a missing argument from an empty one this way.
    EXPECT_EQ(conflict.arg(QStringLiteral("n")), "");

    const HwIssue same(QStringLiteral("portConflict"),
        { { QStringLiteral("port"), QStringLiteral("COM3") },
            { QStringLiteral("with"), QStringLiteral("scale") } });
    const HwIssue swapped(QStringLiteral("portConflict"),
        { { QStringLiteral("with"), QStringLiteral("scale") },
            { QStringLiteral("port"), QStringLiteral("COM3") } });
    EXPECT_EQ(conflict, same);
    // Equal issues must hash alike, otherwise the QSet below could keep both of them.
    EXPECT_EQ(qHash(conflict), qHash(same));
    EXPECT_NE(conflict, swapped) << "the order of the arguments is part of the signature";
    EXPECT_EQ(swapped.sig(), "portConflict(with=scale,port=COM3)");
    // Four issues go in and three stay: conflict and same collapse into one, while swapped counts
    // as a different issue because of its argument order.
    const QSet<HwIssue> set { conflict, same, swapped, plain };
    EXPECT_EQ(set.size(), 3);
    // A code that merely looks like a signature equals the issue it spells.
    EXPECT_EQ(HwIssue(QStringLiteral("notSet")), HwIssue(QStringLiteral("notSet"), {}));
}

// The form is device, colon, state, then the setting in square brackets, the issues, and the
// detail in round brackets. An empty setting or detail drops its brackets, but the blank before
// the issues stays even when there are none.
TEST(HwResultTest, TheTextFormNamesDeviceStateSettingIssuesAndDetail)
{
    struct Case {
        HwResult result;
        const char* text;
    };
    // The blanks are part of the expectation: "scale: off " ends in one, and the backup folder
    // without issues has two between [/b] and (x). The pole case carries two actions and neither
    // shows up in its text.
    const Case cases[] = {
        { HwResult(HwDevice::scale, HwState::off), "scale: off " },
        { HwResult(HwDevice::receiptPrinter, HwState::off, {}, { HwIssue(QStringLiteral("askEachTime")) }),
            "receiptPrinter: off askEachTime" },
        { HwResult(HwDevice::pole, HwState::reachable, QStringLiteral("COM3  9600"),
              { HwIssue(QStringLiteral("portOpens"), { { QStringLiteral("port"), QStringLiteral("COM3") } }),
                  HwIssue(QStringLiteral("eyeOnly")) },
              { HwAction::test, HwAction::findPole }),
            "pole: reachable [COM3  9600] portOpens(port=COM3) eyeOnly" },
        { HwResult(HwDevice::a4Printer, HwState::fail, QStringLiteral("Office"),
              { HwIssue(QStringLiteral("printerPaused")) }, {}, QStringLiteral("Office status=0x1")),
            "a4Printer: fail [Office] printerPaused (Office status=0x1)" },
        { HwResult(HwDevice::backupFolder, HwState::ok, QStringLiteral("/b"), {}, {}, QStringLiteral("x")),
            "backupFolder: ok [/b]  (x)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result.text(), QString::fromUtf8(c.text));
}

// Comparing the joined names fixes both the order and the set of devices, so adding one to the
// list or moving one fails here. phonePrinter and camera have names although the list does not
// contain them.
TEST(HwCheckTest, TheEightDevicesAreListedInThePagesOrderWithTheirNames)
{
    QStringList names;
    for (const HwDevice device : HwCheck::devicesFor())
        names.append(hwDeviceName(device));
    EXPECT_EQ(
        names.join(u' '), "receiptPrinter a4Printer custDisplay pole scale drawer scanner backupFolder");
    EXPECT_EQ(hwDeviceName(HwDevice::phonePrinter), "phonePrinter");
    EXPECT_EQ(hwDeviceName(HwDevice::camera), "camera");
    EXPECT_EQ(hwStateName(HwState::untested), "untested");
    EXPECT_EQ(hwActionName(HwAction::openQueue), "openQueue");
}

// Maps the two bit fields of a printer to issues. Several bits can lead to the same issue, which
// is then reported once, and the order of the issues does not depend on which bits are set.
TEST(HwCheckTest, PrinterStatusBitsBecomeIssuesInTheirFixedOrder)
{
    struct Case {
        quint32 status;
        quint32 attributes;
        const char* issues;
    };
    // The same value means different things in the two fields: 0x40 as status gives
    // printerPaperOut but as attribute nothing, while 0x400 as attribute gives printerOffline but
    // as status nothing. Status 0x50 is 0x10 and 0x40 together and still gives one
    // printerPaperOut. The last case sets all the problem bits, so it shows the whole order with
    // no issue repeated.
    const Case cases[] = {
        { 0, 0x40, "" },
        { 0x1000, 0, "printerUnavailable" },
        { 0x80, 0, "printerOffline" },
        { 0, 0x400, "printerOffline" },
        { 0x1, 0, "printerPaused" },
        { 0x10, 0, "printerPaperOut" },
        { 0x40, 0, "printerPaperOut" },
        { 0x50, 0, "printerPaperOut" },
        { 0x8, 0, "printerJam" },
        { 0x400000, 0, "printerDoor" },
        { 0x2, 0, "printerError" },
        { 0x40000, 0, "printerError" },
        { 0x40002, 0, "printerError" },
        { 0x100000, 0, "printerNeedsHand" },
        // Printing, toner low and a full output bin are no problem for a receipt.
        { 0x400 | 0x20000 | 0x800, 0, "" },
        { 0x1 | 0x10, 0, "printerPaused printerPaperOut" },
        { 0x1fffff | 0x400000, 0x400,
            "printerUnavailable printerOffline printerPaused printerPaperOut printerJam printerDoor "
            "printerError "
            "printerNeedsHand" },
    };
    for (const Case& c : cases) {
        WinPrinterInfo info;
        info.status = c.status;
        info.attributes = c.attributes;
        EXPECT_EQ(issueSigs(HwCheck::printerIssues(info)).join(u' '), QString::fromUtf8(c.issues))
            << std::hex << c.status << " " << c.attributes;
    }
    // The spooler's time-out answer.
    EXPECT_EQ(issueSigs(HwCheck::printerIssues(
                  WinPrinterInfo::fromMap(WinPrinters::timeoutAnswer(QStringLiteral("X"))))),
        QStringList { QStringLiteral("printerUnavailable") });
}

// The order of the judgements matters. A text without anything but blanks is idle, whatever the
// other values are. Arabic letters come before the speed, and a scan that was too slow is reported
// as typed alone, without the missing Enter. Otherwise a missing Enter is added as a second issue
// and lowers the state to warn.
TEST(HwCheckTest, AScanIsJudgedByItsTextItsEnterAndItsSpeed)
{
    struct Case {
        const char* what;
        QString text;
        bool enter;
        qint64 ms;
        HwState state;
        const char* issues;
        const char* setting;
    };
    // Five characters that mix Arabic digits, an Arabic letter and a Latin digit. The code has to
    // come back unchanged in the issues and the setting, with no digit converted.
    const QString arabic = QStringLiteral("١٢٣ب4");
    // The speed limit grows with the length by 60 ms a character: 5 characters may take 300 ms and
    // 4 may take 240, and one millisecond more makes them typed. Three characters pass even at
    // 2000 ms. A time of 0 stands for no measurement and is not held against the scan.
    const Case cases[] = {
        { "five characters in 300 ms", QStringLiteral("12345"), true, 300, HwState::ok, "scanOk(code=12345)",
            "12345" },
        { "five characters in 301 ms", QStringLiteral("12345"), true, 301, HwState::untested, "scanTyped",
            "12345" },
        { "three characters in 2 s: too short to judge", QStringLiteral("123"), true, 2000, HwState::ok,
            "scanOk(code=123)", "123" },
        { "four characters at the limit", QStringLiteral("1234"), true, 240, HwState::ok, "scanOk(code=1234)",
            "1234" },
        { "four characters past it", QStringLiteral("1234"), true, 241, HwState::untested, "scanTyped",
            "1234" },
        { "not measured", QStringLiteral("5012345678900"), true, 0, HwState::ok, "scanOk(code=5012345678900)",
            "5012345678900" },
        { "no Enter", QStringLiteral("12345"), false, 100, HwState::warn,
            "scanOk(code=12345) scanNoEnter(code=12345)", "12345" },
        { "Arabic letters without Enter", arabic, false, 100, HwState::warn,
            "scanArabic(code=١٢٣ب4) scanNoEnter(code=١٢٣ب4)", "١٢٣ب4" },
        { "Arabic letters typed slowly are still an Arabic layout", arabic, true, 5000, HwState::warn,
            "scanArabic(code=١٢٣ب4)", "١٢٣ب4" },
        { "typed slowly without Enter", QStringLiteral("12345"), false, 900, HwState::untested, "scanTyped",
            "12345" },
        { "blanks around the code", QStringLiteral("  ABC-1  "), true, 10, HwState::ok, "scanOk(code=ABC-1)",
            "ABC-1" },
        { "blanks only", QStringLiteral(" \t "), false, 0, HwState::untested, "scanIdle", "" },
        { "nothing", QString(), true, 0, HwState::untested, "scanIdle", "" },
    };
    for (const Case& c : cases) {
        const HwResult result = HwCheck::scan(c.text, c.enter, c.ms);
        EXPECT_EQ(result.device, HwDevice::scanner) << c.what;
        EXPECT_EQ(result.state, c.state) << c.what;
        EXPECT_EQ(issueSigs(result.issues).join(u' '), QString::fromUtf8(c.issues)) << c.what;
        EXPECT_EQ(result.setting, QString::fromUtf8(c.setting)) << c.what;
        EXPECT_TRUE(result.actions.empty()) << c.what;
    }
}

// Fills in just the fields that decide who uses which serial port; the rest of the Conf keeps its
// defaults. The modes matter as much as the ports, since a port counts only while its device is in
// use.
HwCheck::Conf serialConf(bool poleOn, const char* pole, const char* scaleMode, const char* scale,
    const char* drawerMode, const char* drawer)
{
    HwCheck::Conf conf;
    conf.poleEnabled = poleOn;
    conf.polePort = QString::fromUtf8(pole);
    conf.scaleMode = QString::fromUtf8(scaleMode);
    conf.scalePort = QString::fromUtf8(scale);
    conf.drawerMode = QString::fromUtf8(drawerMode);
    conf.drawerPort = QString::fromUtf8(drawer);
    return conf;
}

// Gives the optional device a name, so a case can write "none" for no conflict and a failure shows
// names instead of an optional.
QString deviceOrNone(const std::optional<HwDevice>& device)
{
    return device ? hwDeviceName(*device) : QStringLiteral("none");
}

// A device counts as a user of its port only when it is switched on: the pole when enabled, the
// scale in mode "device", the drawer in mode "serial". The port left behind in the settings of an
// unused device must not cause a conflict.
TEST(HwCheckTest, TwoDevicesOnOnePortAreFoundFromEitherSide)
{
    struct Case {
        const char* what;
        HwCheck::Conf conf;
        HwDevice asking;
        const char* port;
        const char* other;
    };
    // When all three share COM4, the answer is the first user in the order pole, scale, drawer
    // that is not the one asking: the drawer is told of the pole, and the pole is told of the
    // scale. Case and outer blanks are ignored on both sides, so "Com3" matches the stored "com3".
    // An empty port must match nothing, or two devices not yet set up would be in conflict with
    // each other.
    const Case cases[] = {
        { "the pole sees the scale", serialConf(true, "COM3", "device", "COM3", "none", ""), HwDevice::pole,
            "COM3", "scale" },
        { "the scale sees the pole", serialConf(true, "COM3", "device", "COM3", "none", ""), HwDevice::scale,
            "COM3", "pole" },
        { "case and blanks are ignored", serialConf(true, "com3", "device", " COM3 ", "none", ""),
            HwDevice::scale, "Com3", "pole" },
        { "a switched-off pole shares nothing", serialConf(false, "COM3", "device", "COM3", "none", ""),
            HwDevice::scale, "COM3", "none" },
        { "a scale in manual mode shares nothing", serialConf(true, "COM3", "manual", "COM3", "none", ""),
            HwDevice::pole, "COM3", "none" },
        { "a drawer on the printer shares nothing", serialConf(true, "COM3", "manual", "", "printer", "COM3"),
            HwDevice::pole, "COM3", "none" },
        { "the serial drawer does", serialConf(true, "COM3", "manual", "", "serial", "COM3"), HwDevice::pole,
            "COM3", "drawer" },
        { "the pole comes first", serialConf(true, "COM4", "device", "COM4", "serial", "COM4"),
            HwDevice::drawer, "COM4", "pole" },
        { "then the scale", serialConf(true, "COM4", "device", "COM4", "serial", "COM4"), HwDevice::pole,
            "COM4", "scale" },
        { "other ports", serialConf(true, "COM1", "device", "COM2", "serial", "COM3"), HwDevice::pole, "COM1",
            "none" },
        { "an empty port is nobody's", serialConf(true, "", "device", "", "none", ""), HwDevice::pole, "",
            "none" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceOrNone(HwCheck::_sharing(c.conf, c.asking, QString::fromUtf8(c.port))), c.other)
            << c.what;
}

// The result keeps the order and the spelling of the given list. Names are compared without regard
// to case, both against the settings and against the taken set.
TEST(HwCheckTest, FreePortsLeaveOutTheScaleTheDrawerAndWhatIsTakenButNotThePole)
{
    // "com3" is in lower case on purpose: the configured "COM3" has to remove it, and where it
    // stays free it has to come back as "com3".
    const QStringList ports { QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("com3"),
        QStringLiteral("COM4"), QStringLiteral("COM10") };
    struct Case {
        const char* what;
        HwCheck::Conf conf;
        QSet<QString> taken;
        const char* free;
    };
    // The pole on COM1 leaves COM1 in the list, but once the scale is on the same port as the
    // pole, the port goes. Modes such as "label" and "printer" use no serial port, so the ports
    // stored beside them stay free.
    const Case cases[] = {
        { "nothing in use", serialConf(false, "", "manual", "", "none", ""), {},
            "COM1 COM2 com3 COM4 COM10" },
        { "the pole's own port stays free", serialConf(true, "COM1", "manual", "", "none", ""), {},
            "COM1 COM2 com3 COM4 COM10" },
        { "scale and drawer taken, case ignored", serialConf(false, "", "device", "COM3", "serial", "com4"),
            {}, "COM1 COM2 COM10" },
        { "the pole and the scale on one port: the port is the scale's",
            serialConf(true, "COM3", "device", "COM3", "none", ""), {}, "COM1 COM2 COM4 COM10" },
        { "the scale and the pole on one port", serialConf(true, "COM2", "device", "com2", "none", ""), {},
            "COM1 com3 COM4 COM10" },
        { "unused devices take nothing", serialConf(false, "COM1", "label", "COM2", "printer", "COM4"), {},
            "COM1 COM2 com3 COM4 COM10" },
        { "ports the printers use", serialConf(false, "", "manual", "", "none", ""),
            { QStringLiteral("COM10"), QStringLiteral("com2") }, "COM1 com3 COM4" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HwCheck::freePorts(c.conf, ports, c.taken).join(u' '), QString::fromUtf8(c.free)) << c.what;

    // The keys are port names in upper case, so "com5" and "COM5" fall on one entry and three
    // devices leave two entries. The winner is the opposite of the one in _sharing, where the pole
    // is named first.
    const QHash<QString, HwDevice> users
        = HwCheck::_comUsers(serialConf(true, "com5", "device", "COM5", "serial", "COM6"));
    EXPECT_EQ(users.size(), 2);
    EXPECT_EQ(users.value(QStringLiteral("COM5")), HwDevice::scale) << "a later device wins a shared port";
    EXPECT_EQ(users.value(QStringLiteral("COM6")), HwDevice::drawer);
}

// The decimals are held between 0 and 4: 9 gives "1.2500" and -2 gives "1". The unit is only a
// label, so 1.25 stays 1.25 when the setting changes from kg to lb.
TEST(HwCheckTest, TheWeightHasTheConfiguredDecimalsAndUnit)
{
    ScaleRead reading;
    reading.weight = 1.25;
    struct Case {
        int decimals;
        bool lb;
        const char* text;
    };
    for (const Case& c : { Case { 3, false, "1.250 kg" }, Case { 0, false, "1 kg" },
             Case { 2, true, "1.25 lb" }, Case { 9, false, "1.2500 kg" }, Case { -2, false, "1 kg" } }) {
        HwCheck::Conf conf;
        conf.scaleDecimals = c.decimals;
        conf.scaleUnitLb = c.lb;
        EXPECT_EQ(HwCheck::_weight(reading, conf), QString::fromUtf8(c.text)) << c.decimals;
    }
}

// The backup folder's verdict over what the probe found, on a fixed clock.
TEST(HwCheckTest, TheBackupFolderVerdictFollowsFolderFailuresAndAge)
{
    // Passing the time in makes the ages exact, which the cases one millisecond apart depend on.
    const QDateTime now(QDate(2024, 6, 10), QTime(12, 0));
    const QDateTime earlier = now.addDays(-2);
    const qint64 week = HwCheck::backupRecentMs;
    struct Case {
        const char* what;
        HwFolder found;
        std::optional<QDateTime> okAt;
        std::optional<QDateTime> failedAt;
        HwState state;
        QString issues;
    };
    // The two optionals carry a meaning when empty: writable without a value says that no write
    // test was made, which is not the same as a failed one, and newest without a value says that
    // no backup file was found.
    const auto folder = [](bool exists, bool drive, std::optional<bool> writable = std::nullopt,
                            std::optional<QDateTime> newest = std::nullopt) {
        return HwFolder { exists, drive, writable, newest };
    };
    const QString failedSig
        = QStringLiteral("backupFailed(detail=disk full,at=%1)").arg(Settings::isoText(earlier));
    // The limit belongs to the recent side: a backup exactly backupRecentMs old is still ok, and
    // one millisecond more makes it old.
    const QDateTime atWeek = now.addMSecs(-week);
    const QDateTime pastWeek = now.addMSecs(-week - 1);
    // Missing both folder and drive beats a recorded failure, and so does a failed write test. A
    // failure stands only while it is later than the last success, so equal times count as a
    // success. It beats the friendlier verdicts for a new folder or a fresh file. Only then does
    // the age of the newest file count, in whole days rounded down: 10 days and 43200 seconds give
    // days=10. A file dated in the future is taken as recent.
    const Case cases[] = {
        { "neither folder nor drive", folder(false, false), {}, {}, HwState::fail, "folderMissing(path=/b)" },
        { "neither, with a failure", folder(false, false), {}, earlier, HwState::fail,
            "folderMissing(path=/b)" },
        { "the drive, not the folder", folder(false, true), {}, {}, HwState::reachable, "folderNew" },
        { "the drive, not the folder, after a failure", folder(false, true), {}, earlier, HwState::fail,
            failedSig },
        { "the write test failed", folder(true, true, false), {}, earlier, HwState::fail,
            "folderReadOnly(path=/b)" },
        { "a failure stands", folder(true, true, true, now), earlier.addSecs(-1), earlier, HwState::fail,
            failedSig },
        { "a failure without any success", folder(true, true, std::nullopt, now), {}, earlier, HwState::fail,
            failedSig },
        { "a failure and a success at the same moment", folder(true, true, true, earlier), earlier, earlier,
            HwState::ok, QStringLiteral("backupLast(at=%1)").arg(Settings::isoText(earlier)) },
        { "a success after the failure", folder(true, true, true), earlier.addSecs(1), earlier,
            HwState::reachable, "backupNone" },
        { "no backup file yet", folder(true, true, true), {}, {}, HwState::reachable, "backupNone" },
        { "no write test (quick)", folder(true, true, std::nullopt), {}, {}, HwState::reachable,
            "backupNone" },
        { "exactly seven days", folder(true, true, true, atWeek), {}, {}, HwState::ok,
            QStringLiteral("backupLast(at=%1)").arg(Settings::isoText(atWeek)) },
        { "a millisecond past seven days", folder(true, true, true, pastWeek), {}, {}, HwState::warn,
            QStringLiteral("backupOld(days=7,at=%1)").arg(Settings::isoText(pastWeek)) },
        { "ten and a half days", folder(true, true, std::nullopt, now.addSecs(-(10 * 86400 + 43200))), {}, {},
            HwState::warn,
            QStringLiteral("backupOld(days=10,at=%1)")
                .arg(Settings::isoText(now.addSecs(-(10 * 86400 + 43200)))) },
        { "a file from the future", folder(true, true, true, now.addDays(1)), {}, {}, HwState::ok,
            QStringLiteral("backupLast(at=%1)").arg(Settings::isoText(now.addDays(1))) },
    };
    for (const Case& c : cases) {
        HwCheck::Conf conf;
        // The blanks around the path must be gone in both the setting and the folderMissing and
        // folderReadOnly issues.
        conf.backupDir = QStringLiteral(" /b ");
        conf.backupOkAt = c.okAt;
        conf.backupFailedAt = c.failedAt;
        // Set in every case, including those without a failure time, so the reason alone must not
        // produce a backupFailed issue.
        conf.backupFailedWhy = QStringLiteral("disk full");
        const HwResult result = HwCheck::_backupVerdict(conf, c.found, now);
        EXPECT_EQ(result.state, c.state) << c.what;
        EXPECT_EQ(issueSigs(result.issues).join(u' '), c.issues) << c.what;
        EXPECT_EQ(result.setting, "/b") << c.what;
        EXPECT_TRUE(result.actions.empty()) << c.what;
    }
}

} // namespace
} // namespace tavlo
