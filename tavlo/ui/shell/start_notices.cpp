/*
 * Turns start-up and backup findings into cards on the error bar. Each notice first builds a
 * signature from its kind and its time or path, then asks a set shared by the whole process
 * whether that signature is new, and only then hands the card to ErrorReport. The texts go over as
 * functions of the language, so they capture their values by copy and are put together when the
 * card asks for them.
 */
#include "tavlo/ui/shell/start_notices.h"

#include "tavlo/core/ltr_text.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/shell/error_report.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tavlo {

namespace {

// Lives as long as the process, so it survives a reopened database and a rebuilt TavloApp. It has
// no lock, which is why the callers must stay on the UI thread.
QSet<QString>& shownThisRun()
{
    static QSet<QString> shown;
    return shown;
}

// Once a run: a card closed by the user does not come back at the next reopen.
bool firstTime(const QString& signature)
{
    QSet<QString>& shown = shownThisRun();
    if (shown.contains(signature))
        return false;
    // Marked as shown before the card is raised, so the answer is true once for a signature until
    // forgetShown.
    shown.insert(signature);
    return true;
}

} // namespace

void StartNotices::forgetShown()
{
    shownThisRun().clear();
}

QString StartNotices::backupFailedSignature(const QDateTime& at)
{
    // ISODate stops at whole seconds: failures at 18:30:05.200 and 18:30:05.900 share one
    // signature and give one card.
    return QStringLiteral("backupFailed:") + at.toString(Qt::ISODate);
}

QString StartNotices::keptAsideSignature(const QString& base)
{
    return QStringLiteral("keptAside:") + base;
}

QString StartNotices::readOnlySignature(const QString& path)
{
    return QStringLiteral("readOnly:") + path;
}

void StartNotices::lastBackupFailed(const Settings& settings)
{
    const std::optional<QDateTime> failed = settings.backupFailedAt();
    if (!failed)
        return;
    const std::optional<QDateTime> ok = settings.backupOkAt();
    // A success at the same moment as the failure counts as later. With a failure at 18:00, a
    // success at 18:05 or 18:00 keeps silent, while one at 17:00, or none, raises the card.
    if (ok && *ok >= *failed)
        return;
    backupFailed(*failed, settings.backupFailedWhy());
}

void StartNotices::backupFailed(const QDateTime& at, const QString& why)
{
    const QString signature = backupFailedSignature(at);
    if (!firstTime(signature))
        return;
    ErrorReport::notice(
        signature,
        [why](const L& l) {
            const QString text = inLang(l, "The automatic backup failed: check the backup folder in Settings",
                "فشل النسخ الاحتياطي التلقائي: راجع مجلد النسخ الاحتياطي في الإعدادات");
            // Without a reason the sentence stands alone, with no empty brackets.
            return why.isEmpty() ? text : text + QStringLiteral(" (") + firstStrongIsolate(why) + u')';
        },
        [](const L& l) { return inLang(l, "Device check", "فحص الأجهزة"); });
}

void StartNotices::keptAside(const QString& base)
{
    const QString signature = keptAsideSignature(base);
    // The empty check comes first, so a caller may pass the result of an open that kept nothing,
    // and no signature is spent on it.
    if (base.isEmpty() || !firstTime(signature))
        return;
    // The card shows only the last part of the path, while the signature keeps all of it: sets of
    // the same name in two folders remain two cards.
    const QString name = QFileInfo(base).fileName();
    ErrorReport::notice(
        signature,
        [name](const L& l) {
            return inLang(l,
                "A log file beside the data file could not be confirmed as its own, and the file opened "
                "without it. The last work saved in that log is kept in %1, with a copy of the file: to "
                "bring it back, press \"Repair data\"",
                "تعذّر التأكد من أن ملف السجل الذي بجانب ملف البيانات يخصّه، ففُتح الملف من دونه. آخر عمل "
                "حُفظ في ذلك السجل موجود في %1 مع نسخة من الملف: لاستعادته اضغط «إصلاح البيانات»")
                .arg(ltrIsolate(name));
        },
        [](const L& l) { return l.repairData(); },
        [](const ControlContext& ctx) {
            // The hook is looked up at the click and not captured with the card, because TavloApp
            // replaces the hooks on each rebuild and may clear them when it goes. With no hook
            // set, the click does nothing.
            if (const auto& open = ErrorReport::hooks().openRepair)
                open(ctx);
        });
}

void StartNotices::readOnlyFile(const QString& path)
{
    const QString signature = readOnlySignature(path);
    if (path.isEmpty() || !firstTime(signature))
        return;
    // Only the shown text gets native separators, so D:/shop/data reads D:\shop\data on Windows;
    // the signature keeps the path as given.
    const QString shown = QDir::toNativeSeparators(path);
    // Nothing in the program mends it: the fix is the file's or the user's rights, outside it.
    ErrorReport::plainNotice(signature, [shown](const L& l) {
        return inLang(l,
            "The shop's data file is read-only: you can look, but nothing will be saved. "
            "Close QUV Tavlo, untick \"Read-only\" in the file's properties "
            "(or give this user the right to change it): %1",
            "ملف بيانات المحل للقراءة فقط: يمكنك الاطلاع، لكن لن يُحفظ شيء. "
            "أغلق QUV Tavlo وأزل علامة «للقراءة فقط» من خصائص الملف "
            "(أو امنح هذا المستخدم حق تعديله): %1")
            .arg(ltrIsolate(shown));
    });
}

} // namespace tavlo
