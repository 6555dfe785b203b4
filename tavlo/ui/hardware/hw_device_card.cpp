#include "tavlo/ui/hardware/hw_device_card.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/devices/hw_text.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/hw_check_page_texts.h"
#include "tavlo/ui/controls/clamped_label.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/hardware/hw_issue_line.h"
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
    // Made with the card, where the page's opening has time for them: most results bring at most
    // two issues.
    for (int i = 0; i < 2; ++i)
        _addLine();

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

    // At most two buttons a card: one line, which spares the list a height-for-width pass.
    _actionRow = new QWidget;
    auto* flow = new QHBoxLayout(_actionRow);
    flow->setSpacing(8);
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
    flow->addStretch(1);
    column->addWidget(_actionRow);
    // What shows only once a result is in is dressed by the style now, while the page opens, not
    // when the results arrive.
    for (QWidget* w : findChildren<QWidget*>())
        w->ensurePolished();
}

void HwDeviceCard::_addLine()
{
    auto* line = new HwIssueLine;
    line->setObjectName(QStringLiteral("hwIssue-") + hwDeviceName(_device) + QLatin1Char('-')
        + QString::number(_lines.size()));
    line->hide();
    _issues->addWidget(line);
    _lines.push_back(line);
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

    // The lines are kept and handed new texts: a result coming in makes no widgets.
    int n = 0;
    for (const HwIssue& issue : result.issues) {
        if (n == int(_lines.size()))
            _addLine();
        _lines[size_t(n)]->setIssue(HwText::issue(l, _device, issue), HwText::issue(l, _device, issue, true),
            UiTexts::detailsToggle.of(l));
        _lines[size_t(n)]->show();
        ++n;
    }
    for (size_t i = size_t(n); i < _lines.size(); ++i)
        _lines[i]->hide();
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
    for (const HwIssueLine* line : _lines) {
        if (!line->isHidden())
            out.append(line->text());
    }
    return out;
}

void HwDeviceCard::paintEvent(QPaintEvent*)
{
    // The frame as two fills, the border's and the card's one pixel inside it: an antialiased
    // stroke round a card this size costs many times as much, on every repaint of the list.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    painter.setBrush(scheme.outlineVariant);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setBrush(scheme.surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
}

} // namespace tavlo
