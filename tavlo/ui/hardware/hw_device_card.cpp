#include "tavlo/ui/hardware/hw_device_card.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/more.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/devices/hw_text.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/hw_check_page_texts.h"
#include "tavlo/ui/controls/clamped_label.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/hardware/hw_state_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

const QColor hwConfirmedGreen(0xFF1B7F3B);

bool hwCardHasArabic(const QString& text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

} // namespace

HwDeviceCard::HwDeviceCard(HwDevice device, QWidget* parent)
    : QFrame(parent)
    , _device(device)
{
    const QString name = hwDeviceName(device);
    setObjectName(QStringLiteral("hw-") + name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    _icon = new quv::QuvGlyph(icon(device), ThemeText::primary(), 22);
    head->addWidget(_icon, 0, Qt::AlignVCenter);
    _name = new QLabel;
    _name->setObjectName(QStringLiteral("hwName-") + name);
    ThemeText::titleMedium().applyTo(_name);
    QFont bold = _name->font();
    bold.setWeight(QFont::Bold);
    _name->setFont(bold);
    head->addWidget(_name, 1, Qt::AlignVCenter);
    _chip = new HwStateChip;
    _chip->setObjectName(QStringLiteral("hwState-") + name);
    head->addWidget(_chip, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // The setting stands at the start of the card as tight as its text, whichever way it reads.
    _settingRow = new QWidget;
    auto* settingRow = new QHBoxLayout(_settingRow);
    settingRow->setContentsMargins(0, 0, 0, 0);
    _setting = new ClampedLabel(QString(), 2);
    _setting->setObjectName(QStringLiteral("hwSetting-") + name);
    quv::QuvTextStyle muted = ThemeText::bodySmall();
    muted.colour = ThemeText::outline();
    muted.applyTo(_setting);
    settingRow->addWidget(_setting);
    settingRow->addStretch(1);
    column->addWidget(_settingRow);

    _issuesBox = new QWidget;
    _issues = new QVBoxLayout(_issuesBox);
    _issues->setContentsMargins(0, 0, 0, 0);
    _issues->setSpacing(4);
    column->addWidget(_issuesBox);

    _confirmed = new QWidget;
    _confirmed->setObjectName(QStringLiteral("hwConfirmed-") + name);
    auto* confirmedRow = new QHBoxLayout(_confirmed);
    confirmedRow->setContentsMargins(0, 0, 0, 0);
    confirmedRow->setSpacing(6);
    confirmedRow->addWidget(new quv::QuvGlyph(0xE86C, hwConfirmedGreen, 18), 0, Qt::AlignVCenter);
    _confirmedText = new QLabel;
    quv::QuvTextStyle green = ThemeText::bodySmall();
    green.colour = hwConfirmedGreen;
    green.applyTo(_confirmedText);
    confirmedRow->addWidget(_confirmedText, 1, Qt::AlignVCenter);
    column->addWidget(_confirmed);

    if (device == HwDevice::scanner) {
        _scanBox = new QLineEdit;
        _scanBox->setObjectName(QStringLiteral("hwScanBox"));
        // Codes read left to right whatever the page's language.
        _scanBox->setLayoutDirection(Qt::LeftToRight);
        _scanBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        _scanBox->setMinimumHeight(44);
        column->addWidget(_scanBox);
    }

    _actionRow = new QWidget;
    auto* flow = new quv::FlowLayout(_actionRow, 8);
    flow->setContentsMargins(0, 4, 0, 0);
    const struct {
        HwAction action;
        const char* kind;
        char32_t glyph;
    } buttons[] = {
        { HwAction::test, "tonal", 0xE1C4 }, // play circle
        { HwAction::findPole, "outlined", 0xE8B6 }, // search
        { HwAction::openQueue, "outlined", 0xE8AD }, // print
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("hw-") + name + QLatin1Char('-') + hwActionName(b.action));
        button->setProperty("quvKind", QString::fromLatin1(b.kind));
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
        button->setIcon(quv::QuvSymbols::icon(b.glyph, ThemeText::primary()));
        const HwAction action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action] { emit actionPressed(action); });
        flow->addWidget(button);
        _actions.insert(b.action, button);
    }
    column->addWidget(_actionRow);
}

char32_t HwDeviceCard::icon(HwDevice device)
{
    switch (device) {
    case HwDevice::receiptPrinter:
        return 0xE8B0; // receipt
    case HwDevice::a4Printer:
        return 0xE8AD; // print
    case HwDevice::phonePrinter:
        return 0xE325; // phone
    case HwDevice::custDisplay:
        return 0xE30C; // monitor
    case HwDevice::pole:
        return 0xE071; // display line
    case HwDevice::scale:
        return 0xEB5F; // scale
    case HwDevice::drawer:
        return 0xF17E; // till
    case HwDevice::scanner:
        return 0xF85C; // barcode reader
    case HwDevice::camera:
        return 0xE412; // camera
    case HwDevice::backupFolder:
        return 0xE2C7; // folder
    }
    return 0xE8B8;
}

void HwDeviceCard::render(const L& l, const HwResult& result, HwState shown, bool confirmed, bool busy)
{
    namespace T = HwCheckPageTexts;
    _name->setText(HwText::device(l, _device));
    _chip->setState(shown, HwText::state(l, shown));

    const QString setting = result.setting.trimmed();
    _setting->setLayoutDirection(hwCardHasArabic(setting) ? layoutDirection() : Qt::LeftToRight);
    _setting->setText(setting);
    _settingRow->setVisible(!setting.isEmpty());

    // The hints are made again only when what they say changes: a re-render keeps an unfolded one.
    QStringList key { l.isEnglish() ? QStringLiteral("en") : QStringLiteral("ar") };
    for (const HwIssue& issue : result.issues)
        key.append(issue.sig());
    if (key != _issueKey) {
        _issueKey = key;
        while (QLayoutItem* item = _issues->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        int n = 0;
        for (const HwIssue& issue : result.issues) {
            const QString brief = HwText::issue(l, _device, issue);
            const QString full = HwText::issue(l, _device, issue, true);
            quv::QuvTextStyle style = ThemeText::bodySmall();
            auto* hint = new quv::MoreText(brief, full, UiTexts::detailsToggle.of(l), style);
            hint->setObjectName(
                QStringLiteral("hwIssue-") + hwDeviceName(_device) + QLatin1Char('-') + QString::number(n++));
            hint->setProperty("hwText", brief);
            _issues->addWidget(hint);
        }
    }
    _issuesBox->setVisible(!result.issues.isEmpty());

    _confirmedText->setText(T::confirmed.of(l));
    _confirmed->setVisible(confirmed && shown == HwState::ok);

    if (_scanBox)
        _scanBox->setPlaceholderText(T::scanHint.of(l));

    const bool offered = !result.actions.empty() && result.state != HwState::checking;
    const QMap<HwAction, QString> texts { { HwAction::test, T::test.of(l) },
        { HwAction::findPole, T::findPole.of(l) }, { HwAction::openQueue, T::openQueue.of(l) } };
    bool any = false;
    for (auto it = _actions.cbegin(); it != _actions.cend(); ++it) {
        const bool show = offered && result.actions.count(it.key()) > 0;
        it.value()->setText(texts.value(it.key()));
        it.value()->setVisible(show);
        // The queue window may open while a test runs.
        it.value()->setEnabled(it.key() == HwAction::openQueue || !busy);
        any = any || show;
    }
    _actionRow->setVisible(any);
}

QStringList HwDeviceCard::issueTexts() const
{
    QStringList out;
    for (int i = 0; i < _issues->count(); ++i) {
        if (QWidget* w = _issues->itemAt(i)->widget())
            out.append(w->property("hwText").toString());
    }
    return out;
}

void HwDeviceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, scheme.surfaceContainerLow);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.drawPath(path);
}

} // namespace tavlo
