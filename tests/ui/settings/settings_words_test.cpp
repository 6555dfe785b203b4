#include "settings_page_fixture.h"

#include "tavlo/ui/settings/settings_tile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tavlo::test {
namespace {

// Every text the page shows now: labels, buttons, the entries of its lists, fold titles, tiles.
QStringList shownTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            out << button->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        } else if (auto* tile = qobject_cast<SettingsTile*>(w))
            out << tile->title();
        const QVariant text = w->property("text");
        if (w->objectName() == QLatin1String("foldTitle") && text.isValid())
            out << text.toString();
    }
    return out;
}

class SettingsWordsTest : public SettingsPageTest { };

TEST_F(SettingsWordsTest, TheArabicPageShowsTheShopsOwnWordsForEachSectionFieldAndChoice)
{
    // The words as the page shows them to the shop keeper, read from the widgets (not from the
    // catalogue): a tile's title and the section it opens name one thing one way.
    settings->setLocale(QStringLiteral("ar"));
    // The states in which the fields whose words are read show: a drawer on the receipt printer,
    // tax on, the touch keyboard off.
    settings->setDrawerMode(QStringLiteral("printer"));
    settings->setTaxEnabled(true);
    settings->setTouchKeyboard(QStringLiteral("off"));
    open(LockLevel::admin);
    for (const QString& key : SettingsPage::sectionKeys())
        unfold(key);
    spinFor(20);
    const QStringList shown = shownTexts(page);
    const char* const words[] = {
        "وسائط الدفع",
        "وسائط التوصيل",
        "لمس",
        "ملصق باركود",
        "ميزان متصل",
        "شاشة العمود (سطران أو LED بثمانية أرقام)",
        "اسأل كل مرة (نافذة الطباعة)",
        "درج النقد",
        "على طابعة الإيصالات",
        "على منفذ COM",
        "رِجل النبضة",
        "فتح بعد البيع النقدي",
        "لا يُظهر البرنامج كيبورد الويندوز أبداً.",
        "ورق الإيصالات",
        "طباعة البيان مع الفاتورة",
        "اليسار (مم)",
        "اليمين (مم)",
        "الأعلى (مم)",
        "التغذية قبل القص (أسطر)",
        "طباعة القيمة بالعملة الرئيسية تحت الصافي",
        "في كل مستند جديد، يبدأ الخصم بـ:",
        "نسبة ضريبة البيع %",
        "اختر مجلداً",
        "ملف نموذج",
        "بيانات تجريبية",
        "حول",
    };
    for (const char* word : words) {
        const QString text = QString::fromUtf8(word);
        EXPECT_TRUE(
            std::any_of(shown.cbegin(), shown.cend(), [&](const QString& s) { return s.contains(text); }))
            << "not shown: " << word;
    }
}

} // namespace
} // namespace tavlo::test
