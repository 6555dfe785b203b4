/*
 * Supplies the wording of the about page as compile-time constants. Each `UiText` pairs the
 * English text with the Arabic one, in that order, while plain string views hold what reads the
 * same in both languages. The views point at literals, which last as long as the program, so they
 * can be passed on without copying.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the about page, in both languages, and the maker's contact details.
namespace tavlo::AboutTexts {

inline constexpr UiText title { u"About QUV Tavlo", u"عن QUV Tavlo" };
// No trailing space here: the number that follows brings its own leading one.
inline constexpr UiText version { u"Version", u"الإصدار" };
// Follows "Version" as it stands.
inline constexpr QStringView versionNumber { u" 1.0" };
inline constexpr UiText product { u"QUV Tavlo — point of sale by QUV", u"QUV Tavlo — نقطة بيع من QUV" };
// Adjacent literals are joined into one string, so each piece must end with its own space. The
// single comma between the groups separates English from Arabic.
inline constexpr UiText description {
    u"Tavlo runs the counter of a small shop: sales and returns, purchases, "
    u"stock in several stores, customers and suppliers with their balances, "
    u"several currencies and clear reports. It keeps everything on this "
    u"device and works without the internet.",
    u"تافلو يدير صندوق المحل الصغير: البيع والمرتجعات والمشتريات، والمخزون في أكثر من مستودع، "
    u"والعملاء والموردون بأرصدتهم، وعدة عملات، وتقارير واضحة. يحفظ كل شيء على هذا الجهاز "
    u"ويعمل دون إنترنت."
};
// Ends in a colon because it leads into the points below.
inline constexpr UiText upgradeText { u"When one counter is no longer enough, Tavlo hands its data to "
                                      u"OlvaneWeb or OlvaneAI, our full accounting system:",
    u"حين لا يعود صندوق واحد كافياً، ينقل تافلو بياناته إلى OlvaneWeb أو OlvaneAI، نظامنا المحاسبي "
    u"المتكامل:" };
inline constexpr UiText point1 { u"Several branches and cashiers on one set of books",
    u"عدة فروع وعدة كاشيرية في دفاتر واحدة" };
inline constexpr UiText point2 { u"Full accounts: journal, ledgers and final statements",
    u"محاسبة كاملة: قيود يومية ودفتر أستاذ وقوائم ختامية" };
inline constexpr UiText point3 { u"Your items, customers and balances carried over as they are",
    u"موادك وعملاؤك وأرصدتك تنتقل كما هي" };
inline constexpr UiText point4 { u"Reports across all branches and stores",
    u"تقارير تجمع كل الفروع والمستودعات" };
inline constexpr UiText point5 { u"Access from anywhere, with users and permissions",
    u"وصول من أي مكان، مع مستخدمين وصلاحيات" };
inline constexpr UiText whatsApp { u"WhatsApp", u"واتساب" };
inline constexpr UiText website { u"Website", u"الموقع" };
inline constexpr UiText deviceHolds { u"This device holds", u"على هذا الجهاز" };
inline constexpr UiText maker { u"Made by QUV", u"صنع QUV" };
inline constexpr UiText build { u"Build", u"البناء" };
inline constexpr UiText close { u"Close", u"إغلاق" };

// The maker's contact details, shown as they are in both languages.
inline constexpr QStringView chatNumber { u"+963 900 000 000" };
// Holds the same digits as `chatNumber`, without plus sign or spaces; change the two together.
inline constexpr QStringView chatLink { u"https://wa.me/963900000000" };
inline constexpr QStringView webDomain { u"quv.example" };
// The domain above with its scheme added; change both together here as well.
inline constexpr QStringView webAddress { u"https://quv.example" };

} // namespace tavlo::AboutTexts
