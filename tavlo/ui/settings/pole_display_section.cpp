/*
 * Edits the customer display's settings, drives its test actions and mirrors what the driver last
 * sent. User edits go straight to the settings, and the port, speed and command set also drop the
 * driver's connection. The first showing binds the driver to the settings, listens to it and lists
 * the ports; later changes arrive through reread, with read collecting the values and render
 * drawing them. Connect, Test and Clear pass through _run, which lets one action in at a time by
 * means of _busy. The ports listed last stay in _devices, which both the port box and the hints
 * depend on.
 */
#include "tavlo/ui/settings/pole_display_section.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/pole_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/serial_pickers.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t poleConnectGlyph = 57824; // link
constexpr char32_t poleTestGlyph = 57954; // text fields
constexpr char32_t poleClearGlyph = 57674; // backspace

// A caption over its field, side by side with its neighbour in the given share of the row.
QWidget* captioned(QLabel* caption, QWidget* field)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(field);
    caption->setBuddy(field);
    return block;
}

QComboBox* choiceBox(const QString& key)
{
    auto* box = new QComboBox;
    box->setObjectName(key);
    box->setMinimumHeight(40);
    return box;
}

// Reserves a place in the column for a hint that may be made much later. With no spacing or
// margins of its own the empty holder adds no content, and a hint added to it still lands between
// the right neighbours.
QVBoxLayout* holderIn(QVBoxLayout* column)
{
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    column->addLayout(holder);
    return holder;
}

} // namespace

PoleDisplaySettings::PoleDisplaySettings(QWidget* parent)
    : SettingsSection(QStringLiteral("poleDisplay"), parent)
{
    setObjectName(QStringLiteral("section.poleDisplay"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    _hintColumn = holderIn(_column);

    _enabled = settingsSwitch(QStringLiteral("poleEnabled"));
    _column->addWidget(_enabled);
    // clicked comes from the user and not from setChecked, so render can set the switch without
    // storing anything.
    connect(_enabled, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setPoleEnabled(on); }); });

    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(12);
    auto* portBlock = new QWidget;
    _portColumn = new QVBoxLayout(portBlock);
    _portColumn->setContentsMargins(0, 0, 0, 0);
    _portColumn->setSpacing(4);
    _port = new SerialPortPicker(QStringLiteral("polePort"));
    _portColumn->addWidget(_port);
    _baudCaption = settingsCaption(QStringLiteral("poleBaudCaption"));
    _baud = choiceBox(QStringLiteral("poleBaud"));
    _baud->setLayoutDirection(Qt::LeftToRight);
    // Each entry carries its rate as item data: the handler reads the number from there and render
    // finds the entry by it, so neither depends on the position in the list.
    for (int rate : baudChoices())
        _baud->addItem(QString::number(rate), rate);
    first->addWidget(portBlock, 3, Qt::AlignTop);
    first->addWidget(captioned(_baudCaption, _baud), 2, Qt::AlignTop);
    _column->addLayout(first);
    // Sits inside the port column, below the picker, so the hint about missing devices takes the
    // port's share of the row and not the full width.
    _noDevicesColumn = holderIn(_portColumn);

    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(12);
    _protocolCaption = settingsCaption(QStringLiteral("poleProtocolCaption"));
    _protocol = choiceBox(QStringLiteral("poleProtocol"));
    // The entry's index is itself the stored command set number, so the order of this list must
    // not change. Index 3 is the one that render and _makeHints treat as the LED set.
    _protocol->addItems(PoleTexts::commandSets());
    // The sets' names are Latin with brackets: right to left would move the closing one.
    _protocol->setLayoutDirection(Qt::LeftToRight);
    _colsCaption = settingsCaption(QStringLiteral("poleColsCaption"));
    _cols = choiceBox(QStringLiteral("poleCols"));
    _cols->setLayoutDirection(Qt::LeftToRight);
    for (int cols : colsChoices())
        _cols->addItem(QString::number(cols), cols);
    second->addWidget(captioned(_protocolCaption, _protocol), 3, Qt::AlignTop);
    _colsBlock = captioned(_colsCaption, _cols);
    second->addWidget(_colsBlock, 2, Qt::AlignTop);
    _column->addLayout(second);

    _idleColumn = holderIn(_column);
    _idleCaption = settingsCaption(QStringLiteral("poleIdleTextCaption"));
    _idle = new QLineEdit;
    _idle->setObjectName(QStringLiteral("poleIdleText"));
    _idle->setMinimumHeight(40);
    _idle->setPlaceholderText(QStringLiteral("WELCOME"));
    _idle->setLayoutDirection(Qt::LeftToRight);
    _idleBlock = captioned(_idleCaption, _idle);
    _column->addWidget(_idleBlock);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    _connectButton = settingsButton(QStringLiteral("poleConnect"), QStringLiteral("tonal"), poleConnectGlyph);
    _testButton = settingsButton(QStringLiteral("poleTest"), QStringLiteral("outlined"), poleTestGlyph);
    _clearButton = settingsButton(QStringLiteral("poleClear"), QStringLiteral("text"), poleClearGlyph);
    buttons->addWidget(_connectButton);
    buttons->addWidget(_testButton);
    buttons->addWidget(_clearButton);
    buttons->addStretch(1);
    _column->addLayout(buttons);

    _panel = new QFrame;
    _panel->setObjectName(QStringLiteral("polePanel"));
    _panel->setStyleSheet(QStringLiteral("#polePanel { background: #0B2A1A; border-radius: 6px; }"));
    auto* panelColumn = new QVBoxLayout(_panel);
    panelColumn->setContentsMargins(12, 10, 12, 10);
    panelColumn->setSpacing(4);
    _caption = new QLabel;
    _caption->setObjectName(QStringLiteral("polePanelCaption"));
    quv::QuvTextStyle captionStyle = ThemeText::bodySmall();
    captionStyle.colour = QColor(255, 255, 255, 138);
    captionStyle.applyTo(_caption);
    _lines = new QLabel;
    _lines->setObjectName(QStringLiteral("polePanelLines"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(15);
    _lines->setFont(mono);
    _lines->setStyleSheet(QStringLiteral("color: #6CFF9A; background: transparent;"));
    _lines->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute stops Qt from mirroring the alignment in a right to left language; the lines
    // stay on the left, as they do in the error label below.
    _lines->setAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
    _lines->setTextFormat(Qt::PlainText);
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("polePanelError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: #FFAB40; background: transparent;"));
    _error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
    _error->setTextFormat(Qt::PlainText);
    panelColumn->addWidget(_caption);
    panelColumn->addWidget(_lines);
    panelColumn->addWidget(_error);
    _column->addWidget(_panel);
    _panel->hide();

    // The new port is stored before the disconnect, so a connection made afterwards can find it in
    // the settings. The lambda holds the port by reference and relies on store running it before
    // returning.
    connect(_port, &SerialPortPicker::chosen, this, [this](const QString& port) {
        store([&](Settings& s) { s.setPolePort(port); });
        _pole().disconnect();
    });
    connect(_port, &SerialPortPicker::refreshAsked, this, &PoleDisplaySettings::_refresh);
    // activated reports a choice by the user, not setCurrentIndex. The rate comes from the item
    // data: index 3 gives 19200, and an index below zero falls back to 9600.
    connect(_baud, &QComboBox::activated, this, [this](int index) {
        const int baud = index >= 0 ? _baud->itemData(index).toInt() : 9600;
        store([baud](Settings& s) { s.setPoleBaud(baud); });
        _pole().disconnect();
    });
    // Here the index is the value itself, with -1 raised to 0, the first command set.
    connect(_protocol, &QComboBox::activated, this, [this](int index) {
        const int protocol = std::max(index, 0);
        store([protocol](Settings& s) { s.setPoleProtocol(protocol); });
        _pole().disconnect();
    });
    // The line width is stored without a disconnect, unlike the port, speed and command set above.
    connect(_cols, &QComboBox::activated, this, [this](int index) {
        const int cols = index >= 0 ? _cols->itemData(index).toInt() : 20;
        store([cols](Settings& s) { s.setPoleCols(cols); });
    });
    // textEdited is silent on setText, so filling the field in showEvent or render does not store
    // the text again.
    connect(_idle, &QLineEdit::textEdited, this,
        [this](const QString& text) { store([&](Settings& s) { s.setPoleIdleText(text); }); });
    connect(_connectButton, &QPushButton::clicked, this, &PoleDisplaySettings::_connect);
    connect(_testButton, &QPushButton::clicked, this, &PoleDisplaySettings::_test);
    connect(_clearButton, &QPushButton::clicked, this, &PoleDisplaySettings::_clear);
}

PoleDisplay& PoleDisplaySettings::_pole() const
{
    return PoleDisplay::instance();
}

// Drops repeated ids while keeping the order of the listing. Devices COM3, COM3, COM4 with COM7
// stored give the ids COM3, COM4, and the picker's choices then add COM7, so a port that is
// unplugged now remains selectable.
QStringList PoleDisplaySettings::portChoices(const QList<PoleDevice>& devices, const QString& stored)
{
    QStringList ids;
    for (const PoleDevice& device : devices) {
        if (!ids.contains(device.id))
            ids << device.id;
    }
    return SerialPortPicker::choices(ids, stored);
}

// Does its work on the first showing and just passes later ones to the base class. _ready is set
// before the rest, so a showing or a prepare that arrives in between does not start it twice. The
// driver is bound before the ports are asked for, and from then on its changes lead to reread.
void PoleDisplaySettings::showEvent(QShowEvent* event)
{
    SettingsSection::showEvent(event);
    if (_ready)
        return;
    _ready = true;
    Settings& s = settings();
    _idle->setText(s.poleIdleText());
    _pole().bind(&s);
    _pole().listen(this, [this] { reread(); });
    _refresh();
}

void PoleDisplaySettings::prepare()
{
    if (_ready)
        return;
    // Before the first showing no ports have been listed, so without a stored port this also
    // builds the hint about missing devices.
    _makeHints(l(), settings());
    // Their style and fonts too, so that showing them is only laying them out.
    ensurePolished();
}

// The two conditions here must stay the same as those in render, which calls show on _noDevices
// and _ledHint without a null check. A hint whose condition does not hold is left as it is,
// possibly in an older language; render keeps it hidden, and it is made anew here before it is
// next shown.
void PoleDisplaySettings::_makeHints(const L& l, const Settings& settings)
{
    _placeHint(
        _hint, _hintColumn, l, UiTexts::poleDisplayHint.of(l), QStringLiteral("poleDisplayHint"), true);
    if (portChoices(_devices, settings.polePort()).isEmpty())
        _placeHint(_noDevices, _noDevicesColumn, l, UiTexts::poleNoDevices.of(l),
            QStringLiteral("poleNoDevices"), true);
    if (settings.poleProtocol() == 3)
        _placeHint(_ledHint, _idleColumn, l, UiTexts::poleLedHint.of(l), QStringLiteral("poleLedHint"), true);
}

// finally runs after success and after failure alike, so the section is redrawn either way. The
// listing does not set _busy; the refresh button is disabled by a running action, not by the
// listing itself.
void PoleDisplaySettings::_refresh()
{
    // A failed listing shows its sentence; the ports listed before stay.
    flow()
        .then([this] { return _pole().devices(); })
        .then([this](const QList<PoleDevice>& devices) { _devices = devices; })
        .finally([this] { reread(); })
        .start();
}

// _busy goes up before the first reread, which disables the buttons, and comes down before the
// second, which enables them again. Swapping either pair would draw the opposite state. Clearing
// it in finally matters too: a failed action would otherwise leave the buttons disabled for good.
void PoleDisplaySettings::_run(const std::function<QFuture<void>()>& action)
{
    if (_busy)
        return;
    _busy = true;
    reread();
    // A failure shows its sentence.
    flow()
        .then(action)
        .finally([this] {
            _busy = false;
            reread();
        })
        .start();
}

// A connect can end in two unhappy ways: a result of false shows the driver's last error in the
// snack bar, while a failed future skips that step and is left to the flow. The inner flow is what
// _run waits for, so _busy also covers the message.
void PoleDisplaySettings::_connect()
{
    _run([this] {
        return busyFlow()
            .then([this] { return _pole().connect(); })
            .then([this](bool ok) {
                ContextX::snack(this, ok ? PoleTexts::connected.of(l()) : _pole().lastError());
            })
            .start();
    });
}

// No message of its own: the reread at the end of _run picks up the driver's lines and last error
// and shows them in the panel. _clear works the same way.
void PoleDisplaySettings::_test()
{
    _run([this] { return _pole().test(); });
}

void PoleDisplaySettings::_clear()
{
    _run([this] { return _pole().clearNow(); });
}

// The hint is passed as a reference to the member's pointer, so the member follows the
// replacement. The text doubles as the language check: the same text keeps the widget, a different
// one replaces it.
void PoleDisplaySettings::_placeHint(
    HintText*& hint, QVBoxLayout* holder, const L& l, const QString& text, const QString& key, bool small)
{
    if (hint && hint->text() == text)
        return;
    if (hint) {
        // The old hint leaves the layout at once, so old and new never share the holder, but it is
        // destroyed by the event loop later, in case one of its own events is still being handled.
        hint->hide();
        hint->setParent(nullptr);
        hint->deleteLater();
    }
    std::optional<quv::QuvTextStyle> style;
    if (small) {
        style = ThemeText::bodySmall();
        style->colour = ThemeText::outline();
    }
    hint = new HintText(&l, text, key, nullptr, style);
    hint->setObjectName(key);
    holder->addWidget(hint);
}

QVariant PoleDisplaySettings::read(const Settings& settings) const
{
    // The label is joined to the id because render puts it in the tooltip: a device that keeps its
    // id but changes its label then gives a different value.
    QStringList ids;
    for (const PoleDevice& device : _devices)
        ids << device.id + QLatin1Char('\n') + device.label;
    const PoleDisplay& pole = _pole();
    return QVariantList { settings.locale(), settings.poleEnabled(), settings.polePort(), settings.poleBaud(),
        settings.poleProtocol(), settings.poleCols(), settings.poleIdleText(), ids, _busy, pole.line1(),
        pole.line2(), pole.lastError() };
}

void PoleDisplaySettings::render(const Settings& settings)
{
    const L& texts = l();
    // Must come before the show calls below, as it creates the hints they use.
    _makeHints(texts, settings);
    _enabled->setText(PoleTexts::sendSale.of(texts));
    _enabled->setChecked(settings.poleEnabled());

    const QString port = settings.polePort();
    const QStringList entries = portChoices(_devices, port);
    _port->present(entries, port, PoleTexts::port.of(texts), QString());
    _port->refreshButton()->setToolTip(PoleTexts::refresh.of(texts));
    _port->refreshButton()->setEnabled(!_busy);
    // Each entry shows its device's label, left to right and cut at the end when too long.
    for (int i = 0; i < _port->box()->count(); ++i) {
        // The entry's text is the id, and the label goes into the tooltip. The first device with
        // that id wins; a stored port without a device gets no label here.
        const QString id = _port->box()->itemText(i);
        for (const PoleDevice& device : _devices) {
            if (device.id == id) {
                _port->box()->setItemData(i, device.label, Qt::ToolTipRole);
                break;
            }
        }
    }
    _port->box()->setMinimumContentsLength(8);
    _port->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // An empty list means that _makeHints has just made the hint. In the other case it may never
    // have been needed, hence the null check.
    if (entries.isEmpty()) {
        _noDevices->show();
    } else if (_noDevices) {
        _noDevices->hide();
    }

    _baudCaption->setText(PoleTexts::baud.of(texts));
    _baud->setAccessibleName(_baudCaption->text());
    {
        // Keeps the box quiet while it follows the settings. A stored rate that is not offered
        // gives -1 from findData: the box shows no choice and the setting is left alone.
        QSignalBlocker quiet(_baud);
        _baud->setCurrentIndex(_baud->findData(settings.poleBaud()));
    }
    const int protocol = settings.poleProtocol();
    const bool led = protocol == 3;
    _protocolCaption->setText(PoleTexts::commandSet.of(texts));
    _protocol->setAccessibleName(_protocolCaption->text());
    {
        QSignalBlocker quiet(_protocol);
        // A stored number outside 0 to 3 shows the first set without changing the setting. For 7
        // the index is 0 and led is false, so the width and idle fields stay visible.
        _protocol->setCurrentIndex(protocol >= 0 && protocol <= 3 ? protocol : 0);
    }
    _colsBlock->setVisible(!led);
    _colsCaption->setText(PoleTexts::cols.of(texts));
    _cols->setAccessibleName(_colsCaption->text());
    {
        QSignalBlocker quiet(_cols);
        _cols->setCurrentIndex(_cols->findData(settings.poleCols()));
    }
    if (led) {
        _ledHint->show();
    } else if (_ledHint) {
        _ledHint->hide();
    }
    _idleBlock->setVisible(!led);
    _idleCaption->setText(PoleTexts::idleText.of(texts));
    _idle->setAccessibleName(_idleCaption->text());
    // setText moves the caret to the end. While the user types, the stored text already equals the
    // field's, so the field is left alone and the caret stays in place.
    if (_idle->text() != settings.poleIdleText())
        _idle->setText(settings.poleIdleText());

    // The driver actions need a stored port, even if it is not among the listed devices.
    const bool canAct = !_busy && !port.isEmpty();
    _connectButton->setText(PoleTexts::connect.of(texts));
    _testButton->setText(PoleTexts::testText.of(texts));
    _clearButton->setText(PoleTexts::clear.of(texts));
    QPixmap clearIcon
        = quv::QuvSymbols::pixmap(poleClearGlyph, ThemeText::primary(), 18, devicePixelRatioF());
    // A ready pixmap is not mirrored by the layout direction, so the backspace arrow is flipped by
    // hand for right to left.
    if (isRightToLeft())
        clearIcon = QPixmap::fromImage(clearIcon.toImage().mirrored(true, false));
    _clearButton->setIcon(QIcon(clearIcon));
    for (QPushButton* button : { _connectButton, _testButton, _clearButton })
        button->setEnabled(canAct);

    const PoleDisplay& pole = _pole();
    const bool showPanel = !pole.line1().isEmpty() || !pole.line2().isEmpty() || !pole.lastError().isEmpty();
    _panel->setVisible(showPanel);
    if (showPanel) {
        const int cols = pole.cols();
        _caption->setText(PoleTexts::lastSent.of(texts) + QLatin1Char(':'));
        // Pads each line to the width that the driver reports, not to the one in the settings:
        // TOTAL at 20 columns gets 15 spaces. Longer text is not cut. With the fixed font this
        // keeps the two lines in columns.
        _lines->setText(
            pole.line1().leftJustified(cols) + QLatin1Char('\n') + pole.line2().leftJustified(cols));
        _error->setText(pole.lastError());
        _error->setVisible(!pole.lastError().isEmpty());
    }
}

} // namespace tavlo
