/*
 * Provides the labels, hints and answers of the settings page, grouped by section, with English
 * before Arabic in each pair. No text here has a {0}: a value gets into a sentence by joining
 * pieces around it, so the spaces and brackets at the ends of those pieces are part of the
 * wording. Pieces that are the same in both languages are plain QStringView constants and need no
 * choice of language. Some wordings also appear in the stores and transfer texts as constants of
 * their own, and a change here does not reach them.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The settings page's own texts, in both languages (the catalogue `L` holds the section titles).
namespace tavlo::SettingsTexts {

inline constexpr UiText locked { u"Locked by the admin password", u"مقفل بكلمة مرور المدير" };
inline constexpr UiText unlock { u"Unlock", u"فتح القفل" };
// A section whose controls are not in the program yet.

// Shop.
inline constexpr UiText defaultUnit { u"Default unit for new items", u"الوحدة الافتراضية للمواد الجديدة" };

// Stores.
inline constexpr UiText oneStore { u"One store: add a second to get transfers",
    u"مستودع واحد: أضف ثانياً لتظهر المناقلات" };
inline constexpr UiText saleStore { u"Sales store", u"مستودع المبيع" };
inline constexpr UiText saleReturnStore { u"Sale returns store", u"مستودع مرتجع المبيع" };
// Words the case where sale returns have no store of their own but go with the sales store;
// sameAsPurchase is its counterpart for purchases.
inline constexpr UiText sameAsSale { u"Same as the sales store", u"نفس مستودع المبيع" };
inline constexpr UiText purchaseStore { u"Purchases store", u"مستودع الشراء" };
inline constexpr UiText purchaseReturnStore { u"Purchase returns store", u"مستودع مرتجع الشراء" };
inline constexpr UiText sameAsPurchase { u"Same as the purchases store", u"نفس مستودع الشراء" };
inline constexpr UiText stockStore { u"Count and damaged goods store", u"مستودع الجرد والتالف" };
inline constexpr UiText transfers { u"Transfers between stores", u"المناقلة بين المستودعات" };
inline constexpr UiText oneStage { u"One stage", u"مرحلة واحدة" };
inline constexpr UiText twoStages { u"Two stages", u"مرحلتين" };
// Names both steps because saving alone does not bring the goods in: they stay on the way until
// they are received.
inline constexpr UiText twoStageHint { u"Save: goods on the way. Receive: goods in.",
    u"الحفظ: البضاعة في الطريق. الاستلام: تدخل المستودع" };
// TransferTexts::oneStageHint has the same wording. Change both together, or the settings and the
// transfer screen will describe one rule in two ways.
inline constexpr UiText oneStageHint { u"One stage: quantities move on save",
    u"مرحلة واحدة: تنتقل الكميات عند حفظ المناقلة." };

// Delivery methods.
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText delivery { u"Delivery", u"التوصيل" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
// The word delete is reserved in C++ and cannot name a constant.
inline constexpr UiText removeMethod { u"Delete", u"حذف" };

// Passwords.
inline constexpr UiText currentPassword { u"Current password", u"كلمة السر الحالية" };
inline constexpr UiText password { u"Password", u"كلمة السر" };
inline constexpr UiText confirmPassword { u"Confirm password", u"تأكيد كلمة السر" };
// Covers a wrong name and a wrong password alike, so the message does not tell which of the two
// failed.
inline constexpr UiText wrongLogin { u"Wrong user name or password", u"اسم المستخدم أو كلمة السر خاطئة" };
// The minimum of 4 is written into both languages as plain text. It does not follow the check that
// enforces it, so a new minimum means editing this line too.
inline constexpr UiText tooShort { u"Password must be at least 4 characters", u"كلمة السر 4 أحرف على الأقل" };
inline constexpr UiText mismatch { u"Passwords do not match", u"كلمتا السر غير متطابقتين" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };

// The admin section.
inline constexpr UiText adminHint { u"Locks chosen sections; separate from the login password",
    u"تقفل أقساماً تختارها، وهي غير كلمة مرور الدخول" };
inline constexpr UiText setAdmin { u"Set admin password", u"تعيين كلمة مرور المدير" };
inline constexpr UiText pickLocks { u"What do you wish to lock?", u"ماذا تريد أن تقفل؟" };
inline constexpr UiText changeAdmin { u"Change admin password", u"تغيير كلمة مرور المدير" };
inline constexpr UiText newRecovery { u"New recovery code", u"رمز استرداد جديد" };
inline constexpr UiText removeAdmin { u"Remove admin password", u"إزالة كلمة مرور المدير" };
inline constexpr UiText removeAdminAsk { u"Remove the admin password?", u"إزالة كلمة مرور المدير؟" };

// Print design and the printers.
inline constexpr UiText printableWidth { u"Printable width", u"عرض الطباعة" };
// Opens a bracket that standardDotsClose shuts, with the number between them: 384 gives "Standard
// (384 dots)". The space before "dots" belongs to the closing piece, so none is needed after the
// number.
inline constexpr UiText standardDotsOpen { u"Standard (", u"قياسي (" };
inline constexpr UiText standardDotsClose { u" dots)", u" نقطة)" };
// The same word without the bracket, for a bare number: 384 gives "384 dots".
inline constexpr UiText dots { u" dots", u" نقطة" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
// The leading spaces set the star off from the text it is appended to.
inline constexpr QStringView defaultMark { u"  ★" };

// The logo.
inline constexpr UiText logoTooBig { u"The picture is too large for a logo",
    u"الصورة أكبر من أن تكون شعاراً" };
inline constexpr UiText logoNotPicture { u"This file is not a picture that can be read",
    u"هذا الملف ليس صورة يمكن قراءتها" };
inline constexpr UiText logoPictures { u"Pictures", u"الصور" };

// The serial pickers of the cash drawer.
inline constexpr UiText port { u"Port", u"المنفذ" };
// The Arabic keeps COM in Latin letters, as the port names themselves are written.
inline constexpr UiText noPorts { u"No COM ports found", u"لا منافذ COM" };
inline constexpr UiText baud { u"Baud", u"السرعة" };

// The scale device.
inline constexpr UiText scaleModel { u"Scale model", u"طراز الميزان" };
inline constexpr UiText scaleCustom { u"Custom", u"مخصص" };
inline constexpr UiText scaleProtocol { u"Protocol", u"البروتوكول" };
inline constexpr UiText scaleBroadcast { u"Continuous broadcast", u"بث مستمر" };
inline constexpr UiText scaleUnit { u"Unit", u"الوحدة" };
inline constexpr UiText scaleDecimals { u"Weight decimals", u"كسور الوزن" };
inline constexpr UiText scaleTimeout { u"Timeout (ms)", u"المهلة (مل ث)" };
inline constexpr UiText scaleStableReads { u"Matching reads", u"قراءات متطابقة" };
inline constexpr UiText scaleRejectZero { u"Refuse zero weight", u"رفض الوزن الصفري" };
// Read together with scaleAutoWriteHint, which tells the user what the choice means in use:
// tapping an item with goods on the scale writes the weight without a dialog.
inline constexpr UiText scaleAutoWrite { u"Write the weight at once when the pan is stable",
    u"كتابة الوزن فوراً عندما تستقر الكفّة" };
inline constexpr UiText scaleAutoWriteHint { u"Tap with goods on the scale: no dialog",
    u"اضغط الصنف والبضاعة على الميزان: يُكتب بلا نافذة" };
inline constexpr UiText readScale { u"Read scale", u"قراءة الميزان" };
// The 10 seconds are fixed in the wording here and again in captureNothing, in both languages. A
// recording of another length needs all four strings changed.
inline constexpr UiText recordScale { u"Record 10 s", u"تسجيل 10 ث" };
inline constexpr UiText recording { u"Recording…", u"جارٍ التسجيل…" };
inline constexpr UiText scaleParser { u"Parser", u"التحليل" };
inline constexpr UiText scaleReply { u"Reply", u"الرد" };
inline constexpr UiText captureNothing { u"Nothing in 10 s: check port and cable",
    u"لا شيء خلال 10 ث: افحص المنفذ والكابل" };
// Ends in a colon and a space, so what follows can be appended as it is.
inline constexpr UiText captureSaved { u"Capture saved: ", u"حُفظ التسجيل: " };
// Begins with a space, so it goes straight after the number: 512 gives "512 bytes".
inline constexpr UiText captureBytes { u" bytes", u" بايت" };

// The keyboard test.
inline constexpr UiText keyboardUp { u"The keyboard is up (", u"ظهر الكيبورد (" };
// Asks for the diagnostics log because the text itself holds no detail of what went wrong.
inline constexpr UiText keyboardNotShown { u"Keyboard didn't show: send the diagnostics log",
    u"لم يظهر الكيبورد. صدّر سجل التشخيص وأرسله." };

// About.
inline constexpr QStringView versionTail { u" 1.0  ·  " };

// The backup, repair, log and delete actions.
inline constexpr UiText restoreAsk { u"Restore from file?", u"استعادة من ملف؟" };
inline constexpr UiText restored { u"Restored. The app will reload.",
    u"تمت الاستعادة. سيُعاد تحميل التطبيق." };
inline constexpr UiText backupTargetInUse { u"The program uses this file: save the backup somewhere else",
    u"البرنامج يستخدم هذا الملف: احفظ النسخة الاحتياطية في مكان آخر" };
inline constexpr UiText logSaved { u"Log saved", u"حُفظ السجل" };
// States a condition and the way out of it: the admin password has to be set before the action can
// be used.
inline constexpr UiText deleteNeedsAdmin { u"Needs the admin password. Set it first.",
    u"يحتاج كلمة مرور المدير. عيّنها أولاً" };

} // namespace tavlo::SettingsTexts
