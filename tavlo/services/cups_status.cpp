/*
 * Turns what CUPS says about a queue and its jobs into the flag values and port text used for
 * Windows printers. The functions share no mutable state and do not call one another, so they may
 * be called in any order. Printer state, queue attributes and job state are translated separately,
 * and a caller combines the results.
 */
#include "tavlo/services/cups_status.h"

#include "tavlo/services/win_printers.h"

#include <QHash>

namespace tavlo {

namespace {

// The reasons that have a spooler bit of their own; any other reason of severity "error" is a
// plain error.
const QHash<QString, quint32>& cupsReasonBits()
{
    // Several keywords may share one bit, as both empty-supply names do. Keys are lower case and
    // carry no severity suffix, because printerBits normalises a reason before looking it up.
    static const QHash<QString, quint32> bits {
        { QStringLiteral("offline"), WinPrinterInfo::statusOffline },
        { QStringLiteral("paused"), WinPrinterInfo::statusPaused },
        { QStringLiteral("media-empty"), WinPrinterInfo::statusPaperOut },
        { QStringLiteral("media-needed"), WinPrinterInfo::statusPaperOut },
        { QStringLiteral("media-jam"), WinPrinterInfo::statusPaperJam },
        { QStringLiteral("door-open"), WinPrinterInfo::statusDoorOpen },
        { QStringLiteral("cover-open"), WinPrinterInfo::statusDoorOpen },
        { QStringLiteral("toner-empty"), WinPrinterInfo::statusNoToner },
        { QStringLiteral("marker-supply-empty"), WinPrinterInfo::statusNoToner },
        { QStringLiteral("toner-low"), WinPrinterInfo::statusTonerLow },
        { QStringLiteral("marker-supply-low"), WinPrinterInfo::statusTonerLow },
        { QStringLiteral("output-area-full"), WinPrinterInfo::statusOutputBinFull },
    };
    return bits;
}

// cups_ptype_e
constexpr quint32 cupsTypeRemote = 0x2;
constexpr quint32 cupsTypeRejecting = 0x80000;
constexpr quint32 cupsTypeDefault = 0x20000;
constexpr quint32 cupsTypeNotShared = 0x200000;

} // namespace

quint32 CupsStatus::printerBits(int state, const QStringList& reasons)
{
    quint32 bits = 0;
    if (state == 4)
        bits |= WinPrinterInfo::statusPrinting;
    else if (state == 5)
        bits |= WinPrinterInfo::statusPaused;
    // Each reason is taken by value since it is trimmed and cut here. "Media-Empty-Warning"
    // becomes "media-empty" and sets the paper-out bit, "fuser-error" is not in the table and sets
    // the plain error bit, and "fuser-warning" sets nothing.
    for (QString reason : reasons) {
        reason = reason.trimmed().toLower();
        bool error = false;
        for (const char* suffix : { "-report", "-warning", "-error" }) {
            if (reason.endsWith(QLatin1String(suffix))) {
                // The severity has to be noted before the suffix is cut off. It matters only for a
                // reason the table does not know.
                error = qstrcmp(suffix, "-error") == 0;
                reason.chop(qstrlen(suffix));
                break;
            }
        }
        if (const auto it = cupsReasonBits().constFind(reason); it != cupsReasonBits().constEnd())
            bits |= *it;
        else if (error)
            bits |= WinPrinterInfo::statusError;
    }
    return bits;
}

quint32 CupsStatus::attributeBits(quint32 printerType, bool accepting)
{
    quint32 bits
        = (printerType & cupsTypeRemote) ? WinPrinterInfo::attributeNetwork : WinPrinterInfo::attributeLocal;
    if (printerType & cupsTypeDefault)
        bits |= WinPrinterInfo::attributeDefault;
    // The CUPS bit means "not shared", so the test is inverted: a printer type of 0 reads as local
    // and shared.
    if (!(printerType & cupsTypeNotShared))
        bits |= WinPrinterInfo::attributeShared;
    if (!accepting || (printerType & cupsTypeRejecting))
        bits |= WinPrinterInfo::attributeWorkOffline;
    return bits;
}

quint32 CupsStatus::jobBits(int state)
{
    switch (state) {
    case 4: // held
        return WinPrintJob::statusPaused;
    case 5: // processing
        return WinPrintJob::statusPrinting;
    case 6: // stopped: it waits for someone to act
        return WinPrintJob::statusError;
    default:
        return 0;
    }
}

QString CupsStatus::portOf(const QString& deviceUri)
{
    // Options go first, so a slash inside them cannot be taken for part of the device path:
    // "serial:/dev/ttyUSB0?baud=9600" gives "ttyUSB0".
    const QString uri = deviceUri.section(QLatin1Char('?'), 0, 0);
    if (uri.startsWith(QLatin1String("serial:")) || uri.startsWith(QLatin1String("parallel:")))
        return uri.section(QLatin1Char('/'), -1);
    return uri;
}

} // namespace tavlo
