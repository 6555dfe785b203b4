#include "tavlo/ui/settings/cash_drawer_section.h"

#include "tavlo/devices/cash_drawer.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/serial_pickers.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t cashDrawerOpenGlyph = 0xF17E; // point_of_sale

} // namespace

CashDrawerSection::CashDrawerSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("cashDrawer"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.cashDrawer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _hint = settingsHint(QStringLiteral("set.cashDrawerHint"));
    column->addWidget(_hint);
    _modeCaption = settingsCaption(QStringLiteral("drawerModeCaption"));
    column->addWidget(_modeCaption);
    _mode = new QComboBox;
    _mode->setObjectName(QStringLiteral("drawerMode"));
    _mode->setMinimumHeight(40);
    for (const char* mode : { "none", "printer", "serial" })
        _mode->addItem(QString(), QString::fromLatin1(mode));
    _modeCaption->setBuddy(_mode);
    column->addWidget(_mode);
    connect(_mode, &QComboBox::activated, this, [this](int index) {
        const QString mode = index >= 0 ? _mode->itemData(index).toString() : QStringLiteral("none");
        store([&](Settings& s) { s.setDrawerMode(mode); });
    });

    _block = new QWidget;
    _block->setObjectName(QStringLiteral("set.drawerBlock"));
    auto* blockColumn = new QVBoxLayout(_block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _port = new SerialPortPicker(QStringLiteral("drawerPort"));
    _baud = new SerialBaudPicker(QStringLiteral("drawerBaud"));
    auto* pinBlock = new QWidget;
    auto* pinColumn = new QVBoxLayout(pinBlock);
    pinColumn->setContentsMargins(0, 0, 0, 0);
    pinColumn->setSpacing(4);
    _pinCaption = settingsCaption(QStringLiteral("drawerPinCaption"));
    _pin = new QComboBox;
    _pin->setObjectName(QStringLiteral("drawerPin"));
    _pin->setMinimumHeight(40);
    _pin->addItem(QStringLiteral("2"), 0);
    _pin->addItem(QStringLiteral("5"), 1);
    _pinCaption->setBuddy(_pin);
    pinColumn->addWidget(_pinCaption);
    pinColumn->addWidget(_pin);
    row->addWidget(_port, 1, Qt::AlignBottom);
    row->addWidget(_baud, 1, Qt::AlignBottom);
    row->addWidget(pinBlock, 1, Qt::AlignBottom);
    blockColumn->addLayout(row);
    _onCashSale = settingsSwitch(QStringLiteral("drawerOnCashSale"));
    blockColumn->addWidget(_onCashSale);
    _open = settingsButton(QStringLiteral("openDrawer"), QStringLiteral("tonal"), cashDrawerOpenGlyph);
    blockColumn->addWidget(_open, 0, Qt::AlignLeading);
    column->addWidget(_block);
    _block->hide();

    connect(_port, &SerialPortPicker::chosen, this,
        [this](const QString& port) { store([&](Settings& s) { s.setDrawerPort(port); }); });
    connect(_port, &SerialPortPicker::refreshAsked, this, [this] {
        if (frame())
            frame()->refreshPorts();
    });
    connect(_baud, &SerialBaudPicker::chosen, this,
        [this](int baud) { store([baud](Settings& s) { s.setDrawerBaud(baud); }); });
    connect(_pin, &QComboBox::activated, this, [this](int index) {
        const int pin = index >= 0 ? _pin->itemData(index).toInt() : 0;
        store([pin](Settings& s) { s.setDrawerPin(pin); });
    });
    connect(_onCashSale, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setDrawerOnCashSale(on); }); });
    connect(_open, &QPushButton::clicked, this, [this] {
        if (!frameBusy())
            openDrawer();
    });
}

QVariant CashDrawerSection::read(const Settings& settings) const
{
    QVariantList shown { settings.locale(), settings.drawerMode(), settings.drawerPort(),
        settings.drawerBaud(), settings.drawerPin(), settings.drawerOnCashSale(), frameBusy() };
    // The ports only once they are needed: the serial mode reads them.
    if (frame() && settings.drawerMode() == QLatin1String("serial"))
        shown << portsShown(frame()->ports());
    return shown;
}

void CashDrawerSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.cashDrawerHint());
    _modeCaption->setText(texts.cashDrawer());
    _mode->setAccessibleName(texts.cashDrawer());
    _mode->setItemText(0, texts.drawerNone());
    _mode->setItemText(1, texts.drawerPrinter());
    _mode->setItemText(2, texts.drawerSerial());
    const QString mode = settings.drawerMode();
    {
        QSignalBlocker quiet(_mode);
        const int at = _mode->findData(mode);
        _mode->setCurrentIndex(at >= 0 ? at : 0);
    }
    _block->setVisible(mode != QLatin1String("none"));
    const bool serial = mode == QLatin1String("serial");
    _port->setVisible(serial);
    _baud->setVisible(serial);
    if (serial && frame()) {
        _port->present(frame()->ports(), settings.drawerPort(), SettingsTexts::port.of(texts),
            SettingsTexts::noPorts.of(texts));
        _baud->present(settings.drawerBaud(), SettingsTexts::baud.of(texts));
    }
    _pinCaption->setText(texts.drawerPin());
    _pin->setAccessibleName(texts.drawerPin());
    {
        QSignalBlocker quiet(_pin);
        _pin->setCurrentIndex(settings.drawerPin() == 1 ? 1 : 0);
    }
    _onCashSale->setText(texts.drawerOnCashSale());
    _onCashSale->setChecked(settings.drawerOnCashSale());
    _open->setText(texts.openDrawer());
    _open->setEnabled(!(frameBusy()));
}

void CashDrawerSection::openDrawer()
{
    runBusy([this] {
        // The message only once the port or the spooler has the pulse; a failure goes to the
        // runner, which shows the drawer's own error instead.
        return busyFlow()
            .then([this] { return CashDrawer::kick(settings()); })
            .then([this] { ContextX::snack(this, EditorTexts::drawerSent.of(l())); })
            .start();
    });
}

} // namespace tavlo
