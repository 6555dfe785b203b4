#include "page_fixture.h"

#include "tavlo/services/settings.h"
#include "tavlo/ui/settings_section.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace tavlo::test {

namespace {

// A section of two settings: the shop name in a text field, the tax switch in a check box.
class ShopProbeSection : public SettingsSection {
public:
    explicit ShopProbeSection(QWidget* parent)
        : SettingsSection(QStringLiteral("shop"), parent)
    {
        auto* column = new QVBoxLayout(this);
        name = new QLineEdit;
        tax = new QCheckBox;
        column->addWidget(name);
        column->addWidget(tax);
        connect(name, &QLineEdit::textEdited, this,
            [this](const QString& text) { store([&](Settings& s) { s.setShopName(text); }); });
        connect(tax, &QCheckBox::toggled, this,
            [this](bool on) { store([&](Settings& s) { s.setTaxEnabled(on); }); });
    }

    QLineEdit* name = nullptr;
    QCheckBox* tax = nullptr;

protected:
    QVariant read(const Settings& s) const override { return QVariantList { s.shopName(), s.taxEnabled() }; }
    void render(const Settings& s) override
    {
        // The field the user types in keeps its caret.
        if (name->text() != s.shopName())
            name->setText(s.shopName());
        const QSignalBlocker quiet(tax);
        tax->setChecked(s.taxEnabled());
    }
};

class SettingsSectionTest : public PageTest { };

TEST_F(SettingsSectionTest, ShowsItsSettingsAtTheFirstShowAndStoresEachChangeAtOnce)
{
    settings->setShopName(QStringLiteral("الأمل"));
    auto* section = add<ShopProbeSection>();
    EXPECT_EQ(section->renders(), 0) << "nothing is read before the section shows";
    section->show();
    EXPECT_EQ(section->renders(), 1);
    EXPECT_EQ(section->name->text(), QStringLiteral("الأمل"));
    EXPECT_FALSE(section->tax->isChecked());

    // Every keystroke is stored as it comes; the field keeps what was typed and where.
    section->name->setFocus();
    section->name->setCursorPosition(0);
    QTest::keyClicks(section->name, QStringLiteral("ab"));
    EXPECT_EQ(settings->shopName(), QStringLiteral("abالأمل"));
    EXPECT_EQ(section->name->text(), QStringLiteral("abالأمل"));
    EXPECT_EQ(section->name->cursorPosition(), 2);
    section->tax->setChecked(true);
    EXPECT_TRUE(settings->taxEnabled());
}

TEST_F(SettingsSectionTest, RefreshesOnASettingItReadsButNotOnOthers)
{
    auto* section = add<ShopProbeSection>();
    section->show();
    const int first = section->renders();

    const struct {
        const char* what;
        std::function<void(Settings&)> change;
        bool refreshes;
    } cases[] = {
        { "a setting it does not read", [](Settings& s) { s.setPhone(QStringLiteral("0999")); }, false },
        { "a page's own key", [](Settings& s) { s.set(QStringLiteral("probe.kept"), 3); }, false },
        { "a setting it reads, changed elsewhere", [](Settings& s) { s.setTaxEnabled(true); }, true },
        { "the same value stored again", [](Settings& s) { s.setTaxEnabled(true); }, false },
        { "the other setting it reads", [](Settings& s) { s.setShopName(QStringLiteral("النور")); }, true },
    };
    int expected = first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*settings);
        expected += c.refreshes ? 1 : 0;
        EXPECT_EQ(section->renders(), expected);
    }
    EXPECT_TRUE(section->tax->isChecked());
    EXPECT_EQ(section->name->text(), QStringLiteral("النور"));

    // Gone, it hears nothing more.
    delete section;
    settings->setTaxEnabled(false);
}

} // namespace

} // namespace tavlo::test
