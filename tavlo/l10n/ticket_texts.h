/*
 * Words the holding, naming, opening and deleting of tickets, each text in English and then
 * Arabic.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The texts of held tickets and the ticket strip, in both languages.
namespace tavlo::TicketTexts {

inline constexpr UiText hold { u"Hold", u"تعليق" };
inline constexpr UiText nameOptional { u"Name (optional)", u"اسم (اختياري)" };
inline constexpr UiText cancel { u"Cancel", u"إلغاء" };
inline constexpr UiText saved { u"Saved", u"تم الحفظ" };
inline constexpr UiText deleteRecord { u"Delete this record?", u"حذف هذا السجل؟" };
inline constexpr UiText newTicket { u"New ticket", u"فاتورة جديدة" };
// Tells the user why the ticket is still listed. The adjacent English literals form one string, so
// the space after "list" must stay.
inline constexpr UiText damaged { u"This parked ticket is damaged and cannot be opened. It stays in the list "
                                  u"so that you can delete it.",
    u"هذه الفاتورة المعلقة تالفة ولا يمكن فتحها. تبقى في القائمة لتتمكن من حذفها." };

} // namespace tavlo::TicketTexts
