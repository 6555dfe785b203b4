/*
 * Builds two blocks from one list of document types: a switch per type for line discounts, and
 * below them a row per type that chooses whether a discount starts as a percentage or a value.
 * Each control stores its own setting at once, under the type's number. The constructor fills
 * _types in two passes, and render and the lookups then walk that list.
 */
#include "tavlo/ui/settings/discounts_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/discount_mode_toggle.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

// The order here is the order on the page, in both blocks. The constructor and read both use this
// list, so a type added here gets its controls and is included in the value read.
QList<int> DiscountsSection::docTypes()
{
    return { 22, 23, 20, 21 };
}

DiscountsSection::DiscountsSection(QWidget* parent)
    : SettingsSection(QStringLiteral("lineDiscounts"), parent)
{
    setObjectName(QStringLiteral("section.lineDiscounts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (int type : docTypes()) {
        QCheckBox* line = settingsSwitch(QStringLiteral("lineDis.") + QString::number(type));
        column->addWidget(line);
        // Connected to clicked rather than toggled, because render calls setChecked, which would
        // emit toggled and store the setting again.
        connect(line, &QCheckBox::clicked, this,
            [this, type](bool on) { store([&](Settings& s) { s.setLineDiscount(type, on); }); });
        // The name and the toggle stay null until the second loop creates them, since all the
        // switches come first on the page.
        _types << Type { type, line, nullptr, nullptr };
    }
    column->addSpacing(8);
    _startsAs = settingsCaption(QStringLiteral("set.discountStartsAs"));
    _startsAs->setWordWrap(true);
    column->addWidget(_startsAs);
    // Taken by reference, because the loop writes the new widgets into the stored entries.
    for (Type& t : _types) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        t.name = settingsCaption(QStringLiteral("disPercentName.") + QString::number(t.docType));
        t.name->setWordWrap(true);
        // Room for two lines of text: with a line spacing of 16 the limit is 16 * 2 + 2 = 34
        // pixels.
        t.name->setMaximumHeight(t.name->fontMetrics().lineSpacing() * 2 + 2);
        // The handler keeps a copy of the number, not a reference to the list entry.
        const int type = t.docType;
        t.mode = new DiscountModeToggle(false, QString(),
            [this, type](bool pct) { store([&](Settings& s) { s.setDiscountPercent(type, pct); }); });
        t.mode->setObjectName(QStringLiteral("disPercent.") + QString::number(type));
        rowLayout->addWidget(t.name, 1);
        rowLayout->addWidget(t.mode);
        column->addWidget(row);
    }
}

QCheckBox* DiscountsSection::lineSwitch(int docType) const
{
    for (const Type& t : _types) {
        if (t.docType == docType)
            return t.line;
    }
    // A type outside docTypes() has no switch and gives null, so callers with other types must
    // check.
    return nullptr;
}

DiscountModeToggle* DiscountsSection::modeToggle(int docType) const
{
    for (const Type& t : _types) {
        if (t.docType == docType)
            return t.mode;
    }
    return nullptr;
}

QVariant DiscountsSection::read(const Settings& settings) const
{
    // The locale comes first, then two values per type, so the four types give 1 + 4 * 2 = 9
    // entries.
    QVariantList shown { settings.locale() };
    for (int type : docTypes())
        shown << settings.lineDiscount(type) << settings.discountPercent(type);
    return shown;
}

void DiscountsSection::render(const Settings& settings)
{
    const L& texts = l();
    for (const Type& t : std::as_const(_types)) {
        const QString name = docTypeName(texts, t.docType);
        t.line->setText(texts.lineDiscountFor(name));
        t.line->setChecked(settings.lineDiscount(t.docType));
        t.name->setText(name);
        t.mode->setLabel(texts.discountValue());
        t.mode->setPct(settings.discountPercent(t.docType));
    }
    _startsAs->setText(texts.discountStartsAs());
}

} // namespace tavlo
