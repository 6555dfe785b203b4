/*
 * Pairs each short text in English with its Arabic, as compile-time constants that carry no state.
 * Most texts are fixed; the others are templates with numbered slots, and since one argument list
 * serves both languages, a slot number must mean the same thing in both. A slot such as
 * {0|line|lines} chooses the English word form by the number in {0}, while the Arabic shows the
 * plain number. The marks «» enclose a label from the screen, which must follow the real label, or
 * a name filled in at run time.
 */
#pragma once

#include "tavlo/core/ui_text.h"

// The short texts that screens show and that the short-text catalogue explains. The catalogue finds
// its entry by comparing the shown text character for character, so a screen must take its text from
// here (`UiTexts::marginsHint.of(l)`, `UiTexts::hwPortBusy.of(l, {port})`) and never retype it.
// Each constant carries the name of its catalogue row.
namespace tavlo::UiTexts {

// The toggle that unfolds a long text: "How?" under a hint, "Details" under anything else.
inline constexpr UiText howToggle { u"How?", u"كيف؟" };
inline constexpr UiText detailsToggle { u"Details", u"التفاصيل" };

// Start-up, error sentences and number entry.
inline constexpr UiText startFailedHint { u"Your data is untouched. Press «Repair data»",
    u"بياناتك لم تُمس. اضغط «إصلاح البيانات»" };
inline constexpr UiText errDataType { u"Wrong value type: run «Check data» in Maintenance",
    u"قيمة بنوع خاطئ: افتح «فحص البيانات» في الصيانة" };
// The Arabic also tells the user that the repair is found in Maintenance; the English leaves the
// place out.
inline constexpr UiText errDbDamaged { u"The database is damaged: run «Repair data»",
    u"قاعدة البيانات تالفة: افتح «إصلاح البيانات» في الصيانة" };
inline constexpr UiText numberCommaHint { u"Use a point for decimals: 1.5", u"استعمل النقطة للكسور: 1.5" };

// Passwords and locked settings sections.
inline constexpr UiText adminHint { u"Locks chosen sections; separate from the login password",
    u"تقفل أقساماً تختارها، وهي غير كلمة مرور الدخول" };
inline constexpr UiText whatToLockHint { u"Ticked sections need the admin password",
    u"المؤشَّر يحتاج كلمة مرور المدير" };
// {0} names what Save will lock. The next two texts replace the list where it would be the whole
// set or empty.
inline constexpr UiText locksThese { u"Save locks: {0}", u"الحفظ يقفل: {0}" };
inline constexpr UiText locksEverything { u"Save locks every section", u"الحفظ يقفل كل الأقسام" };
// With nothing ticked, the admin password still guards its own section, so the text must not say
// that nothing at all is locked.
inline constexpr UiText locksNothing { u"Save locks nothing but the admin password's own section",
    u"الحفظ لا يقفل شيئاً غير قسم كلمة مرور المدير نفسه" };
// Two passwords fit here with different reach: the login password, or the admin password, which
// opens everything.
inline constexpr UiText settingsPasswordHint { u"Login password, or admin password for everything",
    u"كلمة مرور الدخول، أو المدير لفتح كل شيء" };
// The code is not shown again, so this is the moment to warn. The Arabic also advises keeping it
// away from the shop.
inline constexpr UiText recoveryCodeHint { u"Write it down, keep it safe: shown once",
    u"اكتبه واحفظه بعيداً عن المحل: لن يظهر ثانيةً" };
inline constexpr UiText confirmRemoveAdmin { u"Remove the admin password?", u"إزالة كلمة مرور المدير؟" };
// States an order: the admin password has to exist before this deletion is offered, so the user is
// sent to set one first.
inline constexpr UiText deleteTransactionsNeedsAdmin { u"Needs the admin password. Set it first.",
    u"يحتاج كلمة مرور المدير. عيّنها أولاً" };

// Settings hints; the catalogue `L` returns the same texts from its getters of the same names.
inline constexpr UiText backupFolderHint { u"A copy lands here whenever the app closes",
    u"تُكتب نسخة هنا عند كل إغلاق للبرنامج" };
inline constexpr UiText cashDrawerHint { u"Opens on cash sales and from the invoice",
    u"يُفتح عند البيع النقدي ومن شاشة الفاتورة" };
// Covers more than its name says: customers, suppliers and items as well as transactions.
inline constexpr UiText deleteTransactionsSettingsHint {
    u"Deletes transactions, customers, suppliers, items: admin only",
    u"حذف الحركات والزبائن والموردين والمواد، بصلاحية المدير"
};
inline constexpr UiText diagnosticsHint { u"When something misbehaves, export and send the log",
    u"صدّر السجل وأرسله عند أي خلل" };
// The Arabic promises the remedy along with the fault. Many device findings further down are
// written that way: fault, colon, action.
inline constexpr UiText hwCheckHint { u"Checks every device and says what is wrong",
    u"يفحص كل الأجهزة ويقول ما الخلل وكيف يُصلح" };
// The barcode decides: a row with a known barcode updates its item, and a row with a new one adds
// an item.
inline constexpr UiText importItemsHint { u"Excel or CSV: existing barcodes updated, new added",
    u"ملف Excel أو CSV: يُحدَّث الموجود ويُضاف الجديد" };
inline constexpr UiText marginsHint { u"Nothing prints in the margins; try «Margin test»",
    u"لا يُطبع شيء في الهوامش؛ جرّب «اختبار الهوامش»" };
inline constexpr UiText mntSettingsHint { u"Finds damaged values and repairs them safely",
    u"تفحص البيانات بحثاً عن قيم تالفة وتصلحها بأمان" };
inline constexpr UiText olvaneDataHint { u"Exchange data with OlvaneWeb or OlvaneAI by file",
    u"تبادل البيانات مع OlvaneWeb أو OlvaneAI بملف" };
// The number applies to paper only: with 3 copies set, an invoice prints three times but its PDF
// is still one copy.
inline constexpr UiText printCopiesHint { u"Invoice and voucher copies; PDF always one",
    u"عدد نسخ الفاتورة والسند؛ PDF نسخة واحدة دائماً" };
inline constexpr UiText printersHint { u"A chosen printer prints with no dialog",
    u"الطابعة المختارة تطبع مباشرة بلا نافذة" };
// The Arabic uses the dual, speaking of two things printed at the end, so it needs rewording if
// their number changes.
inline constexpr UiText printFooterHint { u"Printed at the invoice's end; may stay empty",
    u"يُطبعان في آخر الفاتورة، ويمكن تركهما فارغين" };
inline constexpr UiText printHeaderHint { u"Printed under the shop name; may stay empty",
    u"تُطبع تحت اسم المحل، أو اتركها فارغة" };
inline constexpr UiText printNoteHint { u"The note prints under the customer or supplier",
    u"يُطبع البيان تحت اسم الزبون أو المورد" };
inline constexpr UiText sampleDataHint { u"Examples showing where things are; edit or delete",
    u"أمثلة لتعرف مكان كل شيء؛ عدّلها أو احذفها" };
// Here the scale sends the weight over its cable while a weighed item is being added, as the
// Arabic spells out. In scaleLabelHint the weight comes in by scanning a printed label instead.
inline constexpr UiText scaleDeviceHint { u"A cabled scale answers with the weight",
    u"ميزان موصول يرد بالوزن عند إضافة صنف بالوزن" };
inline constexpr UiText scaleLabelHint { u"The scale's label: scanning it fills the line",
    u"الميزان يطبع ملصقاً، ومسحه يملأ السطر" };
// Counterpart of touchKeyboardOnTouchHint: this mode reacts to finger and mouse alike, the other
// to a finger only.
inline constexpr UiText touchKeyboardAlwaysHint { u"Opens on any tap or click",
    u"يظهر عند أي نقر، لمساً أو بالفأرة" };
inline constexpr UiText touchKeyboardHint { u"Windows keyboard for typing on touch screens",
    u"كيبورد الويندوز عند إدخال البيانات، لشاشات اللمس" };
inline constexpr UiText touchKeyboardOnTouchHint { u"Opens only when a finger taps a field",
    u"يظهر عند لمس الحقل بالإصبع فقط" };

// Master data.
inline constexpr UiText defaultCurrencyHint { u"New documents open in this currency",
    u"المستند الجديد يُفتح بهذه العملة" };
inline constexpr UiText mainCurrencyLocked { u"The main currency can't change now",
    u"لا يمكن تغيير العملة الأساسية الآن" };
inline constexpr UiText partyCurrencyHint { u"Their invoices and vouchers open in this currency",
    u"فواتيره وسنداته تُفتح بهذه العملة" };
// {0}: the Arabic names of the items that hold the barcode, joined by "، ".
inline constexpr UiText barcodeInUse { u"Barcode already on: {0}. Save anyway?",
    u"الباركود موجود على: {0}. تحفظ رغم ذلك؟" };
// The limit of five is written out in both languages, so it must change here when the limit does.
// Order matters too, because the first picture is the main one.
inline constexpr UiText picturesHint { u"Up to five pictures; the first is main",
    u"حتى خمس صور، والأولى هي الرئيسية" };
inline constexpr UiText groupsEmpty { u"No groups yet: they sort items into chips",
    u"لا مجموعات بعد: تقسم المواد إلى أزرار" };
// {0}: the group's Arabic name, {1}: the number of its items.
inline constexpr UiText groupDeleteConfirm { u"Delete the group \"{0}\"? Its {1} {1|item stays|items stay}",
    u"حذف المجموعة «{0}»؟ تبقى موادها ({1})" };
// For exactly one store. A transfer needs a source and a different destination, so transfers
// appear once a second store exists; storesManyHint covers that case.
inline constexpr UiText storesOneHint { u"One store: add a second to get transfers",
    u"مستودع واحد: أضف ثانياً لتظهر المناقلات" };
inline constexpr UiText storesManyHint { u"Each document picks its store", u"كل مستند يختار مستودعه" };

// Sale and purchase documents.
// {0}: the party, {1}: the balance it would reach, {2}: its credit limit.
inline constexpr UiText creditLimitExceeded { u"{0}: balance {1} over the credit limit {2}",
    u"{0}: الرصيد {1} يتجاوز سقف الدين {2}" };
// {0}: the currency's Arabic name, {1}: the new rate.
inline constexpr UiText updateListRate { u"Update the {0} rate to {1}?", u"تحديث سعر صرف {0} إلى {1}؟" };

// Stock documents.
inline constexpr UiText openingStockHint { u"What each item held when Tavlo started",
    u"كمية كل مادة يوم بدأ المحل على تافلو" };
// {0}: the number of repeated items.
inline constexpr UiText openingRepeated { u"{0} {0|item repeats|items repeat}: add together or last quantity",
    u"{0} مادة مكررة: اجمع أو خذ آخر كمية" };
// Imported quantities wait on the screen until Save, so leaving before that stores none of them.
inline constexpr UiText openingImportNote { u"Nothing is saved until Save", u"لا يُحفظ شيء قبل «حفظ»" };
// Saving takes the goods out on the way, and only receiving brings them into the destination
// store. If 10 are sent and 6 received, 4 are still on the way.
inline constexpr UiText transferTwoStagesHint { u"Save: goods on the way. Receive: goods in.",
    u"الحفظ: البضاعة في الطريق. الاستلام: تدخل المستودع" };
inline constexpr UiText receiveHint { u"What arrived; the rest stays on the way",
    u"الكمية التي وصلت؛ الباقي يبقى في الطريق" };
// Part of the goods has already entered the destination store, so the quantities sent are fixed
// from then on; deleting the whole transfer stays possible.
inline constexpr UiText transferLocked { u"Partly received: cannot be changed, only deleted",
    u"استُلم جزء منها: لا تُعدَّل، تُحذف فقط" };
inline constexpr UiText deleteTransferConfirm { u"Delete the transfer?", u"حذف المناقلة؟" };
// Blank and 0 are different answers: a blank leaves the item's stock as it is, while 0 says that
// none was found.
inline constexpr UiText countHint { u"Enter the counted quantity; blanks stay unchanged",
    u"أدخل الكمية الفعلية؛ الفارغة لا تتغير" };
// {0}: the other drafts ("Draft #n" / "احتياطي رقم n", joined by "، ").
inline constexpr UiText draftOverlap { u"Also in {0}: posting both doubles the difference",
    u"مواد معدودة أيضاً في {0}: ترحيلهما يضاعف الفرق" };
// {0}: the number of items, {1}: the draft's number.
inline constexpr UiText countImportDone { u"{0} {0|item|items} in draft #{1}. Review, then post",
    u"{0} مادة في الاحتياطي رقم {1}. راجع ورحّل" };

// Spreadsheet imports.
inline constexpr UiText invImportFormat { u"Columns by title; prices in this invoice's currency",
    u"الأعمدة بحسب عناوينها، والأسعار بعملة هذه الفاتورة" };
// {0}: the number of ambiguous lines.
inline constexpr UiText invImportAmbiguous {
    u"{0} {0|line shares a code|lines share codes}: you'll pick the item",
    u"{0} سطر بكود مشترك: ستختار المادة لكل كود"
};
// Announces the default before it is applied: a file of 12 lines without quantities comes in as 12
// lines of 1 each.
inline constexpr UiText invImportNoQty { u"No quantity column: each line gets 1",
    u"لا عمود للكمية: كل سطر بكمية 1" };
// {0}: the lines added, {1}: the items created.
inline constexpr UiText invImportDone { u"Added {0} {0|line|lines}, {1} new {1|item|items}. Review, save",
    u"أُضيف {0} سطر و{1} مادة جديدة. راجع واحفظ" };
// Columns go by position here, unlike invImportFormat, where their titles decide. Swapped columns
// would offer quantities as barcodes.
inline constexpr UiText countImportFormat { u"Column 1 barcode, column 2 counted quantity",
    u"العمود الأول الباركود، والثاني الكمية الفعلية" };
// Files for several places belong in one count. In two drafts, an item with stock 10 counted as 8
// in both would be corrected by -2 twice, the case draftOverlap warns of.
inline constexpr UiText countImportPlaces { u"Item in several places: one count, all files",
    u"مادة في عدة أماكن: جرد واحد لكل ملفاتها" };
// Import and posting are separate steps: the import fills a draft, which can still be corrected
// without any effect on stock.
inline constexpr UiText countImportDraftNote { u"Stock changes only when you post the count",
    u"المخزون لا يتغير حتى ترحّل الجرد" };
// An encrypted .xlsx is wrapped in the same kind of container as an old .xls, so the two look
// alike from outside. One text therefore names both causes, and one step cures both.
inline constexpr UiText countImportLegacy { u"Old .xls or password-protected: resave as .xlsx",
    u"ملف xls قديم أو بكلمة مرور: احفظه xlsx" };
inline constexpr UiText countImportDamaged { u"Can't read this file: choose .xlsx or .csv",
    u"تعذرت قراءة الملف: اختر xlsx أو csv" };
inline constexpr UiText countImportTooLarge { u"File too large: split it into smaller files",
    u"الملف كبير جداً: قسّمه إلى ملفات أصغر" };
// The file could be read but held no rows; an unreadable file gets countImportDamaged instead.
inline constexpr UiText countImportNoRows { u"No rows found in this file", u"لا توجد أسطر في هذا الملف" };
// {0}: the repeated items, {1}: the items already in this count.
inline constexpr UiText countImportRepeated { u"Repeated: {0} · already in this count: {1}",
    u"مكررة: {0} · في هذا الجرد: {1}" };
// With 5 in this count and the file listing the item as 2 and then 3, this choice gives 5 + 2 + 3
// = 10, while countMergeLastHint gives 3.
inline constexpr UiText countMergeSumHint { u"Repeats add up, then add to this count",
    u"تُجمع الكميات المكررة وتُضاف إلى هذا الجرد" };
// The order of rows in the file matters here: the last one wins, and the quantity already in the
// count is dropped.
inline constexpr UiText countMergeLastHint { u"The file's last quantity replaces this count's",
    u"تأخذ المادة آخر كمية لها في الملف" };
// Excel shows a long number in a general column as something like 1.23457E+12. Once saved that
// way, the missing digits cannot be recovered from the file, so the user has to fix the column and
// save again.
inline constexpr UiText countProblemShortened { u"Excel shortened it: set the column to Number/Text",
    u"اختصره Excel: اجعل تنسيق العمود رقماً أو نصاً" };
// {0}: the quantity as typed.
inline constexpr UiText qtyTooBig { u"quantity {0} too large (barcode scanned in?)",
    u"الكمية {0} كبيرة جداً (باركود في خانة الكمية؟)" };

// ERP data exchange.
inline constexpr UiText olvaneBlockNotEmpty { u"First Olvane import needs an empty QUV Tavlo",
    u"الاستيراد الأول من Olvane يحتاج QUV Tavlo فارغاً" };
// {0}: the linked company and store.
inline constexpr UiText olvaneBlockOtherLink { u"Linked to {0}: only that store's files",
    u"مرتبط بـ {0}: ملفات ذلك المستودع فقط" };
// For a file that goes the other way: this program exported it for the other two, so the text says
// where it opens.
inline constexpr UiText olvaneErrTavlo { u"QUV Tavlo export: opens in OlvaneWeb or OlvaneAI",
    u"ملف QUV Tavlo: يُفتح في OlvaneWeb أو OlvaneAI" };
// {0}: the as-of date of the ERP data.
inline constexpr UiText olvaneFirstHint { u"Sample data removed; stock and balances at {0}",
    u"تُحذف البيانات التجريبية، وتصل الكميات والأرصدة حتى {0}" };
// Later imports differ from the first one in olvaneFirstHint: they leave stock and balances alone,
// so figures built up here since then are not overwritten.
inline constexpr UiText olvaneRefreshHint { u"Items and prices update; stock and balances stay",
    u"تُحدَّث المواد والأسعار، والمخزون والأرصدة هنا لا تُمسّ" };
// The order is the point: the copy is taken before the import, and undoing relies on it.
inline constexpr UiText olvaneUndoNote { u"A copy first, so the import is undoable",
    u"تُحفظ نسخة أولاً، فيمكن التراجع عن الاستيراد" };
inline constexpr UiText olvaneUndoWarning { u"Undo the last import from Olvane?",
    u"تراجع عن آخر استيراد من Olvane؟" };

// Reports.
// {0}: the main currency's symbol.
inline constexpr UiText invoiceProfitsHint { u"Revenue without tax, cost by FIFO, in {0}",
    u"الإيراد بلا ضريبة والكلفة بطريقة FIFO، بـ {0}" };

// Data check and repairs.
inline constexpr UiText mntHint { u"«Check data» only reads; repairs back up first",
    u"«فحص البيانات» يقرأ فقط؛ الإصلاح يأخذ نسخة أولاً" };
// FIFO takes the cost from the oldest stock first. With 5 bought at 10 and then 5 at 12, a sale of
// 7 costs 5 × 10 + 2 × 12 = 74.
inline constexpr UiText mntFifoHint { u"Costs every line again by FIFO",
    u"يعيد احتساب كلفة كل الأسطر بطريقة FIFO" };
inline constexpr UiText mntFifoConfirm { u"Cost every line again by FIFO?",
    u"إعادة كلفة كل الأسطر بطريقة FIFO؟" };
// Marks a cost that still comes from the earlier method, and names the button that recalculates
// it.
inline constexpr UiText mntFifoCostHint { u"Earlier cost: press «Apply FIFO to the profits»",
    u"كلفة الطريقة السابقة: اضغط «تطبيق FIFO على الأرباح»" };
// {0}: the finding's title, {1}: how many rows it covers. Looked up by key only.
inline constexpr UiText mntFixConfirm { u"Repair «{0}» ({1})?", u"إصلاح «{0}» ({1})؟" };
// For a finding that the user settles in the row itself; the texts below that mention a repair say
// what it writes or removes.
inline constexpr UiText mntOpenToFixHint { u"Open the row and correct it by hand",
    u"افتح السطر وصحّحه يدوياً" };
// For an undo that costs no later work; mntUndoConfirmDocs is the variant that counts the
// documents that would be lost.
inline constexpr UiText mntUndoConfirm { u"Undo the last repair?", u"تراجع عن آخر إصلاح؟" };
// {0}: the documents saved after the repair.
inline constexpr UiText mntUndoConfirmDocs { u"Undo the last repair? {0} later {0|document|documents} lost",
    u"تراجع عن آخر إصلاح؟ تضيع {0} مستندات بعده" };
// A stored code with a space in it is not equal to the digits the scanner sends, so the search
// misses the item until the spaces are gone.
inline constexpr UiText mntCodeSpacesHint { u"The scanner can't find them; repair cleans them",
    u"الماسح لا يجدها؛ الإصلاح يكتب الرقم النظيف" };
// One scanned code leads to one item, so the other stays out of the scanner's reach. Which of them
// keeps the code is for the user to decide.
inline constexpr UiText mntCodeDuplicateHint { u"Scanner finds only one: give each its code",
    u"الماسح يجد إحداهما فقط: أعطِ كل مادة رقماً" };
inline constexpr UiText mntNameSpacesHint { u"The repair removes them; the visible name stays",
    u"الإصلاح يزيلها، والاسم الظاهر يبقى كما هو" };
// A stored text "12.5" becomes the number 12.5, while "abc" becomes 0.
inline constexpr UiText mntPriceTextHint { u"Repair stores a number; non-numbers become 0",
    u"الإصلاح يحفظه رقماً، وغير الرقم يصبح 0" };
// The 0 is no estimate of the right price, which is why the user is sent back to the item
// afterwards.
inline constexpr UiText mntPriceBadHint { u"The repair sets 0; check the item afterwards",
    u"الإصلاح يجعله 0، فراجع المادة بعده" };
inline constexpr UiText mntUnitBadHint { u"Repair removes the unit; the base unit stays",
    u"الإصلاح يزيل الوحدة، وتبقى الوحدة الأساسية" };
inline constexpr UiText mntPictureBigHint { u"They slow item screens; repair shrinks them",
    u"تبطئ شاشات المواد؛ الإصلاح يصغّرها دون تغيير شكلها" };
// A label has a fixed number of places for the item code: with five places, 1234567 cannot fit.
// Either the code gets shorter or the pattern gets more places.
inline constexpr UiText mntScaleCodeLongHint { u"Labels can't find it: shorten code, change pattern",
    u"الملصق لا يجدها: قصّر الرقم أو غيّر النمط" };
// Three decimal places of a kilogram are grams, so 1250 reads as 1.250 kg. The range 0 to 4 is
// typed into both texts and must match what the check accepts.
inline constexpr UiText mntScaleDigitsHint { u"Allowed 0 to 4; repair sets 3 (grams)",
    u"المسموح 0 إلى 4؛ الإصلاح يجعلها 3 (غرامات)" };
inline constexpr UiText mntScalePatternHint { u"Open «Label barcode patterns» to see the fault",
    u"افتح «أنماط باركود الملصق»: النمط يبيّن الخطأ" };
// The main currency's rate against itself is 1, so the repair can write it. No such rule gives the
// rate of another currency, so the user must open the invoice.
inline constexpr UiText mntInvoiceRateHint { u"Main currency gets 1; others: open the invoice",
    u"في العملة الرئيسية يصبح 1؛ غيرها: افتح الفاتورة" };
// Saving the invoice again is what rebuilds the figure; the Arabic says that it is the net total.
inline constexpr UiText mntInvoiceTotalHint { u"Open the invoice and save it to rebuild",
    u"افتح الفاتورة واحفظها ليُعاد بناء الصافي" };
// Neither invoice is renumbered, so the number alone no longer identifies one of them and the date
// has to.
inline constexpr UiText mntInvoiceNumberDupHint { u"Both stay; tell them apart by date",
    u"تبقى الاثنتان، وتُميَّزان بالتاريخ" };
// A net of 200 at a rate of 1.5 gives 300. The result is only as good as the rate, so a wrong rate
// has to be corrected first.
inline constexpr UiText mntLTotalHint { u"The repair writes net × rate", u"الإصلاح يكتب الصافي × سعر الصرف" };
// Since these lines still count as movements, removing them can change the stock shown for their
// items.
inline constexpr UiText mntLineOrphanHint { u"They still move stock; the repair removes them",
    u"ما زالت تحرّك المخزون؛ الإصلاح يزيلها" };
// Promises a list to check, not a repair.
inline constexpr UiText mntLineNoItemHint { u"The document is listed for you to check",
    u"المستند معروض لتراجعه" };
// Newest sound means that a damaged copy is passed over: if the latest is bad, the one before it
// is used, and work entered after that copy is not in it.
inline constexpr UiText mntDbDamagedHint { u"«Repair data» restores the newest sound backup",
    u"«إصلاح البيانات» يستعيد آخر نسخة سليمة" };

// Database repair and restore.
// {0}: the copy's date and time.
inline constexpr UiText repairConfirmRestore { u"Replace the damaged database with the {0} copy?",
    u"استبدال قاعدة البيانات التالفة بنسخة {0}؟" };
// The alternative to repairConfirmRestore: starting empty. The question names what will be missing
// so that the loss is clear before the answer.
inline constexpr UiText repairConfirmEmpty { u"Start with no items and no invoices?",
    u"البدء بلا مواد ولا فواتير؟" };
inline constexpr UiText repairNothingFound { u"Nothing damaged. Still failing? Contact support",
    u"لا تلف. إن بقي التشغيل متعذراً، راسل الدعم" };
inline constexpr UiText restoreWarning { u"Restore from file?", u"استعادة من ملف؟" };

// Bulk delete.
inline constexpr UiText deleteTransactionsHint { u"Each row deletes all it holds; lists stay",
    u"كل بند يحذف كل ما فيه، والدلائل تبقى" };
// A tick means delete and is set beforehand, so the user has to act to keep an item, not to remove
// it.
inline constexpr UiText deleteAllItemsHint { u"Items without movement are ticked: untick to keep",
    u"المواد بلا حركة مؤشَّرة: ألغِ تأشير ما تبقيه" };
inline constexpr UiText deleteItemsConfirmBody { u"They vanish from lists and screens",
    u"تختفي من القوائم والشاشات" };
// {0}: the kind of data to delete. Looked up by key only: documents...
inline constexpr UiText wipeConfirmDocs { u"Delete {0}?", u"حذف {0}؟" };
// ...and suppliers, customers and items.
inline constexpr UiText wipeConfirmMasters { u"Delete {0}?", u"حذف {0}؟" };
// Used like mntUndoConfirm: the plain question, with wipeUndoConfirmDocs as the variant that
// counts later documents.
inline constexpr UiText wipeUndoConfirm { u"Undo the last delete?", u"تراجع عن آخر حذف؟" };
// {0}: the documents saved after the delete.
inline constexpr UiText wipeUndoConfirmDocs { u"Undo the last delete? {0} later {0|document|documents} lost",
    u"تراجع عن آخر حذف؟ يضيع بعده {0} مستند" };

// Printing.
inline constexpr UiText printErrBluetooth { u"Printer unreachable: check it is on and near",
    u"تعذر الوصول إلى الطابعة: تأكد أنها تعمل وقريبة" };
// Quotes the permission by the name Android gives it in each language, so the user can recognise
// it in the system settings.
inline constexpr UiText printErrBluetoothPermission { u"No Bluetooth permission: allow \"Nearby devices\"",
    u"لا إذن للبلوتوث: اسمح بـ \"الأجهزة القريبة\"" };
// The OTG cable lets a phone or tablet act as USB host; without it the printer is not seen at all.
inline constexpr UiText printErrNotFound { u"Printer not connected: check the OTG cable",
    u"الطابعة غير موصولة: افحص كبل OTG" };
// The printer was found but could not be opened, unlike printErrNotFound, so the advice is to
// reconnect it.
inline constexpr UiText printErrOpen { u"Couldn't open the printer: unplug and replug it",
    u"تعذر فتح الطابعة: افصلها وأعد توصيلها" };
inline constexpr UiText printErrPaper { u"Out of paper: load paper and retry",
    u"نفد الورق: ضع ورقاً وأعد المحاولة" };
inline constexpr UiText printErrStalled { u"Printer stalled: check paper and cover, restart it",
    u"الطابعة متوقفة: افحص الورق والغطاء وأعد تشغيلها" };
// Part of the page may already be on paper, so a retry can print its beginning again.
inline constexpr UiText printErrWrite { u"Connection dropped while printing: check the printer, retry",
    u"انقطع الاتصال أثناء الطباعة: افحص الطابعة وأعد المحاولة" };
inline constexpr UiText btNoPaired { u"No paired printer: pair it in Bluetooth settings",
    u"لا طابعة مقترنة: اقرنها من إعدادات البلوتوث" };
inline constexpr UiText usbNoDevices { u"No USB printer found: connect it, press Refresh",
    u"لم يُعثر على طابعة USB: وصّلها واضغط «تحديث»" };
// Here the device list itself could not be read, so a printer may well be connected; usbNoDevices
// is for a search that ran and found none.
inline constexpr UiText usbScanFailed { u"Couldn't read USB devices: press Refresh",
    u"تعذرت قراءة أجهزة USB: اضغط «تحديث»" };
// Printer and app must use the same serial speed. At a different one the bits are read at the
// wrong moments, and letters come out as other symbols or not at all.
inline constexpr UiText usbBaudHint { u"Strange symbols or nothing? Try another speed",
    u"رموز غريبة أو لا شيء؟ جرّب سرعة أخرى" };

// Device settings.
inline constexpr UiText poleDisplayHint { u"The small two-line display (VFD/LCD) on a cable",
    u"شاشة السطرين الصغيرة (VFD/LCD) الموصولة بكبل" };
inline constexpr UiText poleLedHint { u"8-digit LED: numbers only", u"شاشة LED بثمانية أرقام: أرقام فقط" };
inline constexpr UiText poleNoDevices { u"No device found: plug it in, then refresh",
    u"لم يُعثر على جهاز: وصّله ثم حدّث" };
inline constexpr UiText custDisplayHint { u"Faces the customer: cart and totals while selling",
    u"الشاشة المواجهة للزبون: السلة والإجماليات أثناء البيع" };
inline constexpr UiText custDispNoScreens { u"No second screen: connect it, press «Detect screens»",
    u"لم تُكتشف شاشة ثانية: وصّلها واضغط «كشف الشاشات»" };
// Goods go on the scale first, then the tap: the weight is written at once, with no dialog to
// correct it in.
inline constexpr UiText scaleAutoWriteHint { u"Tap with goods on the scale: no dialog",
    u"اضغط الصنف والبضاعة على الميزان: يُكتب بلا نافذة" };
// The 10 seconds are typed into both texts and must follow the capture's real waiting time.
inline constexpr UiText captureEmpty { u"Nothing in 10 s: check port and cable",
    u"لا شيء خلال 10 ث: افحص المنفذ والكابل" };
// The user's eye is the only feedback: the number that appears on the display tells which attempt
// reached it.
inline constexpr UiText hwFindIntro { u"Choose the number you see on the display",
    u"اختر الرقم الذي تراه على الشاشة" };
inline constexpr UiText hwFindNone { u"Not shown: check cable, power and command set",
    u"لم تظهر: افحص الكابل والكهرباء ومجموعة الأوامر" };
inline constexpr UiText hwFindNoPorts { u"No port to try: check the display cable",
    u"لا منفذ نجرّبه: افحص كابل الشاشة" };

// Device check findings.
inline constexpr UiText hwBackupNone { u"No copy yet: made when the app closes",
    u"لا نسخة بعد: تُنشأ عند إغلاق البرنامج" };
// {0}: when the last copy was made.
inline constexpr UiText hwBackupOld { u"Last copy {0}: closing the app makes one",
    u"آخر نسخة {0}: أغلق البرنامج لتُنشأ نسخة" };
// {0}: the printer's name.
inline constexpr UiText hwBtNoAnswer { u"No answer from «{0}»: check it's on, near",
    u"لا رد من «{0}»: تأكد أنها تعمل وقريبة" };
// Two steps in order: pairing in the system first, then choosing the printer again in the app.
inline constexpr UiText hwBtNotPaired { u"«{0}» unpaired: pair it, then choose it again",
    u"«{0}» غير مقترنة: اقرنها ثم اخترها ثانيةً" };
inline constexpr UiText hwBtPermission { u"No Bluetooth permission: press «Ask permission», allow",
    u"لا إذن للبلوتوث: اضغط «طلب الإذن» واسمح" };
// Sending can succeed while the device does nothing, so the user has to watch the test. The
// hwNotSeen texts are for when nothing was seen.
inline constexpr UiText hwEyeOnly { u"It can't answer the app: press «Test», watch",
    u"الجهاز لا يرد على البرنامج: اضغط «تجربة» وانظر" };
// {0}: the folder's path.
inline constexpr UiText hwFolderMissing { u"Folder {0} missing: is the USB stick in?",
    u"المجلد {0} غير موجود (هل الفلاشة موصولة؟)" };
// Not a fault: the folder does not exist yet because the first copy creates it. hwFolderMissing is
// for a folder that should be there.
inline constexpr UiText hwFolderNew { u"The folder is made with the first copy", u"المجلد يُنشأ مع أول نسخة" };
// A cash drawer is usually opened by a pulse from the receipt printer, so without a printer the
// signal has no way to reach it.
inline constexpr UiText hwNoDefaultPrinter { u"No printer for the drawer's signal",
    u"لا طابعة يمرّ عبرها أمر الدرج" };
inline constexpr UiText hwNoPorts { u"No COM port here: check the cable",
    u"لا منافذ COM في هذا الجهاز: افحص الكابل" };
inline constexpr UiText hwNotSeenCust { u"Not shown: check the chosen screen",
    u"لم تظهر: تأكد من الشاشة المختارة" };
// Printers send the drawer pulse on pin 2 or pin 5 of the connector, so a drawer wired for the
// other pin stays shut although its cable is sound.
inline constexpr UiText hwNotSeenDrawer { u"Didn't open: check cable, try pulse pin 5",
    u"لم ينفتح: افحص الكابل، وجرّب رِجل النبضة 5" };
inline constexpr UiText hwNotSeenPhonePrint { u"Didn't print: check paper and power",
    u"لم تُطبع: افحص الورق والكهرباء" };
inline constexpr UiText hwNotSeenPole { u"Nothing showed: try «Find the display»",
    u"لم يظهر شيء: جرّب «بحث عن الشاشة»" };
inline constexpr UiText hwNotSeenPrint { u"Didn't print: check paper, power and cable",
    u"لم تُطبع: افحص الورق والكهرباء والكابل" };
// {0}: the port.
inline constexpr UiText hwPortBusy { u"Another program has port {0}: close it, recheck",
    u"برنامج آخر يستخدم المنفذ {0}: أغلقه وأعد الفحص" };
// {0}: the other device, {1}: the port.
inline constexpr UiText hwPortConflict { u"{0} uses the same port {1}: one each",
    u"{0} على المنفذ نفسه {1}. لكل جهاز منفذه." };
// Windows can give a USB serial adapter a new number when it moves to another socket: COM3 becomes
// COM5, and the saved choice points to a port that is gone.
inline constexpr UiText hwPortRenumbered { u"Port number may have changed: choose it again",
    u"ربما تغيّر رقم المنفذ: اختره ثانيةً في الإعدادات" };
// {0}: the printer's name.
inline constexpr UiText hwPrinterMissing { u"«{0}» no longer installed: reinstall or pick another",
    u"«{0}» لم تعد مثبتة: ثبّتها أو اختر غيرها" };
inline constexpr UiText hwPrinterOffline { u"Printer offline in Windows: check power and cable",
    u"الطابعة غير متصلة في ويندوز: افحص الكهرباء والكابل" };
// A pause is lifted in the queue, so checking power and cable, as for hwPrinterOffline, would not
// help.
inline constexpr UiText hwPrinterPaused { u"Paused: choose «Resume» in the print queue",
    u"موقوفة مؤقتًا: اختر «متابعة» في قائمة الطباعة" };
// {0}: the printer's name.
inline constexpr UiText hwPrinterReady { u"Windows sees «{0}» ready; the slip is proof",
    u"ويندوز يرى «{0}» جاهزة؛ الدليل ورقة التجربة" };
// {0}: the number of stuck jobs.
inline constexpr UiText hwPrinterStuck { u"Jobs stuck ({0}): open the print queue",
    u"مهام عالقة ({0}): افتح قائمة الطباعة واحذفها" };
inline constexpr UiText hwPrinterUnavailable { u"Windows cannot reach this printer now",
    u"ويندوز لا يصل إلى هذه الطابعة الآن" };
// {0}: the port.
inline constexpr UiText hwScaleNoReply { u"No reply on {0}: check power and speed",
    u"لا رد على {0}: افحص التشغيل والسرعة" };
// A scanner types like a keyboard, so the active layout decides the letters: under Arabic the A
// key gives ش, and a code with letters arrives changed.
inline constexpr UiText hwScanArabic { u"Keyboard language is Arabic: switch to English (Alt+Shift)",
    u"لغة لوحة المفاتيح عربية: حوّلها إلى الإنجليزية (Alt+Shift)" };
// Enter marks the end of a scanned code. The suffix is set in the scanner itself, not in the app.
inline constexpr UiText hwScanNoEnter { u"No Enter after the code: set the scanner",
    u"لا Enter بعد الرمز: اضبط القارئ ليرسله" };
// {0}: the screen's id.
inline constexpr UiText hwScreenGone { u"Screen ({0}) is gone: choose it again",
    u"الشاشة المختارة ({0}) لم تعد موجودة: اخترها ثانيةً" };
// When Windows duplicates the picture, both screens count as one, so there is no second screen to
// choose until it is set to extend.
inline constexpr UiText hwScreenOne { u"Windows sees one screen: press Win+P, choose «Extend»",
    u"ويندوز يرى شاشة واحدة: اضغط Win+P واختر «توسيع»" };
// A fragment that starts in lower case, to be joined to other words rather than shown as a
// sentence.
inline constexpr UiText hwShortNoWrite { u"it takes nothing sent to it", u"لا يستقبل شيئاً مما يُرسل إليه" };
// {0}: the device's name.
inline constexpr UiText hwUsbNotAttached { u"«{0}» unplugged: check the cable and OTG adapter",
    u"«{0}» مفصولة: افحص الكبل ومحوّل OTG" };
// {0} is needed here because Android grants USB access device by device, whereas the Bluetooth
// permission covers the whole app.
inline constexpr UiText hwUsbPermission { u"No permission for «{0}»: press «Ask permission»",
    u"لا إذن لـ «{0}»: اضغط «طلب الإذن»" };

} // namespace tavlo::UiTexts
