/*
 * Gives the repair dialog its wording as compile-time constants, English first and Arabic second
 * in each pair. The messages are grouped by the course of a repair: the settings file, then the
 * database, then the questions and outcomes for a restored copy, an empty start or the last work
 * brought back. A question and its outcome are separate constants, so a reworded choice may need
 * both changed. Where a text has {0}, both languages carry it; dropping it from one would lose the
 * value in that language alone.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the data repair dialog, in both languages. "{0}" is the inserted value.
namespace tavlo::RepairTexts {

inline constexpr UiText title { u"Repair data", u"إصلاح البيانات" };
inline constexpr UiText settingsRestored { u"Settings were damaged: restored from the last copy",
    u"ملف الإعدادات كان تالفاً: استُعيد من آخر نسخة" };
inline constexpr UiText settingsStartedOver { u"Settings started over", u"بدأت الإعدادات من جديد" };
inline constexpr UiText dataUntouched { u"Data untouched", u"بياناتك سليمة" };
inline constexpr UiText checkingSettings { u"Checking the settings file…", u"فحص ملف الإعدادات…" };
inline constexpr UiText settingsRewritten { u"Settings file was damaged: written again",
    u"ملف الإعدادات كان تالفاً: أُعيدت كتابته" };
inline constexpr UiText settingsSound { u"Settings file: sound", u"ملف الإعدادات: سليم" };
inline constexpr UiText checkingDatabase { u"Checking the database…", u"فحص قاعدة البيانات…" };
inline constexpr UiText databaseSound { u"Database: sound", u"قاعدة البيانات: سليمة" };
// A missing database is worded apart from a damaged one, since the user has nothing to restore or
// replace here.
inline constexpr UiText databaseNone { u"Database: none yet, the app makes one",
    u"قاعدة البيانات: غير موجودة بعد، سينشئها البرنامج" };
inline constexpr UiText databaseDamaged { u"The database is damaged", u"قاعدة البيانات تالفة" };
// With "disk full" for {0} this reads "The repair could not finish: disk full".
inline constexpr UiText couldNotFinish { u"The repair could not finish: {0}", u"تعذّر إكمال الإصلاح: {0}" };
inline constexpr UiText nothingDamaged { u"Nothing damaged. Still failing? Contact support",
    u"لا تلف. إن بقي التشغيل متعذراً، راسل الدعم" };
inline constexpr UiText repairComplete { u"Repair complete.", u"اكتمل الإصلاح." };
inline constexpr UiText replaceWithCopy { u"Replace the damaged database with the {0} copy?",
    u"استبدال قاعدة البيانات التالفة بنسخة {0}؟" };
inline constexpr UiText restoredFromCopy { u"Database restored from the copy of {0}",
    u"تمت استعادة قاعدة البيانات من نسخة {0}" };
inline constexpr UiText notUsable { u"Not a usable QUV Tavlo backup",
    u"ليس نسخة احتياطية صالحة من QUV Tavlo" };
inline constexpr UiText askStartEmpty { u"Start with no items and no invoices?",
    u"البدء بلا مواد ولا فواتير؟" };
inline constexpr UiText startedEmpty { u"Started with an empty database",
    u"بدأ البرنامج بقاعدة بيانات فارغة" };
inline constexpr UiText noGoodBackup { u"No good backup on this device.",
    u"لا توجد نسخة احتياطية سليمة على هذا الجهاز." };
inline constexpr UiText restoreNewest { u"Restore the last good backup", u"استعادة آخر نسخة احتياطية سليمة" };
inline constexpr UiText restoreFromFile { u"Restore from file", u"استعادة من ملف" };
inline constexpr UiText startEmpty { u"Start with an empty database", u"البدء بقاعدة بيانات فارغة" };
// A promise to the user in both languages: a repair path that dropped the damaged file would make
// it untrue.
inline constexpr UiText damagedKept { u"The damaged file is always kept for support",
    u"الملف التالف يُحفظ للدعم الفني في كل الحالات." };
inline constexpr UiText lastWorkKept { u"The last work is kept aside with its log, in {0}",
    u"آخر عمل محفوظ جانباً مع سجله في {0}" };
inline constexpr UiText restoreLastWork { u"Bring back the last work", u"استعادة آخر عمل" };
// The two English literals are joined into one when compiled. The space that ends the first keeps
// "kept" and "aside" apart.
inline constexpr UiText replaceWithLastWork {
    u"Replace the data file with the copy kept at {0}, with its log? The data file as it is now is kept "
    u"aside too.",
    u"استبدال ملف البيانات بالنسخة المحفوظة في {0} مع سجلها؟ يُحفظ ملف البيانات الحالي جانباً أيضاً."
};
inline constexpr UiText lastWorkRestored { u"The last work was brought back from the copy of {0}",
    u"استُعيد آخر عمل من نسخة {0}" };
inline constexpr UiText close { u"Close", u"إغلاق" };

} // namespace tavlo::RepairTexts
