/*
 * Supplies the fixed table that joins short interface texts to their fuller wording in English and
 * Arabic, with icon points for the confirmations. makeRows writes the table out, shortTextRows
 * keeps the one built copy, and ShortTextIndex reads it from there for each language it serves. A
 * row without arguments is then found by its exact short text, a row with arguments through a
 * pattern made from its short text, and either kind by its key. The index stores pointers to the
 * rows, so the table has to stay unchanged and in place once it is built.
 */
#include "tavlo/core/short_text_rows.h"

#include "tavlo/core/ui_texts.h"

namespace tavlo {

namespace {

using K = ShortKind;
using I = ShortIcon;
namespace T = UiTexts;

// Point phrases that several confirmations share.
constexpr UiText undoLatestOnly { u"Undo: latest only", u"التراجع لآخر حذف" };
// Comes second in its rows, after the point that says which data returns. Three rows share it,
// always with the deleteItem icon: the two wipe undo questions and the undo of the last import, so
// a change of wording here shows in all three. Their full texts speak of anything entered
// afterwards. mntUndoConfirmDocs speaks of documents saved since the repair, and so has a phrase
// of its own, "Later documents lost".
constexpr UiText laterEntriesLost { u"Later entries lost", u"يضيع ما بعده" };
// Shared by wipeUndoConfirm and wipeUndoConfirmDocs, which ask the same question without and with
// the number of documents that would be lost. Both rows give the same two points in the same
// order; the number stands in the sentence, not in the points. The languages are not word for
// word: the Arabic names only the data from before the delete and leaves its return to the restore
// icon and the sentence. The phrase names a delete, so the undo of an import has a separate one.
constexpr UiText preDeleteReturns { u"Pre-delete data returns", u"البيانات قبل الحذف" };
// Used by mntUndoConfirm and mntUndoConfirmDocs, where the data goes back to the copy taken before
// the last repair. Neither language names the repair here, so the phrase needs a sentence beside
// it that says which copy is meant. The two rows differ in their points: without a document count
// this is the only one, and with a count a second point adds that later documents are lost.
constexpr UiText earlierCopyReturns { u"Earlier copy returns", u"تعود نسخة سابقة" };
// Promises a copy before the change, so it belongs only to a question whose full text promises one
// too, as mntFifoConfirm and mntFixConfirm do. It tells of a copy that the action is about to
// make, while earlierCopyReturns tells of going back to one already made; the icons part them in
// the same way, backup here and restore there.
constexpr UiText copyFirst { u"A copy first", u"تؤخذ نسخة أولاً" };
// Used by both database repair questions, repairConfirmRestore and repairConfirmEmpty. The Arabic
// phrase says that the file is kept for support; the English one leaves that to the full text. In
// repairConfirmRestore it is the only point, so the loss of entries made after the backup is told
// by the sentence alone. The backup icon is the one copyFirst has, though what is kept here is the
// damaged file and not a copy taken before a change.
constexpr UiText damagedFileKept { u"Damaged file kept", u"التالف يُحفظ للدعم" };

// Fills each row by position: key, kind, argument kinds, address of the short text, full text as
// English then Arabic, and points. The key is spelled like the UiTexts member beside it, but the
// compiler checks only the member: a misspelt key still builds, and byKey then answers null for
// the right one. The argument kinds hold one letter for each numbered placeholder, in order, "i"
// for a number and "s" for a text, so "si" means {0} is a text and {1} a number. Confirm rows
// carry one to three points; hint and message rows carry an empty list.
std::vector<ShortRow> makeRows()
{
    // Adjacent literals join with nothing between them, so a piece that stops between two words
    // ends with its own space, and the comma between the English and the Arabic is what keeps them
    // two texts. A mark such as {0|item|items} holds the two forms of a word that goes with
    // argument 0. In these rows it refers only to "i" arguments and stands only in English texts;
    // the Arabic keeps one form. One number can serve several marks: mntUndoConfirmDocs has {0},
    // {0|document|documents} and {0|is|are}. Button names such as «Check data» are written out
    // here, so renaming a button means changing these texts too.
    return {
        // Start-up, error sentences and number entry.
        { u"startFailedHint", K::message, u"", &T::startFailedHint,
            { u"Your data is untouched: nothing was changed or deleted. Press «Repair data»: it checks the "
              u"database and the settings, keeps a copy of anything damaged and brings back the newest sound "
              u"backup.",
                u"بياناتك لم تُمس: لم يُغيَّر شيء ولم يُحذف شيء. اضغط «إصلاح البيانات»: يفحص قاعدة البيانات "
                u"والإعدادات، ويحفظ نسخة من أي ملف تالف، ويستعيد آخر نسخة سليمة." },
            {} },
        { u"errDataType", K::message, u"", &T::errDataType,
            { u"A value in the data has the wrong type, for example text where a number belongs. Open "
              u"Settings › "
              u"Maintenance › Check data: it finds the value and repairs it safely.",
                u"في البيانات قيمة بنوع خاطئ، كنص في مكان رقم. افتح الإعدادات › الصيانة › فحص البيانات: يجد "
                u"القيمة "
                u"ويصلحها بأمان." },
            {} },
        { u"errDbDamaged", K::message, u"", &T::errDbDamaged,
            { u"The database is damaged: open Settings › Maintenance › Repair data.",
                u"قاعدة البيانات تالفة: افتح الإعدادات › الصيانة › إصلاح البيانات." },
            {} },
        { u"numberCommaHint", K::message, u"", &T::numberCommaHint,
            { u"Use a point for decimals: 1.5 (a comma is for thousands only, like 1,500)",
                u"استعمل النقطة للكسور: 1.5 (الفاصلة للآلاف فقط مثل 1,500)" },
            {} },

        // Passwords and locked settings sections.
        { u"adminHint", K::hint, u"", &T::adminHint,
            { u"The admin password locks only the sections you choose in Settings. It is separate from the "
              u"login "
              u"password: the cashier can log in and sell without knowing it.",
                u"كلمة مرور المدير تقفل الأقسام التي تختارها في الإعدادات فقط. وهي غير كلمة مرور الدخول: "
                u"يدخل "
                u"الكاشير ويبيع دون أن يعرفها." },
            {} },
        { u"whatToLockHint", K::hint, u"", &T::whatToLockHint,
            { u"Ticked sections open only with the admin password. The login password opens all the others.",
                u"الأقسام المؤشَّرة لا تُفتح إلا بكلمة مرور المدير، وكلمة مرور الدخول تفتح الباقي." },
            {} },
        { u"settingsPasswordHint", K::hint, u"", &T::settingsPasswordHint,
            { u"The login password opens the sections that are not locked. The admin password opens "
              u"everything, "
              u"the locked sections too.",
                u"كلمة مرور الدخول تفتح الأقسام غير المقفلة، وكلمة مرور المدير تفتح كل شيء، والمقفلة أيضاً." },
            {} },
        { u"recoveryCodeHint", K::message, u"", &T::recoveryCodeHint,
            { u"Write the code down and keep it away from the shop. If the admin password is forgotten, this "
              u"code "
              u"opens the settings. It is shown only this once.",
                u"اكتب الرمز واحفظه بعيداً عن المحل. إن نُسيت كلمة مرور المدير فهذا الرمز يفتح الإعدادات. لن "
                u"يظهر "
                u"إلا هذه المرة." },
            {} },
        { u"confirmRemoveAdmin", K::confirm, u"", &T::confirmRemoveAdmin,
            { u"Remove the admin password? The locked sections then open with the login password, and the "
              u"recovery code stops working. Continue?",
                u"إزالة كلمة مرور المدير؟ تُفتح الأقسام المقفلة عندها بكلمة مرور الدخول، ويتوقف رمز "
                u"الاسترداد. "
                u"متابعة؟" },
            { { I::lock, { u"Sections: login password", u"الأقسام بكلمة الدخول" } } } },
        { u"deleteTransactionsNeedsAdmin", K::message, u"", &T::deleteTransactionsNeedsAdmin,
            { u"Deleting transactions needs the admin password, so that no one deletes data by mistake. Set "
              u"an "
              u"admin password first, then open «Delete transactions» again.",
                u"إلغاء الحركات يحتاج كلمة مرور المدير حتى لا يحذف أحد البيانات خطأً. عيّن كلمة مرور المدير "
                u"أولاً، "
                u"ثم افتح «إلغاء الحركات» من جديد." },
            {} },

        // Settings hints.
        { u"backupFolderHint", K::hint, u"", &T::backupFolderHint,
            { u"Each time the app closes, a full copy of the data is written to this folder. Choose a USB "
              u"stick or "
              u"another disk, so a copy survives if this computer fails.",
                u"عند كل إغلاق للبرنامج تُكتب نسخة كاملة من البيانات في هذا المجلد. اختر فلاشة أو قرصاً آخر "
                u"لتبقى "
                u"نسخة إن تعطل هذا الجهاز." },
            {} },
        { u"cashDrawerHint", K::hint, u"", &T::cashDrawerHint,
            { u"The drawer opens by itself after a cash sale, and from the invoice with its button. Choose "
              u"how it "
              u"is connected: through the receipt printer or on a COM port.",
                u"يُفتح الدرج تلقائياً بعد البيع النقدي، ومن شاشة الفاتورة بزرّه. اختر طريقة توصيله: عبر طابعة "
                u"الإيصالات أو على منفذ COM." },
            {} },
        { u"deleteTransactionsSettingsHint", K::hint, u"", &T::deleteTransactionsSettingsHint,
            { u"Deletes invoices, vouchers and other transactions, or customers, suppliers and items, for a "
              u"fresh "
              u"start. Only the admin can open it, and the last delete can be undone.",
                u"يحذف الفواتير والسندات وباقي الحركات، أو الزبائن والموردين والمواد، لبداية جديدة. لا يفتحه "
                u"إلا "
                u"المدير، ويمكن التراجع عن آخر حذف." },
            {} },
        { u"diagnosticsHint", K::hint, u"", &T::diagnosticsHint,
            { u"The app keeps a log of errors and device events. When something misbehaves, export the log "
              u"and "
              u"send the file to support; it holds no passwords.",
                u"يحتفظ البرنامج بسجل للأخطاء وأحداث الأجهزة. عند أي خلل صدّر السجل وأرسل الملف إلى الدعم؛ لا "
                u"يحوي "
                u"كلمات مرور." },
            {} },
        { u"hwCheckHint", K::hint, u"", &T::hwCheckHint,
            { u"Checks the printers, the scale, the cash drawer, the displays, the scanner and the backup "
              u"folder "
              u"one by one, and says for each what is wrong and how to fix it.",
                u"يفحص الطابعات والميزان والدرج والشاشات والقارئ ومجلد النسخ واحداً واحداً، ويقول لكل منها ما "
                u"الخلل "
                u"وكيف يُصلح." },
            {} },
        { u"importItemsHint", K::hint, u"", &T::importItemsHint,
            { u"Reads items from an Excel or CSV file. An item whose barcode already exists is updated; the "
              u"others "
              u"are added as new items. Download the template file to see the columns.",
                u"يقرأ المواد من ملف Excel أو CSV. المادة التي يوجد باركودها تُحدَّث، والباقي يُضاف مواد جديدة. "
                u"نزّل "
                u"ملف القالب لترى الأعمدة." },
            {} },
        { u"marginsHint", K::hint, u"", &T::marginsHint,
            { u"Nothing is printed inside the margins, so edges a printer cannot reach lose nothing. Print "
              u"the "
              u"margin test once on each new printer.",
                u"لا يُطبع شيء داخل الهوامش، فلا يضيع شيء عند حواف لا تصلها الطابعة. اطبع اختبار الهوامش مرة "
                u"على كل "
                u"طابعة جديدة." },
            {} },
        { u"mntSettingsHint", K::hint, u"", &T::mntSettingsHint,
            { u"Checks the data for damaged or wrong values: codes with spaces, prices stored as text, "
              u"totals that "
              u"don't add up and more. Each repair takes a copy of the data first and can be undone.",
                u"يفحص البيانات بحثاً عن قيم تالفة أو خاطئة: أكواد فيها فراغات، وأسعار محفوظة نصاً، وإجماليات "
                u"لا "
                u"تتطابق وغيرها. كل إصلاح يأخذ نسخة من البيانات أولاً ويمكن التراجع عنه." },
            {} },
        { u"olvaneDataHint", K::hint, u"", &T::olvaneDataHint,
            { u"Moves data between QUV Tavlo and OlvaneWeb or OlvaneAI by file: import items, customers and "
              u"balances from Olvane, or export this shop's data for them. A copy is taken before each "
              u"import.",
                u"ينقل البيانات بين QUV Tavlo وOlvaneWeb أو OlvaneAI بملف: استورد المواد والزبائن والأرصدة "
                u"من "
                u"Olvane، أو صدّر بيانات هذا المحل إليها. تؤخذ نسخة قبل كل استيراد." },
            {} },
        { u"printCopiesHint", K::hint, u"", &T::printCopiesHint,
            { u"How many copies of each invoice and voucher are printed. A shared PDF always holds one copy.",
                u"عدد النسخ المطبوعة من كل فاتورة وسند. ملف PDF المشارَك فيه نسخة واحدة دائماً." },
            {} },
        { u"printersHint", K::hint, u"", &T::printersHint,
            { u"With a printer chosen here, invoices print on it at once, without the print dialog. Leave it "
              u"unchosen to pick the printer at every print.",
                u"إن اخترت طابعة هنا تُطبع الفواتير عليها مباشرة بلا نافذة الطباعة. اتركها بلا اختيار لتختار "
                u"الطابعة "
                u"عند كل طباعة." },
            {} },
        { u"printFooterHint", K::hint, u"", &T::printFooterHint,
            { u"These two lines print at the end of every invoice, for example a thank-you or the return "
              u"policy. "
              u"Leave them empty to print nothing.",
                u"يُطبع هذان السطران في آخر كل فاتورة، كعبارة شكر أو سياسة الإرجاع. اتركهما فارغين فلا يُطبع "
                u"شيء." },
            {} },
        { u"printHeaderHint", K::hint, u"", &T::printHeaderHint,
            { u"These lines print under the shop name at the top of every invoice, for example the address "
              u"and "
              u"phone. Leave them empty to print nothing.",
                u"تُطبع هذه الأسطر تحت اسم المحل في رأس كل فاتورة، كالعنوان والهاتف. اتركها فارغة فلا يُطبع "
                u"شيء." },
            {} },
        { u"printNoteHint", K::hint, u"", &T::printNoteHint,
            { u"When this is on, the invoice's note is printed under the customer's or supplier's name.",
                u"عند التفعيل يُطبع بيان الفاتورة تحت اسم الزبون أو المورد." },
            {} },
        { u"sampleDataHint", K::hint, u"", &T::sampleDataHint,
            { u"Sample items, customers and invoices show where everything is. Edit or delete them as you "
              u"like; "
              u"the first import from Olvane removes them.",
                u"مواد وزبائن وفواتير تجريبية تريك مكان كل شيء. عدّلها أو احذفها كما تشاء؛ وأول استيراد من "
                u"Olvane "
                u"يحذفها." },
            {} },
        { u"scaleDeviceHint", K::hint, u"", &T::scaleDeviceHint,
            { u"A scale connected by cable: when you add an item sold by weight, the app asks the scale and "
              u"the "
              u"weight fills the line by itself.",
                u"ميزان موصول بكبل: عند إضافة صنف يُباع بالوزن يسأل البرنامج الميزان، ويُكتب الوزن في السطر "
                u"تلقائياً." },
            {} },
        { u"scaleLabelHint", K::hint, u"", &T::scaleLabelHint,
            { u"The scale prints a label with a barcode. Scanning it finds the item and fills the line with "
              u"its "
              u"weight or price, as the label barcode patterns say.",
                u"الميزان يطبع ملصقاً عليه باركود. مسحه يجد المادة ويملأ السطر بوزنها أو سعرها، كما تحدد "
                u"أنماط باركود "
                u"الملصق." },
            {} },
        { u"touchKeyboardAlwaysHint", K::hint, u"", &T::touchKeyboardAlwaysHint,
            { u"The Windows on-screen keyboard opens whenever a text field is tapped or clicked, with a "
              u"finger or "
              u"the mouse.",
                u"يظهر كيبورد الويندوز كلما نُقر حقل نص، باللمس أو بالفأرة." },
            {} },
        { u"touchKeyboardHint", K::hint, u"", &T::touchKeyboardHint,
            { u"On touch screens without a keyboard, the app opens the Windows on-screen keyboard for "
              u"typing. "
              u"Choose when it opens.",
                u"على شاشات اللمس بلا لوحة مفاتيح يُظهر البرنامج كيبورد الويندوز للكتابة. اختر متى يظهر." },
            {} },
        { u"touchKeyboardOnTouchHint", K::hint, u"", &T::touchKeyboardOnTouchHint,
            { u"The Windows on-screen keyboard opens only when a finger taps a text field; a mouse click "
              u"does not "
              u"open it.",
                u"يظهر كيبورد الويندوز فقط عند لمس حقل النص بالإصبع؛ نقرة الفأرة لا تُظهره." },
            {} },

        // Master data.
        { u"defaultCurrencyHint", K::hint, u"", &T::defaultCurrencyHint,
            { u"A new document of this kind opens in this currency; you can still change it on the document.",
                u"المستند الجديد من هذا النوع يُفتح بهذه العملة، ويمكنك تغييرها في المستند." },
            {} },
        { u"mainCurrencyLocked", K::message, u"", &T::mainCurrencyLocked,
            { u"The main currency can't change once documents, prices or balances are saved: they are all "
              u"kept in "
              u"it. To change its name or symbol, open the main currency and edit them.",
                u"لا يمكن تغيير العملة الأساسية بعد حفظ حركات أو أسعار أو أرصدة، لأنها كلها محفوظة بها. "
                u"لتغيير اسمها "
                u"أو رمزها: افتح العملة الأساسية وعدّلهما." },
            {} },
        { u"partyCurrencyHint", K::hint, u"", &T::partyCurrencyHint,
            { u"Their invoices and vouchers open in this currency. The balance stays in the main currency.",
                u"تُفتح فواتيره وسنداته بهذه العملة، ويبقى رصيده بالعملة الرئيسية." },
            {} },
        { u"barcodeInUse", K::confirm, u"s", &T::barcodeInUse,
            { u"This barcode is already on: {0}. Scanning it will ask which item you mean. Save anyway?",
                u"هذا الباركود موجود على: {0}. عند مسحه سيسألك البرنامج عن المادة المقصودة. هل تحفظ رغم "
                u"ذلك؟" },
            { { I::warning, { u"Asked when scanning", u"يُسأل عند المسح" } } } },
        { u"picturesHint", K::hint, u"", &T::picturesHint,
            { u"Add up to five pictures of the item. The first one is the main picture, shown on the item's "
              u"tile "
              u"and in lists.",
                u"أضف حتى خمس صور للمادة. الأولى هي الصورة الرئيسية، وتظهر على زر المادة وفي القوائم." },
            {} },
        { u"groupsEmpty", K::hint, u"", &T::groupsEmpty,
            { u"No groups yet. Groups sort items into chips on the sale screen, so the cashier finds an item "
              u"quickly.",
                u"لا مجموعات بعد. المجموعات تقسم المواد إلى أزرار في شاشة البيع، فيجد الكاشير المادة "
                u"بسرعة." },
            {} },
        { u"groupDeleteConfirm", K::confirm, u"si", &T::groupDeleteConfirm,
            { u"Delete the group \"{0}\"? Its {1} {1|item stays|items stay}, without a group.",
                u"حذف المجموعة «{0}»؟ تبقى موادها ({1}) بدون مجموعة." },
            { { I::box, { u"Items stay ungrouped", u"المواد بلا مجموعة" } } } },
        { u"storesOneHint", K::hint, u"", &T::storesOneHint,
            { u"There is one store. Add a second store to move goods between stores with transfers.",
                u"يوجد مستودع واحد. أضف مستودعاً ثانياً لتنقل البضاعة بين المستودعات بالمناقلات." },
            {} },
        { u"storesManyHint", K::hint, u"", &T::storesManyHint,
            { u"Each invoice and stock document picks the store its goods leave or enter; stock is kept per "
              u"store.",
                u"كل فاتورة ومستند مخزون يختار المستودع الذي تخرج منه البضاعة أو تدخل إليه، والمخزون محسوب "
                u"لكل "
                u"مستودع." },
            {} },

        // Sale and purchase documents.
        { u"creditLimitExceeded", K::message, u"sss", &T::creditLimitExceeded,
            { u"Credit limit exceeded for {0}. Balance would be {1}, limit {2}.",
                u"تجاوز سقف الدين للزبون {0}. سيصبح الرصيد {1} والسقف {2}." },
            {} },
        { u"updateListRate", K::confirm, u"ss", &T::updateListRate,
            { u"Update the rate of {0} in the currency list to {1}?",
                u"تحديث سعر صرف {0} في قائمة العملات إلى {1}؟" },
            { { I::sync, { u"Currency list changes", u"قائمة العملات تتغير" } } } },

        // Stock documents.
        { u"openingStockHint", K::hint, u"", &T::openingStockHint,
            { u"What each item held in this store when the shop started with Tavlo; its balance counts from "
              u"there. "
              u"Nothing is saved until Save.",
                u"الكمية التي كانت لكل مادة في هذا المستودع حين بدأ المحل العمل على تافلو، ورصيدها يُحسب "
                u"منها. لا "
                u"يُحفظ شيء قبل «حفظ»." },
            {} },
        { u"openingRepeated", K::message, u"i", &T::openingRepeated,
            { u"{0} {0|item repeats|items repeat} in the file: add them together or take the last quantity.",
                u"{0} مادة مكررة في الملف: اجمع كمياتها أو خذ آخر كمية." },
            {} },
        { u"openingImportNote", K::hint, u"", &T::openingImportNote,
            { u"The quantities replace what the fields hold; nothing is saved until Save.",
                u"الكميات تحل محل ما في الحقول، ولا يُحفظ شيء قبل «حفظ»." },
            {} },
        { u"transferTwoStagesHint", K::hint, u"", &T::transferTwoStagesHint,
            { u"Two stages: saving the transfer takes the goods out of the source store and puts them on the "
              u"way. "
              u"Receiving puts them into the target store.",
                u"مرحلتان: حفظ المناقلة يُخرج البضاعة من المستودع المصدر ويضعها في الطريق، والاستلام يُدخلها "
                u"المستودع "
                u"الهدف." },
            {} },
        { u"receiveHint", K::hint, u"", &T::receiveHint,
            { u"Enter what arrived for each line. What is not received stays on the way, and you can receive "
              u"it "
              u"later.",
                u"أدخل الكمية التي وصلت لكل سطر. ما لم يُستلم يبقى في الطريق، ويمكن استلامه لاحقاً." },
            {} },
        { u"transferLocked", K::message, u"", &T::transferLocked,
            { u"Part of this transfer has been received, so it can no longer be changed. If it is wrong, "
              u"delete it "
              u"and make a new one.",
                u"استُلم جزء من هذه المناقلة فلم يعد تعديلها ممكناً. إن كانت خاطئة فاحذفها وأنشئ مناقلة "
                u"جديدة." },
            {} },
        { u"deleteTransferConfirm", K::confirm, u"", &T::deleteTransferConfirm,
            { u"Delete the transfer? All its quantities go back to the source store, the received ones too. "
              u"Continue?",
                u"حذف المناقلة؟ تعود كل كمياتها إلى المستودع المصدر، والمستلَمة أيضاً. متابعة؟" },
            { { I::restore, { u"All quantities return", u"تعود كل الكميات" } },
                { I::box, { u"Received ones too", u"والمستلَم أيضاً" } } } },
        { u"countHint", K::hint, u"", &T::countHint,
            { u"Enter the counted quantity for each item; items left blank are not changed. Save a draft any "
              u"time, "
              u"then post the count.",
                u"أدخل الكمية الفعلية لكل مادة، والمتروكة فارغة لا تتغير. احفظ احتياطياً متى شئت ثم رحّل "
                u"للفعلي." },
            {} },
        { u"draftOverlap", K::message, u"s", &T::draftOverlap,
            { u"These items are also counted in {0}. Posting both counts applies the difference twice: post "
              u"one of "
              u"them, or remove the items from the other.",
                u"هذه المواد معدودة أيضاً في {0}. ترحيل الجردين يطبّق الفرق مرتين: رحّل أحدهما، أو احذف المواد "
                u"من "
                u"الآخر." },
            {} },
        { u"countImportDone", K::message, u"ii", &T::countImportDone,
            { u"Imported {0} {0|item|items} into draft no. {1}. Review, then post.",
                u"استُوردت {0} مادة إلى الاحتياطي رقم {1}. راجعها ثم رحّل." },
            {} },

        // Spreadsheet imports.
        { u"invImportFormat", K::hint, u"", &T::invImportFormat,
            { u"The columns are found by their titles (barcode, name, quantity, price). Prices are read in "
              u"this "
              u"invoice's currency.",
                u"تُعرف الأعمدة من عناوينها (الباركود، الاسم، الكمية، السعر). والأسعار تُقرأ بعملة هذه "
                u"الفاتورة." },
            {} },
        { u"invImportAmbiguous", K::message, u"i", &T::invImportAmbiguous,
            { u"{0} {0|line has|lines have} a code that several items share. After the import you pick the "
              u"right item for "
              u"each "
              u"such code.",
                u"{0} سطر بكود تشترك فيه عدة مواد. بعد الاستيراد تختار المادة الصحيحة لكل كود منها." },
            {} },
        { u"invImportNoQty", K::message, u"", &T::invImportNoQty,
            { u"The file has no quantity column, so each line gets the quantity 1. Repeated rows add up.",
                u"لا عمود للكمية في الملف، فيأخذ كل سطر الكمية 1، والأسطر المكررة تُجمع." },
            {} },
        { u"invImportDone", K::message, u"ii", &T::invImportDone,
            { u"Added {0} {0|line|lines} to the invoice and created {1} new {1|item|items}. Review the "
              u"lines, then save: "
              u"nothing is "
              u"saved until then.",
                u"أُضيف {0} سطر إلى الفاتورة وأُنشئت {1} مادة جديدة. راجع الأسطر ثم احفظ؛ لا يُحفظ شيء قبل "
                u"ذلك." },
            {} },
        { u"countImportFormat", K::hint, u"", &T::countImportFormat,
            { u"Column 1: barcode. Column 2: counted quantity. An .xlsx or .csv file.",
                u"العمود الأول: الباركود. العمود الثاني: الكمية الفعلية. ملف xlsx أو csv." },
            {} },
        { u"countImportPlaces", K::hint, u"", &T::countImportPlaces,
            { u"An item kept in several places: import all its files into this same count, with Add "
              u"together. "
              u"Counting it in separate counts gives a wrong balance.",
                u"المادة الموجودة في أكثر من مكان: استورد كل ملفاتها إلى هذا الجرد نفسه مع تجميع الكميات. "
                u"جردها في "
                u"عمليات جرد منفصلة يعطي رصيداً خاطئاً." },
            {} },
        { u"countImportDraftNote", K::hint, u"", &T::countImportDraftNote,
            { u"Nothing changes in stock until you post the count. Items not in the file stay as they are.",
                u"لا يتغير المخزون حتى تُرحّل الجرد. والمواد غير الموجودة في الملف تبقى كما هي." },
            {} },
        { u"countImportLegacy", K::message, u"", &T::countImportLegacy,
            { u"This is an old .xls file or it has a password. Open it in Excel and save it as .xlsx without "
              u"a "
              u"password.",
                u"هذا ملف xls قديم أو عليه كلمة مرور. افتحه في Excel واحفظه بصيغة xlsx بدون كلمة مرور." },
            {} },
        { u"countImportRepeated", K::message, u"ii", &T::countImportRepeated,
            { u"Repeated in the file: {0} {0|item|items}. Already in this count: {1} {1|item|items}.",
                u"مكررة في الملف: {0} مادة. وموجودة في هذا الجرد: {1} مادة." },
            {} },
        { u"countMergeSumHint", K::hint, u"", &T::countMergeSumHint,
            { u"An item on several lines is added up, then added to what this count already holds.",
                u"تُجمع كميات المادة المكررة في الملف، وتُضاف إلى ما في هذا الجرد." },
            {} },
        { u"countMergeLastHint", K::hint, u"", &T::countMergeLastHint,
            { u"An item takes its last quantity in the file, replacing what this count holds.",
                u"تأخذ المادة آخر كمية لها في الملف، بدلاً مما في هذا الجرد." },
            {} },
        { u"countProblemShortened", K::message, u"", &T::countProblemShortened,
            { u"Excel shortened this barcode: format the column as Number or Text and save again",
                u"اختصر Excel هذا الباركود: اجعل تنسيق العمود رقماً أو نصاً واحفظ من جديد" },
            {} },
        { u"qtyTooBig", K::message, u"s", &T::qtyTooBig,
            { u"The quantity {0} is too large. A barcode was probably scanned into the quantity field: "
              u"correct the "
              u"quantity.",
                u"الكمية {0} كبيرة جداً. ربما مُسح باركود في خانة الكمية: صحّح الكمية." },
            {} },

        // ERP data exchange.
        { u"olvaneBlockNotEmpty", K::message, u"", &T::olvaneBlockNotEmpty,
            { u"The first import from Olvane needs an empty QUV Tavlo, because it brings all items, "
              u"customers and "
              u"balances. Delete this shop's data first, or start with an empty database.",
                u"الاستيراد الأول من Olvane يحتاج QUV Tavlo فارغاً، لأنه يجلب كل المواد والزبائن والأرصدة. "
                u"احذف "
                u"بيانات هذا المحل أولاً، أو ابدأ بقاعدة بيانات فارغة." },
            {} },
        { u"olvaneBlockOtherLink", K::message, u"s", &T::olvaneBlockOtherLink,
            { u"This QUV Tavlo is linked to {0}. Only files from that company and store can be imported "
              u"here.",
                u"هذا QUV Tavlo مرتبط بـ {0}. لا يُستورد هنا إلا ملفات تلك الشركة وذلك المستودع." },
            {} },
        { u"olvaneErrTavlo", K::message, u"", &T::olvaneErrTavlo,
            { u"This file is a QUV Tavlo export. It is meant to be opened in OlvaneWeb or OlvaneAI, not "
              u"imported "
              u"here.",
                u"هذا الملف تصدير من QUV Tavlo، يُفتح في OlvaneWeb أو OlvaneAI ولا يُستورد هنا." },
            {} },
        { u"olvaneFirstHint", K::message, u"s", &T::olvaneFirstHint,
            { u"Sample data is removed. Items arrive with their quantity in the store, and customers and "
              u"suppliers "
              u"with their balance, as of {0}.",
                u"تُحذف البيانات التجريبية. تصل المواد بكمياتها في المستودع، والزبائن والموردون بأرصدتهم، حتى "
                u"{0}." },
            {} },
        { u"olvaneRefreshHint", K::message, u"", &T::olvaneRefreshHint,
            { u"Items and prices are updated from the file. Stock and balances here stay as they are.",
                u"تُحدَّث المواد والأسعار من الملف، ويبقى المخزون والأرصدة هنا كما هي." },
            {} },
        { u"olvaneUndoNote", K::message, u"", &T::olvaneUndoNote,
            { u"A copy of the data is taken before the import, so the import can be undone from this screen.",
                u"تؤخذ نسخة من البيانات قبل الاستيراد، فيمكن التراجع عنه من هذه الشاشة." },
            {} },
        { u"olvaneUndoWarning", K::confirm, u"", &T::olvaneUndoWarning,
            { u"Undo the last import from Olvane? The data goes back to how it was before the import. "
              u"Anything "
              u"entered after it is lost. Continue?",
                u"تراجع عن آخر استيراد من Olvane؟ تعود البيانات كما كانت قبل الاستيراد، ويضيع ما أُدخل بعده. "
                u"متابعة؟" },
            { { I::restore, { u"Pre-import data returns", u"البيانات قبل الاستيراد" } },
                { I::deleteItem, laterEntriesLost } } },

        // Reports.
        { u"invoiceProfitsHint", K::hint, u"s", &T::invoiceProfitsHint,
            { u"Revenue is the net sale without tax. Cost is the FIFO cost of the goods sold. Both are in "
              u"{0}.",
                u"الإيراد صافي البيع بلا ضريبة، والكلفة كلفة البضاعة المباعة بطريقة FIFO، وكلاهما بـ {0}." },
            {} },

        // Data check and repairs.
        { u"mntHint", K::hint, u"", &T::mntHint,
            { u"«Check data» only reads the data and lists what it finds. Each repair takes a copy of the "
              u"data "
              u"first, so it can be undone.",
                u"«فحص البيانات» يقرأ البيانات فقط ويعرض ما يجده. وكل إصلاح يأخذ نسخة من البيانات أولاً، "
                u"فيمكن "
                u"التراجع عنه." },
            {} },
        { u"mntFifoHint", K::hint, u"", &T::mntFifoHint,
            { u"Computes the cost of every sale line again by FIFO, from the first purchase on. The profit "
              u"reports "
              u"then show the new costs.",
                u"يعيد احتساب كلفة كل سطر بيع بطريقة FIFO من أول شراء، فتظهر تقارير الأرباح بالكلف "
                u"الجديدة." },
            {} },
        { u"mntFifoConfirm", K::confirm, u"", &T::mntFifoConfirm,
            { u"Cost every line again by FIFO? The costs of past sales change, and the profit reports with "
              u"them. A "
              u"copy of the data is taken first. Continue?",
                u"إعادة كلفة كل الأسطر بطريقة FIFO؟ تتغير كلف المبيعات السابقة وتقارير الأرباح معها. تؤخذ "
                u"نسخة من "
                u"البيانات أولاً. متابعة؟" },
            { { I::receipt, { u"Profit reports change", u"تقارير الأرباح تتغير" } },
                { I::backup, copyFirst } } },
        { u"mntFifoCostHint", K::hint, u"", &T::mntFifoCostHint,
            { u"Some lines still carry the cost of the earlier method. Press «Apply FIFO to the profits» to "
              u"cost "
              u"them by FIFO.",
                u"بعض الأسطر ما زالت بكلفة الطريقة السابقة. اضغط «تطبيق FIFO على الأرباح» لتُحسب بطريقة "
                u"FIFO." },
            {} },
        { u"mntFixConfirm", K::confirm, u"si", &T::mntFixConfirm,
            { u"Repair «{0}» ({1})? A copy of the data is taken first.",
                u"إصلاح «{0}» ({1})؟ تؤخذ نسخة من البيانات أولاً." },
            { { I::backup, copyFirst } } },
        { u"mntOpenToFixHint", K::hint, u"", &T::mntOpenToFixHint,
            { u"This can't be repaired safely on its own. Open the row from the list and correct it by hand, "
              u"then "
              u"run «Check data» again.",
                u"هذا لا يُصلح تلقائياً بأمان. افتح السطر من القائمة وصحّحه يدوياً، ثم شغّل «فحص البيانات» من "
                u"جديد." },
            {} },
        { u"mntUndoConfirm", K::confirm, u"", &T::mntUndoConfirm,
            { u"Undo the last repair? The data goes back to the copy taken before it. Continue?",
                u"تراجع عن آخر إصلاح؟ تعود البيانات إلى النسخة المأخوذة قبله. متابعة؟" },
            { { I::restore, earlierCopyReturns } } },
        { u"mntUndoConfirmDocs", K::confirm, u"i", &T::mntUndoConfirmDocs,
            { u"Undo the last repair? The data goes back to the copy taken before it, and the {0} "
              u"{0|document|documents} "
              u"saved "
              u"since then {0|is|are} lost. Continue?",
                u"تراجع عن آخر إصلاح؟ تعود البيانات إلى النسخة المأخوذة قبله، وتضيع {0} مستندات حُفظت بعده. "
                u"متابعة؟" },
            { { I::restore, earlierCopyReturns },
                { I::deleteItem, { u"Later documents lost", u"تضيع المستندات اللاحقة" } } } },
        { u"mntCodeSpacesHint", K::hint, u"", &T::mntCodeSpacesHint,
            { u"These barcodes hold spaces or hidden characters, so the scanner can't find their items. The "
              u"repair "
              u"writes the clean code.",
                u"في هذه الباركودات فراغات أو رموز مخفية، فلا يجد الماسح موادها. الإصلاح يكتب الرقم "
                u"النظيف." },
            {} },
        { u"mntCodeDuplicateHint", K::hint, u"", &T::mntCodeDuplicateHint,
            { u"Two or more items share one barcode, and the scanner finds only one of them. Open the items "
              u"and "
              u"give each its own code.",
                u"مادتان أو أكثر بباركود واحد، والماسح يجد إحداها فقط. افتح المواد وأعطِ كل مادة رقمها "
                u"الخاص." },
            {} },
        { u"mntNameSpacesHint", K::hint, u"", &T::mntNameSpacesHint,
            { u"These names have extra spaces at the start or the end, or hidden characters. The repair "
              u"removes "
              u"them; the name you see stays the same.",
                u"في هذه الأسماء فراغات زائدة في أولها أو آخرها أو رموز مخفية. الإصلاح يزيلها، والاسم الظاهر "
                u"يبقى كما "
                u"هو." },
            {} },
        { u"mntPriceTextHint", K::hint, u"", &T::mntPriceTextHint,
            { u"These prices or quantities are stored as text, not as numbers. The repair stores them as "
              u"numbers; "
              u"a text that is not a number becomes 0.",
                u"هذه الأسعار أو الكميات محفوظة نصاً لا رقماً. الإصلاح يحفظها أرقاماً، والنص الذي ليس رقماً يصبح "
                u"0." },
            {} },
        { u"mntPriceBadHint", K::hint, u"", &T::mntPriceBadHint,
            { u"These prices are not valid numbers. The repair sets them to 0; open the items afterwards and "
              u"enter "
              u"the right prices.",
                u"هذه الأسعار ليست أرقاماً صحيحة. الإصلاح يجعلها 0، فافتح المواد بعده وأدخل الأسعار "
                u"الصحيحة." },
            {} },
        { u"mntUnitBadHint", K::hint, u"", &T::mntUnitBadHint,
            { u"These items point to a unit that no longer exists. The repair removes that unit from the "
              u"item; the "
              u"base unit stays.",
                u"هذه المواد تشير إلى وحدة لم تعد موجودة. الإصلاح يزيل تلك الوحدة من المادة، وتبقى الوحدة "
                u"الأساسية." },
            {} },
        { u"mntPictureBigHint", K::hint, u"", &T::mntPictureBigHint,
            { u"These pictures are very large and slow down the item screens. The repair makes them smaller "
              u"without "
              u"changing how they look.",
                u"هذه الصور كبيرة جداً وتبطئ شاشات المواد. الإصلاح يصغّر حجمها دون تغيير شكلها." },
            {} },
        { u"mntScaleCodeLongHint", K::hint, u"", &T::mntScaleCodeLongHint,
            { u"The code of this weighed item is longer than the label barcode pattern allows, so scanning a "
              u"label "
              u"can't find it. Shorten the item's code, or change the pattern.",
                u"كود هذه المادة الموزونة أطول مما يسمح به نمط باركود الملصق، فلا يجدها مسح الملصق. قصّر كود "
                u"المادة "
                u"أو غيّر النمط." },
            {} },
        { u"mntScaleDigitsHint", K::hint, u"", &T::mntScaleDigitsHint,
            { u"The weight decimals of these items must be 0 to 4. The repair sets 3, which reads the weight "
              u"in "
              u"grams.",
                u"كسور الوزن لهذه المواد يجب أن تكون من 0 إلى 4. الإصلاح يجعلها 3، فيُقرأ الوزن بالغرامات." },
            {} },
        { u"mntScalePatternHint", K::hint, u"", &T::mntScalePatternHint,
            { u"A label barcode pattern is wrong. Open «Label barcode patterns»: the pattern shows the "
              u"fault.",
                u"أحد أنماط باركود الملصق خاطئ. افتح «أنماط باركود الملصق»: النمط يبيّن الخطأ." },
            {} },
        { u"mntInvoiceRateHint", K::hint, u"", &T::mntInvoiceRateHint,
            { u"These invoices have no valid exchange rate. For invoices in the main currency the repair "
              u"sets 1; "
              u"for the others, open the invoice and enter the rate.",
                u"هذه الفواتير بلا سعر صرف صحيح. في فواتير العملة الرئيسية يجعله الإصلاح 1، وغيرها افتح "
                u"الفاتورة "
                u"وأدخل سعر الصرف." },
            {} },
        { u"mntInvoiceTotalHint", K::hint, u"", &T::mntInvoiceTotalHint,
            { u"The net of these invoices does not match their lines. Open each invoice and save it: the net "
              u"is "
              u"built again from its lines.",
                u"صافي هذه الفواتير لا يطابق أسطرها. افتح كل فاتورة واحفظها، فيُعاد بناء الصافي من أسطرها." },
            {} },
        { u"mntInvoiceNumberDupHint", K::hint, u"", &T::mntInvoiceNumberDupHint,
            { u"Two invoices of the same kind carry the same number. Both stay as they are; tell them apart "
              u"by "
              u"their date.",
                u"فاتورتان من النوع نفسه بالرقم نفسه. تبقى الاثنتان كما هما، وتُميَّزان بالتاريخ." },
            {} },
        { u"mntLTotalHint", K::hint, u"", &T::mntLTotalHint,
            { u"The main-currency value of these documents is wrong. The repair writes it again as the net × "
              u"the "
              u"exchange rate.",
                u"قيمة هذه المستندات بالعملة الرئيسية خاطئة. الإصلاح يكتبها من جديد: الصافي × سعر الصرف." },
            {} },
        { u"mntLineOrphanHint", K::hint, u"", &T::mntLineOrphanHint,
            { u"These lines belong to no document, yet they still move stock. The repair removes them, and "
              u"the "
              u"stock is right again.",
                u"هذه الأسطر لا تتبع أي مستند، ومع ذلك تحرّك المخزون. الإصلاح يزيلها فيصح المخزون." },
            {} },
        { u"mntLineNoItemHint", K::hint, u"", &T::mntLineNoItemHint,
            { u"A line of this document points to an item that no longer exists. The document is listed so "
              u"you "
              u"can open it and check it.",
                u"في هذا المستند سطر يشير إلى مادة لم تعد موجودة. المستند معروض لتفتحه وتراجعه." },
            {} },
        { u"mntDbDamagedHint", K::hint, u"", &T::mntDbDamagedHint,
            { u"The database file is damaged. «Repair data» keeps the damaged file for support and brings "
              u"back the "
              u"newest sound backup.",
                u"ملف قاعدة البيانات تالف. «إصلاح البيانات» يحفظ الملف التالف للدعم ويستعيد آخر نسخة "
                u"سليمة." },
            {} },

        // Database repair and restore.
        { u"repairConfirmRestore", K::confirm, u"s", &T::repairConfirmRestore,
            { u"Replace the damaged database with the {0} copy? Anything entered after that copy is lost. "
              u"The "
              u"damaged file is kept for support. Continue?",
                u"استبدال قاعدة البيانات التالفة بنسخة {0}؟ يضيع ما أُدخل بعد تلك النسخة، ويُحفظ الملف التالف "
                u"للدعم. "
                u"متابعة؟" },
            { { I::backup, damagedFileKept } } },
        { u"repairConfirmEmpty", K::confirm, u"", &T::repairConfirmEmpty,
            { u"Start with no items and no invoices? The app starts with completely empty data. The damaged "
              u"file "
              u"is kept for support. Continue?",
                u"البدء بلا مواد ولا فواتير؟ يبدأ البرنامج ببيانات فارغة تماماً، ويُحفظ الملف التالف للدعم. "
                u"متابعة؟" },
            { { I::warning, { u"Completely empty data", u"بيانات فارغة تماماً" } },
                { I::backup, damagedFileKept } } },
        { u"repairNothingFound", K::message, u"", &T::repairNothingFound,
            { u"Nothing damaged was found in the database or the settings. If the app still fails to start, "
              u"contact support and send them the log.",
                u"لم يوجد تلف في قاعدة البيانات ولا في الإعدادات. إن بقي التشغيل متعذراً فراسل الدعم وأرسل "
                u"لهم السجل." },
            {} },
        { u"restoreWarning", K::confirm, u"", &T::restoreWarning,
            { u"Restoring replaces all current data with the backup. Continue?",
                u"الاستعادة تستبدل كل البيانات الحالية بالنسخة. متابعة؟" },
            { { I::warning, { u"Current data replaced", u"تُستبدل البيانات الحالية" } } } },

        // Bulk delete.
        { u"deleteTransactionsHint", K::hint, u"", &T::deleteTransactionsHint,
            { u"Each row deletes everything of its kind, for example all sale invoices. Lists such as "
              u"currencies, "
              u"units and stores stay.",
                u"كل بند يحذف كل ما فيه من نوعه، كل فواتير البيع مثلاً. والدلائل كالعملات والوحدات "
                u"والمستودعات تبقى." },
            {} },
        { u"deleteAllItemsHint", K::hint, u"", &T::deleteAllItemsHint,
            { u"Items without any movement are ticked for deletion. Untick the items you want to keep; items "
              u"with "
              u"documents can't be deleted.",
                u"المواد التي بلا أي حركة مؤشَّرة للحذف. ألغِ تأشير ما تريد إبقاءه؛ والمواد التي عليها مستندات "
                u"لا "
                u"تُحذف." },
            {} },
        { u"deleteItemsConfirmBody", K::confirm, u"", &T::deleteItemsConfirmBody,
            { u"They disappear from the lists and screens. None of them has documents. You can undo it from "
              u"Settings → Delete transactions until the next delete.",
                u"تختفي من القوائم والشاشات، ولا مستندات على أيٍّ منها. يمكن التراجع من الإعدادات ← إلغاء "
                u"الحركات حتى "
                u"الحذف التالي." },
            { { I::box, { u"None has documents", u"لا مستندات عليها" } }, { I::undo, undoLatestOnly } } },
        { u"wipeConfirmDocs", K::confirm, u"s", &T::wipeConfirmDocs,
            { u"Deleted: {0}. Balances and stock change, and the numbering starts again at 1. You can undo "
              u"it from "
              u"this screen until the next delete.",
                u"يُحذف: {0}. تتغير الأرصدة والمخزون، ويبدأ الترقيم من 1 من جديد. يمكن التراجع من هذه الشاشة "
                u"حتى "
                u"الحذف التالي." },
            { { I::warning, { u"Balances, stock change", u"تتغير الأرصدة والمخزون" } },
                { I::receipt, { u"Numbering from 1", u"الترقيم من 1" } }, { I::undo, undoLatestOnly } } },
        { u"wipeConfirmMasters", K::confirm, u"s", &T::wipeConfirmMasters,
            { u"Deleted: {0}. Whatever has documents stays. You can undo it from this screen until the next "
              u"delete.",
                u"يُحذف: {0}. يبقى ما عليه مستندات. يمكن التراجع من هذه الشاشة حتى الحذف التالي." },
            { { I::box, { u"With documents: kept", u"المرتبط بمستندات يبقى" } },
                { I::undo, undoLatestOnly } } },
        { u"wipeUndoConfirm", K::confirm, u"", &T::wipeUndoConfirm,
            { u"The data goes back to how it was before the delete. Anything entered after it is lost too.",
                u"تعود البيانات كما كانت قبل الحذف. ما أُدخل بعده يضيع أيضاً." },
            { { I::restore, preDeleteReturns }, { I::deleteItem, laterEntriesLost } } },
        { u"wipeUndoConfirmDocs", K::confirm, u"i", &T::wipeUndoConfirmDocs,
            { u"The data goes back to how it was before the delete. Anything entered after it is lost too: "
              u"{0} "
              u"{0|document|documents}.",
                u"تعود البيانات كما كانت قبل الحذف. ما أُدخل بعده يضيع أيضاً: {0} مستند." },
            { { I::restore, preDeleteReturns }, { I::deleteItem, laterEntriesLost } } },

        // Printing.
        { u"printErrBluetooth", K::message, u"", &T::printErrBluetooth,
            { u"The printer can't be reached. Check that it is switched on, charged and near the phone, then "
              u"try "
              u"again.",
                u"تعذر الوصول إلى الطابعة. تأكد أنها تعمل ومشحونة وقريبة من الهاتف، ثم أعد المحاولة." },
            {} },
        { u"printErrBluetoothPermission", K::message, u"", &T::printErrBluetoothPermission,
            { u"The app may not use Bluetooth. Allow it the permission \"Nearby devices\" in the phone's "
              u"settings, "
              u"then try again.",
                u"لا يُسمح للبرنامج باستعمال البلوتوث. اسمح له بإذن \"الأجهزة القريبة\" من إعدادات الهاتف، ثم "
                u"أعد "
                u"المحاولة." },
            {} },
        { u"printErrNotFound", K::message, u"", &T::printErrNotFound,
            { u"The printer is not connected. Check the OTG cable between the phone and the printer, and "
              u"that the "
              u"printer is on.",
                u"الطابعة غير موصولة. افحص كبل OTG بين الهاتف والطابعة، وتأكد أن الطابعة تعمل." },
            {} },
        { u"printErrOpen", K::message, u"", &T::printErrOpen,
            { u"The printer couldn't be opened. Unplug it, plug it in again and try once more; if it still "
              u"fails, "
              u"restart the printer.",
                u"تعذر فتح الطابعة. افصلها ثم وصّلها من جديد وأعد المحاولة، وإن بقي الخطأ فأعد تشغيل "
                u"الطابعة." },
            {} },
        { u"printErrPaper", K::message, u"", &T::printErrPaper,
            { u"The printer is out of paper. Load a new roll, close the cover and print again.",
                u"نفد ورق الطابعة. ضع لفة جديدة وأغلق الغطاء ثم اطبع من جديد." },
            {} },
        { u"printErrStalled", K::message, u"", &T::printErrStalled,
            { u"The printer stopped answering. Check the paper and that the cover is closed, switch the "
              u"printer off "
              u"and on, then print again.",
                u"توقفت الطابعة عن الرد. افحص الورق وتأكد أن الغطاء مغلق، ثم أطفئ الطابعة وشغّلها واطبع من "
                u"جديد." },
            {} },
        { u"printErrWrite", K::message, u"", &T::printErrWrite,
            { u"The connection to the printer dropped while printing, so the receipt may be cut short. Check "
              u"the "
              u"printer and the connection, then print again.",
                u"انقطع الاتصال بالطابعة أثناء الطباعة، فقد يكون الإيصال ناقصاً. افحص الطابعة والاتصال ثم "
                u"اطبع من جديد." },
            {} },
        { u"btNoPaired", K::message, u"", &T::btNoPaired,
            { u"No Bluetooth printer is paired with this phone. Pair the printer in the phone's Bluetooth "
              u"settings, "
              u"then come back and choose it.",
                u"لا طابعة بلوتوث مقترنة بهذا الهاتف. اقرن الطابعة من إعدادات البلوتوث في الهاتف، ثم عد "
                u"واخترها." },
            {} },
        { u"usbNoDevices", K::message, u"", &T::usbNoDevices,
            { u"No USB printer found.\n"
              u"• Connect it with an OTG cable, plug in its power and switch it on.\n"
              u"• Some phones need OTG turned on in their own settings.\n"
              u"• Then press Refresh.",
                u"لم يُعثر على طابعة USB.\n"
                u"• وصّلها بكبل OTG، وصِلها بالكهرباء، وشغّلها.\n"
                u"• بعض الهواتف تتطلب تفعيل OTG من إعدادات الهاتف.\n"
                u"• ثم اضغط «تحديث»." },
            {} },
        { u"usbScanFailed", K::message, u"", &T::usbScanFailed,
            { u"The list of USB devices couldn't be read. Check the cable, then press Refresh.",
                u"تعذرت قراءة قائمة أجهزة USB. افحص الكبل ثم اضغط «تحديث»." },
            {} },
        { u"usbBaudHint", K::hint, u"", &T::usbBaudHint,
            { u"If the printer prints strange symbols or nothing at all, the speed doesn't match. Try "
              u"another "
              u"speed; 9600 and 115200 are common.",
                u"إن طبعت الطابعة رموزاً غريبة أو لم تطبع شيئاً فالسرعة غير مطابقة. جرّب سرعة أخرى؛ الشائع 9600 "
                u"و115200." },
            {} },

        // Device settings.
        { u"poleDisplayHint", K::hint, u"", &T::poleDisplayHint,
            { u"The small two-line character display (VFD/LCD) on a cable. It shows the item's English name "
              u"or its "
              u"code, the line total and the net; the app and receipts stay in your language.",
                u"الشاشة الصغيرة ذات السطرين (VFD/LCD) الموصولة بكبل. تعرض اسم المادة الإنكليزي أو رمزها "
                u"وإجمالي "
                u"السطر والصافي؛ التطبيق والفواتير تبقى بلغتك." },
            {} },
        { u"poleLedHint", K::hint, u"", &T::poleLedHint,
            { u"8-digit LED: numbers only. It shows the running total (Total lamp), the price while weighing "
              u"(Price "
              u"lamp) and the net after the sale. Nothing on Test: try 2400 baud.",
                u"شاشة LED بثمانية أرقام: أرقام فقط. تعرض الإجمالي الجاري (مصباح Total) والسعر أثناء الوزن "
                u"(مصباح "
                u"Price) والصافي بعد البيع. إن لم يظهر شيء عند التجربة جرّب السرعة 2400." },
            {} },
        { u"poleNoDevices", K::message, u"", &T::poleNoDevices,
            { u"No device found. Plug it in and refresh; on Android use an OTG cable.",
                u"لم يُعثر على جهاز. وصّله ثم حدّث؛ على أندرويد استعمل كبل OTG." },
            {} },
        { u"custDisplayHint", K::hint, u"", &T::custDisplayHint,
            { u"A second screen that faces the customer: it shows the cart, the totals and the change while "
              u"you "
              u"sell.",
                u"شاشة ثانية تواجه الزبون: تعرض السلة والإجماليات والباقي أثناء البيع." },
            {} },
        { u"custDispNoScreens", K::message, u"", &T::custDispNoScreens,
            { u"No second screen was found. Connect it to this computer, make sure Windows extends the "
              u"desktop "
              u"onto it, then press «Detect screens».",
                u"لم تُكتشف شاشة ثانية. وصّلها بهذا الجهاز وتأكد أن ويندوز يوسّع سطح المكتب عليها، ثم اضغط «كشف "
                u"الشاشات»." },
            {} },
        { u"scaleAutoWriteHint", K::hint, u"", &T::scaleAutoWriteHint,
            { u"Put the goods on the scale first, then tap the item: the weight is written into the line as "
              u"soon as "
              u"it is steady, with no dialog.",
                u"ضع البضاعة على الميزان أولاً ثم اضغط الصنف: يُكتب الوزن في السطر حين يستقر، بلا نافذة." },
            {} },
        { u"captureEmpty", K::message, u"", &T::captureEmpty,
            { u"Nothing came from the scale in 10 seconds. Check the chosen port and the cable, and that the "
              u"scale "
              u"is on.",
                u"لم يصل شيء من الميزان خلال 10 ثوانٍ. افحص المنفذ المختار والكابل، وتأكد أن الميزان يعمل." },
            {} },
        { u"hwFindIntro", K::hint, u"", &T::hwFindIntro,
            { u"Each port shows its own number on the display plugged into it (never the scale's, the "
              u"drawer's or a "
              u"printer's port), one speed at a time. Choose the number you see on the display.",
                u"يُظهر كل منفذ رقمه على الشاشة الموصولة به (عدا منافذ الميزان والدرج والطابعات)، سرعةً بعد "
                u"سرعة. "
                u"اختر الرقم الذي تراه على الشاشة." },
            {} },
        { u"hwFindNone", K::message, u"", &T::hwFindNone,
            { u"It did not show on any port or speed. Check the cable and the power, then choose another "
              u"command "
              u"set and search again.",
                u"لم تظهر على أي منفذ أو سرعة. تأكد من الكابل والكهرباء، ثم اختر مجموعة أوامر أخرى وابحث من "
                u"جديد." },
            {} },
        { u"hwFindNoPorts", K::message, u"", &T::hwFindNoPorts,
            { u"No port to try: check the display's cable is plugged in.",
                u"لا يوجد منفذ نجرّبه: تأكد من توصيل كابل الشاشة." },
            {} },

        // Device check findings.
        { u"hwBackupNone", K::message, u"", &T::hwBackupNone,
            { u"No automatic copy has been made yet. A copy is written to the backup folder each time the "
              u"app "
              u"closes.",
                u"لم تُنشأ نسخة تلقائية بعد. تُكتب نسخة في مجلد النسخ عند كل إغلاق للبرنامج." },
            {} },
        { u"hwBackupOld", K::message, u"s", &T::hwBackupOld,
            { u"The last automatic copy was made {0}. A new one is written each time the app closes, so "
              u"close the "
              u"app at the end of each day.",
                u"آخر نسخة تلقائية كانت {0}. تُكتب نسخة جديدة عند كل إغلاق للبرنامج، فأغلقه في آخر كل يوم." },
            {} },
        { u"hwBtNoAnswer", K::message, u"s", &T::hwBtNoAnswer,
            { u"The printer «{0}» does not answer. Check that it is on, charged and near the phone.",
                u"الطابعة «{0}» لا ترد. تأكد أنها تعمل ومشحونة وقريبة من الهاتف." },
            {} },
        { u"hwBtNotPaired", K::message, u"s", &T::hwBtNotPaired,
            { u"«{0}» is no longer paired with this phone. Pair it in the Bluetooth settings, then choose it "
              u"again "
              u"here.",
                u"«{0}» لم تعد مقترنة بهذا الهاتف. اقرنها من إعدادات البلوتوث، ثم اخترها هنا ثانيةً." },
            {} },
        { u"hwBtPermission", K::message, u"", &T::hwBtPermission,
            { u"The app may not use Bluetooth. Press «Ask permission» and allow it.",
                u"لا يُسمح للبرنامج باستعمال البلوتوث. اضغط «طلب الإذن» واسمح له." },
            {} },
        { u"hwEyeOnly", K::message, u"", &T::hwEyeOnly,
            { u"This device can't tell the app whether it works. Press «Test» and watch it to see for "
              u"yourself "
              u"whether it responds.",
                u"هذا الجهاز لا يخبر البرنامج إن كان يعمل. اضغط «تجربة» وانظر إليه لترى بنفسك إن استجاب." },
            {} },
        { u"hwFolderMissing", K::message, u"s", &T::hwFolderMissing,
            { u"The backup folder {0} can't be found. If it is on a USB stick, plug the stick in; otherwise "
              u"choose "
              u"the folder again.",
                u"مجلد النسخ {0} غير موجود. إن كان على فلاشة فصِلها بالجهاز، وإلا فاختر المجلد من جديد." },
            {} },
        { u"hwFolderNew", K::message, u"", &T::hwFolderNew,
            { u"The backup folder doesn't exist yet. It is made with the first copy, when the app closes.",
                u"مجلد النسخ غير موجود بعد، ويُنشأ مع أول نسخة عند إغلاق البرنامج." },
            {} },
        { u"hwNoDefaultPrinter", K::message, u"", &T::hwNoDefaultPrinter,
            { u"The drawer opens through the receipt printer, but no printer is chosen or set as the default "
              u"in "
              u"Windows. Choose the receipt printer.",
                u"الدرج يُفتح عبر طابعة الإيصالات، لكن لا طابعة مختارة ولا افتراضية في ويندوز. اختر طابعة "
                u"الإيصالات." },
            {} },
        { u"hwNoPorts", K::message, u"", &T::hwNoPorts,
            { u"This computer has no COM port. Check that the device's cable is plugged in and its driver is "
              u"installed.",
                u"لا منافذ COM في هذا الجهاز. تأكد من توصيل كابل الجهاز وتثبيت تعريفه." },
            {} },
        { u"hwNotSeenCust", K::message, u"", &T::hwNotSeenCust,
            { u"The customer screen did not show. Check that the chosen screen is the one facing the "
              u"customer and "
              u"that it is on.",
                u"لم تظهر شاشة الزبون. تأكد أن الشاشة المختارة هي المواجهة للزبون وأنها تعمل." },
            {} },
        { u"hwNotSeenDrawer", K::message, u"", &T::hwNotSeenDrawer,
            { u"The drawer did not open. Check its cable; if it still stays shut, try pulse pin 5 instead of "
              u"pin 2.",
                u"لم ينفتح الدرج. افحص كابله، وإن بقي مغلقاً فجرّب رِجل النبضة 5 بدل 2." },
            {} },
        { u"hwNotSeenPhonePrint", K::message, u"", &T::hwNotSeenPhonePrint,
            { u"Nothing was printed. Check the paper, and that the printer is on and charged.",
                u"لم يُطبع شيء. افحص الورق، وتأكد أن الطابعة تعمل ومشحونة." },
            {} },
        { u"hwNotSeenPole", K::message, u"", &T::hwNotSeenPole,
            { u"Nothing showed on the pole display. Press «Find the display» to find its port and speed.",
                u"لم يظهر شيء على شاشة العمود. اضغط «بحث عن الشاشة» ليُعثر على منفذها وسرعتها." },
            {} },
        { u"hwNotSeenPrint", K::message, u"", &T::hwNotSeenPrint,
            { u"Nothing was printed. Check the paper, that the printer is on, and its cable.",
                u"لم يُطبع شيء. افحص الورق، وتأكد أن الطابعة تعمل، وافحص كابلها." },
            {} },
        { u"hwPortBusy", K::message, u"s", &T::hwPortBusy,
            { u"Another program is using port {0}, so the app can't open it. Close that program, then check "
              u"again.",
                u"برنامج آخر يستخدم المنفذ {0}، فلا يستطيع البرنامج فتحه. أغلق ذلك البرنامج ثم أعد الفحص." },
            {} },
        { u"hwPortConflict", K::message, u"ss", &T::hwPortConflict,
            { u"{0} is set to the same port {1}. Each device needs its own port.",
                u"{0} على المنفذ نفسه {1}. لكل جهاز منفذه." },
            {} },
        { u"hwPortRenumbered", K::message, u"", &T::hwPortRenumbered,
            { u"Windows may have given the device a new port number, for example after it was plugged into "
              u"another "
              u"USB socket. Choose its port again in the settings.",
                u"ربما أعطى ويندوز الجهاز رقم منفذ جديداً، كأن يوصل بمقبس USB آخر. اختر منفذه ثانيةً في "
                u"الإعدادات." },
            {} },
        { u"hwPrinterMissing", K::message, u"s", &T::hwPrinterMissing,
            { u"The printer «{0}» is no longer installed in Windows. Install it again, or choose another "
              u"printer.",
                u"الطابعة «{0}» لم تعد مثبتة في ويندوز. ثبّتها من جديد أو اختر طابعة أخرى." },
            {} },
        { u"hwPrinterOffline", K::message, u"", &T::hwPrinterOffline,
            { u"Windows says the printer is offline. Check that it is switched on and that its cable is "
              u"plugged in.",
                u"ويندوز يقول إن الطابعة غير متصلة. تأكد أنها تعمل وأن كابلها موصول." },
            {} },
        { u"hwPrinterPaused", K::message, u"", &T::hwPrinterPaused,
            { u"The printer is paused in Windows, so nothing prints. Open its print queue and choose "
              u"«Resume».",
                u"الطابعة موقوفة مؤقتًا في ويندوز فلا يُطبع شيء. افتح قائمة الطباعة واختر «متابعة»." },
            {} },
        { u"hwPrinterReady", K::message, u"s", &T::hwPrinterReady,
            { u"Windows reports «{0}» as ready. That does not prove it prints: the test slip is the proof.",
                u"ويندوز يرى «{0}» جاهزة، لكن هذا لا يثبت أنها تطبع: الدليل ورقة التجربة." },
            {} },
        { u"hwPrinterStuck", K::message, u"s", &T::hwPrinterStuck,
            { u"Print jobs are stuck in the queue ({0}) and hold up the rest. Open the print queue and "
              u"delete them.",
                u"في قائمة الطباعة مهام عالقة ({0}) تؤخر ما بعدها. افتح قائمة الطباعة واحذفها." },
            {} },
        { u"hwPrinterUnavailable", K::message, u"", &T::hwPrinterUnavailable,
            { u"Windows cannot reach this printer now. Check that it is on and connected; for a network "
              u"printer, "
              u"check the network.",
                u"ويندوز لا يصل إلى هذه الطابعة الآن. تأكد أنها تعمل وموصولة؛ وإن كانت طابعة شبكة فافحص "
                u"الشبكة." },
            {} },
        { u"hwScaleNoReply", K::message, u"s", &T::hwScaleNoReply,
            { u"The scale does not answer on {0}. Check that it is on and that the speed in the settings "
              u"matches "
              u"the scale's.",
                u"الميزان لا يرد على {0}. تأكد أنه يعمل وأن السرعة في الإعدادات تطابق سرعة الميزان." },
            {} },
        { u"hwScanArabic", K::message, u"", &T::hwScanArabic,
            { u"The keyboard language is Arabic, so scanned codes arrive as Arabic letters. Switch the "
              u"keyboard to "
              u"English with Alt+Shift, then scan again.",
                u"لغة لوحة المفاتيح عربية، فتصل الأكواد الممسوحة حروفاً عربية. حوّلها إلى الإنجليزية بـ "
                u"Alt+Shift ثم "
                u"امسح من جديد." },
            {} },
        { u"hwScanNoEnter", K::message, u"", &T::hwScanNoEnter,
            { u"The scanner sends the code without Enter at its end, so the app doesn't know the code is "
              u"complete. "
              u"Set the scanner to send Enter (see its manual).",
                u"القارئ يرسل الرمز دون Enter في آخره، فلا يعرف البرنامج أن الرمز اكتمل. اضبط القارئ ليرسل "
                u"Enter "
                u"(انظر دليله)." },
            {} },
        { u"hwScreenGone", K::message, u"s", &T::hwScreenGone,
            { u"The chosen customer screen ({0}) is no longer connected. Connect it again, or choose another "
              u"screen.",
                u"شاشة الزبون المختارة ({0}) لم تعد موصولة. وصّلها من جديد أو اختر شاشة أخرى." },
            {} },
        { u"hwScreenOne", K::message, u"", &T::hwScreenOne,
            { u"Windows sees only one screen, so the customer display has nowhere to show. Press Win+P and "
              u"choose "
              u"«Extend».",
                u"ويندوز يرى شاشة واحدة فقط، فلا مكان لشاشة الزبون. اضغط Win+P واختر «توسيع»." },
            {} },
        { u"hwShortNoWrite", K::message, u"", &T::hwShortNoWrite,
            { u"It takes nothing that is sent to it. Check the cable, the port and the speed.",
                u"لا يستقبل شيئاً مما يُرسل إليه. افحص الكابل والمنفذ والسرعة." },
            {} },
        { u"hwUsbNotAttached", K::message, u"s", &T::hwUsbNotAttached,
            { u"«{0}» is not plugged in. Check the cable and the OTG adapter between the phone and the "
              u"device.",
                u"«{0}» غير موصولة. افحص الكبل ومحوّل OTG بين الهاتف والجهاز." },
            {} },
        { u"hwUsbPermission", K::message, u"s", &T::hwUsbPermission,
            { u"The app has no permission to use «{0}». Press «Ask permission» and allow it.",
                u"لا إذن للبرنامج باستعمال «{0}». اضغط «طلب الإذن» واسمح له." },
            {} },
    };
}

} // namespace

// The order of the rows matters to ShortTextIndex. Of two rows without arguments whose short texts
// are equal in a language, its exact map keeps the first; of two rows with one key, its key map
// keeps the last. Rows with arguments enter the template list in table order. For the kinds "si"
// the index puts 0 between two invisible separators in place of {0} and 7300001 in place of {1},
// then turns these into the groups a0 and a1. A row with placeholders but empty kinds would be
// filed as fixed text, which a text with its values filled in does not equal.
const std::vector<ShortRow>& shortTextRows()
{
    // Built on the first call; if several threads arrive together, one builds and the others wait.
    // The constructor of ShortTextIndex calls this function, so the rows are complete before a
    // static index is, and since statics are destroyed in reverse order they also outlive it and
    // its row pointers stay valid to the end. makeRows must not call shortTextRows, because
    // entering this initialisation again from within is undefined behaviour. Should the build
    // throw, the next call starts it anew. The braced list in makeRows copies its rows into the
    // vector, so ShortRow has to stay copyable.
    static const std::vector<ShortRow> rows = makeRows();
    // Callers get the table itself and not a copy, because ShortTextIndex keeps the address of
    // each row in its key map and also in its exact map or its templates. Those addresses hold
    // only while this vector lives and is not resized, which is why it is const: a row added at
    // run time could move the others in memory, and an index built earlier would not know the new
    // one.
    return rows;
}

} // namespace tavlo
