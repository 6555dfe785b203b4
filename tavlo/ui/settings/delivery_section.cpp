#include "tavlo/ui/settings/delivery_section.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t chipAddGlyph = 0xE145;
constexpr char32_t chipDeleteGlyph = 0xE5C9;

} // namespace

DeliverySection::DeliverySection(SettingsPage* page, QWidget* parent)
    : SettingsSection(QStringLiteral("delivery"), parent)
    , _page(page)
{
    setObjectName(QStringLiteral("section.delivery"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _chips = new QWidget;
    _chips->setObjectName(QStringLiteral("set.deliveryChips"));
    new quv::FlowLayout(_chips, 6);
    column->addWidget(_chips);
    _add = new QPushButton;
    _add->setObjectName(QStringLiteral("delivery.add"));
    _add->setProperty("quvKind", QStringLiteral("chip"));
    _add->setAutoDefault(false);
    _add->setMinimumHeight(40);
    _add->setIcon(quv::QuvSymbols::icon(chipAddGlyph, ThemeText::primary()));
    _chips->layout()->addWidget(_add);
    connect(_add, &QPushButton::clicked, this, [this] {
        if (_page)
            _page->addDelivery();
    });
}

QVariant DeliverySection::read(const Settings& settings) const
{
    QVariantList methods;
    if (_page && _page->deliveries()) {
        for (const db::PayMethod& m : *_page->deliveries())
            methods << m.natId << m.aNa << m.isActive;
    }
    return QVariantList { settings.locale(), methods };
}

void DeliverySection::render(const Settings&)
{
    const L& texts = l();
    _add->setText(SettingsTexts::add.of(texts));
    for (const QPointer<QWidget>& chip : std::as_const(_shown)) {
        if (!chip)
            continue;
        // Later: the tap that brought this render may be running in it.
        _chips->layout()->removeWidget(chip);
        chip->hide();
        chip->setObjectName(QString());
        chip->deleteLater();
    }
    _shown.clear();
    _chips->layout()->removeWidget(_add);
    if (_page && _page->deliveries()) {
        for (const db::PayMethod& m : *_page->deliveries()) {
            const qint64 natId = m.natId;
            const bool active = m.isActive == 1;
            auto* chip = new QWidget;
            chip->setObjectName(QStringLiteral("delivery.") + QString::number(natId));
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto* pick = new QPushButton(m.aNa);
            pick->setObjectName(QStringLiteral("delivery.pick"));
            pick->setProperty("quvKind", QStringLiteral("chip"));
            pick->setCheckable(true);
            pick->setChecked(active);
            pick->setAutoDefault(false);
            pick->setMinimumHeight(40);
            row->addWidget(pick);
            auto* drop = new QToolButton;
            drop->setObjectName(QStringLiteral("delivery.delete"));
            drop->setAutoRaise(true);
            drop->setIcon(quv::QuvSymbols::icon(chipDeleteGlyph, quv::C::sub()));
            drop->setIconSize(QSize(20, 20));
            drop->setMinimumSize(40, 40);
            drop->setToolTip(SettingsTexts::removeMethod.of(texts) + QStringLiteral(" ") + m.aNa);
            drop->setAccessibleName(drop->toolTip());
            row->addWidget(drop);
            QPointer<SettingsPage> page = _page;
            connect(pick, &QPushButton::clicked, this, [page, natId](bool on) {
                if (page)
                    page->setDeliveryActive(natId, on);
            });
            connect(drop, &QToolButton::clicked, this, [page, natId] {
                if (page)
                    page->deleteDelivery(natId);
            });
            _chips->layout()->addWidget(chip);
            chip->show();
            _shown.append(chip);
        }
    }
    _chips->layout()->addWidget(_add);
    _chips->updateGeometry();
}

} // namespace tavlo
