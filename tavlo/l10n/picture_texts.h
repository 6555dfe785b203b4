#pragma once

#include "tavlo/core/ui_text.h"

// The texts of the item card's picture strip and its full-screen viewer, in both languages.
namespace tavlo::PictureTexts {

inline constexpr UiText main { u"Main", u"الرئيسية" };
inline constexpr UiText remove { u"Remove picture", u"إزالة الصورة" };
inline constexpr UiText makeMain { u"Make main picture", u"جعلها الصورة الرئيسية" };
inline constexpr UiText add { u"Add pictures", u"إضافة صور" };
inline constexpr UiText allUsed { u"All five pictures are in use", u"الصور الخمس مستخدمة كلها" };
inline constexpr UiText notAdded { u"{0} not added: five pictures at most", u"لم تُضف {0}: الحد خمس صور" };
inline constexpr UiText unreadable { u"The picture could not be read", u"تعذّرت قراءة الصورة" };
inline constexpr UiText previous { u"Previous", u"السابق" };
inline constexpr UiText next { u"Next", u"التالي" };

} // namespace tavlo::PictureTexts
