#pragma once

#include "tavlo/core/ui_text.h"

// The settings page's own texts, in both languages (the catalogue `L` holds the section titles).
namespace tavlo::SettingsTexts {

inline constexpr UiText locked { u"Locked by the admin password", u"مقفل بكلمة مرور المدير" };
inline constexpr UiText unlock { u"Unlock", u"فتح القفل" };
// A section whose controls are not in the program yet.
inline constexpr UiText coming { u"This page is on its way.", u"هذه الصفحة قيد الإعداد." };

// Shop.
inline constexpr UiText defaultUnit { u"Default unit for new items", u"الوحدة الافتراضية للمواد الجديدة" };

// Stores.
inline constexpr UiText oneStore { u"One store: add a second to get transfers",
    u"مستودع واحد: أضف ثانياً لتظهر المناقلات" };
inline constexpr UiText saleStore { u"Sales store", u"مستودع المبيع" };
inline constexpr UiText saleReturnStore { u"Sale returns store", u"مستودع مرتجع المبيع" };
inline constexpr UiText sameAsSale { u"Same as the sales store", u"نفس مستودع المبيع" };
inline constexpr UiText purchaseStore { u"Purchases store", u"مستودع الشراء" };
inline constexpr UiText purchaseReturnStore { u"Purchase returns store", u"مستودع مرتجع الشراء" };
inline constexpr UiText sameAsPurchase { u"Same as the purchases store", u"نفس مستودع الشراء" };
inline constexpr UiText stockStore { u"Count and damaged goods store", u"مستودع الجرد والتالف" };
inline constexpr UiText transfers { u"Transfers between stores", u"المناقلة بين المستودعات" };
inline constexpr UiText oneStage { u"One stage", u"مرحلة واحدة" };
inline constexpr UiText twoStages { u"Two stages", u"مرحلتين" };
inline constexpr UiText twoStageHint { u"Save: goods on the way. Receive: goods in.",
    u"الحفظ: البضاعة في الطريق. الاستلام: تدخل المستودع" };
inline constexpr UiText oneStageHint { u"One stage: quantities move on save",
    u"مرحلة واحدة: تنتقل الكميات عند حفظ المناقلة." };

// Delivery methods.
inline constexpr UiText add { u"Add", u"إضافة" };
inline constexpr UiText delivery { u"Delivery", u"التوصيل" };
inline constexpr UiText name { u"Name", u"الاسم" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText save { u"Save", u"حفظ" };
inline constexpr UiText removeMethod { u"Delete", u"حذف" };

// Passwords.
inline constexpr UiText currentPassword { u"Current password", u"كلمة السر الحالية" };
inline constexpr UiText password { u"Password", u"كلمة السر" };
inline constexpr UiText confirmPassword { u"Confirm password", u"تأكيد كلمة السر" };
inline constexpr UiText wrongLogin { u"Wrong user name or password", u"اسم المستخدم أو كلمة السر خاطئة" };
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
inline constexpr UiText standardDotsOpen { u"Standard (", u"قياسي (" };
inline constexpr UiText standardDotsClose { u" dots)", u" نقطة)" };
inline constexpr UiText dots { u" dots", u" نقطة" };
inline constexpr UiText nothingFound { u"Nothing found", u"لا نتائج" };
inline constexpr QStringView defaultMark { u"  ★" };

// The logo.
inline constexpr UiText logoTooBig { u"The picture is too large for a logo",
    u"الصورة أكبر من أن تكون شعاراً" };
inline constexpr UiText logoNotPicture { u"This file is not a picture that can be read",
    u"هذا الملف ليس صورة يمكن قراءتها" };
inline constexpr UiText logoPictures { u"Pictures", u"الصور" };

// The serial pickers of the cash drawer.
inline constexpr UiText port { u"Port", u"المنفذ" };
inline constexpr UiText noPorts { u"No COM ports found", u"لا منافذ COM" };
inline constexpr UiText baud { u"Baud", u"السرعة" };

// The keyboard test.
inline constexpr UiText keyboardUp { u"The keyboard is up (", u"ظهر الكيبورد (" };
inline constexpr UiText keyboardNotShown { u"Keyboard didn't show: send the diagnostics log",
    u"لم يظهر الكيبورد. صدّر سجل التشخيص وأرسله." };

// About.
inline constexpr UiText aboutBy { u"QUV Tavlo by Olvane QUV", u"QUV Tavlo من أولفان قوف" };
inline constexpr QStringView versionTail { u" 1.0  ·  " };

} // namespace tavlo::SettingsTexts
