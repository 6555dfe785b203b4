/*
 * Builds two pickers, each a caption over a combo box, for a serial port and a baud rate. The
 * owner pushes the current value in through `present`, which updates the box with its signals
 * blocked. A user's pick goes out as `chosen` and a click on the refresh button as `refreshAsked`,
 * so saving and listing again are left to the owner. Captions arrive only with `present`, so it
 * has to run before a picker reads properly.
 */
#include "tavlo/ui/settings/serial_pickers.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/settings_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t serialRefreshGlyph = 0xE5D5; // refresh

} // namespace

SerialPortPicker::SerialPortPicker(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _caption = settingsCaption(objectName + QStringLiteral("Caption"));
    column->addWidget(_caption);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _box = new QComboBox;
    _box->setObjectName(objectName);
    // Port names read left to right in Arabic too.
    _box->setLayoutDirection(Qt::LeftToRight);
    _box->setMinimumHeight(40);
    _box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(_box, 1);
    _refresh = new QToolButton;
    _refresh->setObjectName(objectName + QStringLiteral("Refresh"));
    _refresh->setIcon(quv::QuvSymbols::icon(serialRefreshGlyph, ThemeText::primary()));
    _refresh->setMinimumSize(40, 40);
    _refresh->setAutoRaise(true);
    row->addWidget(_refresh);
    column->addLayout(row);
    _caption->setBuddy(_box);
    // `activated` fires for a user's pick, even of the entry already selected, so `chosen` can
    // repeat the current port.
    connect(_box, &QComboBox::activated, this,
        [this](int index) { emit chosen(index >= 0 ? _box->itemText(index) : QString()); });
    connect(_refresh, &QToolButton::clicked, this, &SerialPortPicker::refreshAsked);
}

QStringList SerialPortPicker::choices(const QStringList& ports, const QString& port)
{
    QStringList out = ports;
    // With COM1 and COM3 listed, a stored COM7 gives COM1, COM3, COM7, while a stored COM3 adds
    // nothing. The match is case-sensitive.
    if (!port.isEmpty() && !out.contains(port))
        out << port;
    return out;
}

void SerialPortPicker::present(const std::optional<QStringList>& ports, const QString& port,
    const QString& caption, const QString& noPorts)
{
    _caption->setText(caption);
    _box->setAccessibleName(caption);
    _refresh->setToolTip(caption);
    const QStringList names = choices(ports.value_or(QStringList()), port);
    // Refilling moves the current index several times; listeners on the box must not take that for
    // a choice.
    QSignalBlocker quiet(_box);
    _box->clear();
    _box->addItems(names);
    // No ports found is said once the listing has answered.
    _box->setPlaceholderText(names.isEmpty() && ports ? noPorts : QString());
    // Filling an empty box selects its first entry, so an empty port has to set -1, or a port
    // nobody chose would show. The placeholder also appears only at -1.
    _box->setCurrentIndex(port.isEmpty() ? -1 : int(names.indexOf(port)));
}

QVariant portsShown(const std::optional<QStringList>& ports)
{
    // An empty list still gives a valid value, which keeps "none found" distinct from "not listed
    // yet".
    return ports ? QVariant(*ports) : QVariant();
}

SerialBaudPicker::SerialBaudPicker(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _caption = settingsCaption(objectName + QStringLiteral("Caption"));
    column->addWidget(_caption);
    _box = new QComboBox;
    _box->setObjectName(objectName);
    _box->setLayoutDirection(Qt::LeftToRight);
    _box->setMinimumHeight(40);
    for (int rate : choices())
        _box->addItem(QString::number(rate), rate);
    column->addWidget(_box);
    _caption->setBuddy(_box);
    connect(_box, &QComboBox::activated, this,
        [this](int index) { emit chosen(index >= 0 ? _box->itemData(index).toInt() : 9600); });
}

QList<int> SerialBaudPicker::choices()
{
    return { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 };
}

void SerialBaudPicker::present(int baud, const QString& caption)
{
    _caption->setText(caption);
    _box->setAccessibleName(caption);
    QSignalBlocker quiet(_box);
    // A rate that is not in `choices`, such as 14400, is not found, and the resulting -1 leaves
    // the box without a selection.
    _box->setCurrentIndex(_box->findData(baud));
}

} // namespace tavlo
