/*
 * Lets the user choose how weights come in (by hand, from a label or from a device) and sets up
 * and tests the serial scale. The constructor builds the controls once and leaves the translated
 * texts to render; read lists the values that render draws from. A user's choice goes into the
 * settings through store, and a changed port, protocol or preset also marks the section, so that
 * its destructor can restart live weighing. The test read and the recording run as flows inside
 * runBusy and find the devices through the access scope.
 */
#include "tavlo/ui/settings/scale_section.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/format.h"
#include "tavlo/core/run_on.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/scale_capture.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/settings/serial_pickers.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr char32_t patternsGlyph = 0xE3B1; // qr_code_scanner
constexpr char32_t readGlyph = 0xE8B6; // search
constexpr char32_t recordGlyph = 0xE061; // fiber_manual_record

// These texts are the stored mode values as well as the keys compared in this code, so changing
// one would make settings already stored with it read as manual.
const QString manualMode = QStringLiteral("manual");
const QString labelMode = QStringLiteral("label");
const QString deviceMode = QStringLiteral("device");
const QString customPreset = QStringLiteral("custom");

// The protocols in the picker's order; the third one's name is the interface language's.
const char* const protocolNames[]
    = { "NCI (Brecknell, Avery, CAS)", "Mettler Toledo 8213", "CAS (ENQ)", nullptr, "ACLAS OS2 / OS2X" };
// The choices in milliseconds. A stored value outside the list, such as 2500, leaves the picker
// without a selection until the user picks one.
constexpr int timeouts[] = { 500, 1000, 1500, 2000, 3000, 5000 };

// A caption over its picker, for the rows of equal parts.
QWidget* captioned(QLabel*& caption, QComboBox*& box, const QString& name)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    caption = settingsCaption(name + QStringLiteral("Caption"));
    box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumHeight(40);
    box->setMinimumContentsLength(4);
    // The width follows the minimum of four characters instead of the longest item, so that four
    // of these pickers can share one row in equal parts.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // render reaches the box through this buddy link to give it an accessible name, so a caption
    // listed there must have been made here.
    caption->setBuddy(box);
    column->addWidget(caption);
    column->addWidget(box);
    return block;
}

void showData(QComboBox* box, const QVariant& value)
{
    // Keeps a value set by code from being announced as a change. A value that no item carries
    // gives index -1, which clears the selection.
    QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

} // namespace

const std::vector<ScaleSection::Preset>& ScaleSection::presets()
{
    // The order of the rows is the order of the model picker's items, and render looks presets up
    // by item index. A preset's protocol is an index into protocolNames: "aclas" has 4, the ACLAS
    // entry. Protocol 3 has no fixed name there, so a preset using it would be shown with an empty
    // text.
    static const std::vector<Preset> table { { "aclas", 4, 9600, 3, 1 }, { "nci", 0, 9600, 3, 2 },
        { "toledo", 1, 9600, 3, 2 }, { "cas", 2, 9600, 3, 2 } };
    return table;
}

QString ScaleSection::presetOf(const Settings& settings)
{
    // Only the protocol and the speed decide. Protocol 4 at 9600 is "aclas" whatever the decimals
    // and stable reads are; the same protocol at 19200 matches no row and becomes "custom", as
    // does protocol 3 at any speed.
    for (const Preset& p : presets()) {
        if (p.protocol == settings.scaleProtocol() && p.baud == settings.scaleBaud())
            return QString::fromLatin1(p.key);
    }
    return customPreset;
}

QString ScaleSection::shownMode(const QString& stored)
{
    // Any other stored text, the empty one included, counts as manual. read and render both go
    // through here, so they agree on the mode.
    if (stored == labelMode || stored == deviceMode)
        return stored;
    return manualMode;
}

ScaleSection::ScaleSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("scale"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.scale"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _manual = settingsSegment(QStringLiteral("set.scaleManual"));
    _label = settingsSegment(QStringLiteral("set.scaleLabel"));
    _deviceMode = settingsSegment(QStringLiteral("set.scaleDevice"));
    _modes = new QButtonGroup(this);
    _modes->setExclusive(true);
    // No icons on the segments: the kit paints a checked segment's label in the unchecked ink when
    // the button carries an icon.
    const QList<std::pair<QPushButton*, QString>> segments { { _manual, manualMode }, { _label, labelMode },
        { _deviceMode, deviceMode } };
    for (const auto& [button, mode] : segments) {
        _modes->addButton(button);
        // The clicked signal comes from the user and not from setChecked, so render can check a
        // segment without storing the mode again. The mode is copied by name because C++17 does
        // not let a lambda capture a structured binding directly.
        connect(button, &QPushButton::clicked, this,
            [this, mode = mode] { store([&](Settings& s) { s.setScaleMode(mode); }); });
    }
    column->addWidget(settingsSegments({ _manual, _label, _deviceMode }));
    _modeHint = settingsHint(QStringLiteral("set.scaleModeHint"));
    column->addWidget(_modeHint);

    _patterns = frame()->listTile(QStringLiteral("scalePatterns"), QStringLiteral("set.scalePatterns"),
        patternsGlyph, QString(), openScalePatterns);
    column->addWidget(_patterns);

    _device = new QWidget;
    _device->setObjectName(QStringLiteral("set.scaleDeviceBlock"));
    auto* fields = new QVBoxLayout(_device);
    fields->setContentsMargins(0, 8, 0, 0);
    fields->setSpacing(8);
    fields->addWidget(captioned(_modelCaption, _model, QStringLiteral("scaleModel")));
    // The items start without a text; render finds their names by key and index. "Custom" has to
    // come after the presets, since an index past the table is what _choosePreset takes for it.
    for (const Preset& p : presets())
        _model->addItem(QString(), QString::fromLatin1(p.key));
    _model->addItem(QString(), customPreset);
    // The activated signal is sent for a user's choice, even of the item already shown, and not
    // when showData sets the index. The other pickers built here rely on the same.
    connect(_model, &QComboBox::activated, this, &ScaleSection::_choosePreset);

    auto* portRow = new QHBoxLayout;
    portRow->setSpacing(12);
    _port = new SerialPortPicker(QStringLiteral("scalePort"));
    _baud = new SerialBaudPicker(QStringLiteral("scaleBaud"));
    portRow->addWidget(_port, 1, Qt::AlignBottom);
    portRow->addWidget(_baud, 1, Qt::AlignBottom);
    fields->addLayout(portRow);
    connect(_port, &SerialPortPicker::chosen, this, [this](const QString& port) {
        store([&](Settings& s) { s.setScalePort(port); });
        _markScaleChanged();
    });
    connect(_port, &SerialPortPicker::refreshAsked, this, [this] {
        if (frame())
            frame()->refreshPorts();
    });
    // A speed alone leaves a running live scale as it is.
    connect(_baud, &SerialBaudPicker::chosen, this,
        [this](int baud) { store([baud](Settings& s) { s.setScaleBaud(baud); }); });

    fields->addWidget(captioned(_protocolCaption, _protocol, QStringLiteral("scaleProtocol")));
    // The item data is the protocol number that gets stored, equal to the position in the table.
    // The entry without a name stays blank until render sets the text of item 3.
    for (int i = 0; i < int(std::size(protocolNames)); ++i)
        _protocol->addItem(protocolNames[i] ? QString::fromLatin1(protocolNames[i]) : QString(), i);
    connect(_protocol, &QComboBox::activated, this, [this](int index) {
        const int protocol = index >= 0 ? _protocol->itemData(index).toInt() : 0;
        store([protocol](Settings& s) { s.setScaleProtocol(protocol); });
        _markScaleChanged();
    });

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    numbers->addWidget(captioned(_unitCaption, _unit, QStringLiteral("scaleUnit")), 1);
    numbers->addWidget(captioned(_decimalsCaption, _decimals, QStringLiteral("scaleDecimals")), 1);
    numbers->addWidget(captioned(_timeoutCaption, _timeout, QStringLiteral("scaleTimeout")), 1);
    numbers->addWidget(captioned(_stableCaption, _stableReads, QStringLiteral("scaleStableReads")), 1);
    fields->addLayout(numbers);
    // The data are booleans, not unit names, so that showData can look up scaleUnitLb directly.
    _unit->addItem(QStringLiteral("kg"), false);
    _unit->addItem(QStringLiteral("lb"), true);
    for (int d = 0; d <= 4; ++d)
        _decimals->addItem(QString::number(d), d);
    for (int ms : timeouts)
        _timeout->addItem(QString::number(ms), ms);
    for (int n = 1; n <= 5; ++n)
        _stableReads->addItem(QString::number(n), n);
    connect(_unit, &QComboBox::activated, this, [this](int index) {
        const bool lb = index >= 0 && _unit->itemData(index).toBool();
        store([lb](Settings& s) { s.setScaleUnitLb(lb); });
    });
    connect(_decimals, &QComboBox::activated, this, [this](int index) {
        // Without a valid item three decimals are stored. The pickers below fall back in the same
        // way, to 1500 ms and to two stable reads.
        const int decimals = index >= 0 ? _decimals->itemData(index).toInt() : 3;
        store([decimals](Settings& s) { s.setScaleDecimals(decimals); });
    });
    connect(_timeout, &QComboBox::activated, this, [this](int index) {
        const int ms = index >= 0 ? _timeout->itemData(index).toInt() : 1500;
        store([ms](Settings& s) { s.setScaleTimeoutMs(ms); });
    });
    connect(_stableReads, &QComboBox::activated, this, [this](int index) {
        const int reads = index >= 0 ? _stableReads->itemData(index).toInt() : 2;
        store([reads](Settings& s) { s.setScaleStableReads(reads); });
    });

    _rejectZero = settingsSwitch(QStringLiteral("scaleRejectZero"));
    _autoWrite = settingsSwitch(QStringLiteral("scaleAutoWrite"));
    _autoWriteHint = settingsHint(QStringLiteral("set.scaleAutoWriteHint"));
    fields->addWidget(_rejectZero);
    fields->addWidget(_autoWrite);
    fields->addWidget(_autoWriteHint);
    connect(_rejectZero, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setScaleRejectZero(on); }); });
    connect(_autoWrite, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setScaleAutoWrite(on); }); });

    auto* tools = new QHBoxLayout;
    tools->setSpacing(12);
    _read = settingsButton(QStringLiteral("readScale"), QStringLiteral("tonal"), readGlyph);
    _record = settingsButton(QStringLiteral("recordScale"), QStringLiteral("outlined"));
    _record->setIcon(quv::QuvSymbols::icon(recordGlyph, quv::C::danger()));
    tools->addWidget(_read);
    tools->addWidget(_record);
    tools->addStretch(1);
    fields->addLayout(tools);
    connect(_read, &QPushButton::clicked, this, [this] {
        // The buttons are disabled by render; asking again here also covers a click that arrives
        // before the busy state has been drawn.
        if (!frameBusy())
            readScale();
    });
    connect(_record, &QPushButton::clicked, this, [this] {
        if (!frameBusy())
            captureScale();
    });
    _reply = new QLabel;
    _reply->setObjectName(QStringLiteral("scaleReply"));
    _reply->setWordWrap(true);
    _reply->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A scale's reply reads left to right in Arabic too.
    _reply->setLayoutDirection(Qt::LeftToRight);
    _reply->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The reply holds whatever the scale sent. With automatic detection a text containing tags
    // could be laid out as rich text instead of being shown character by character.
    _reply->setTextFormat(Qt::PlainText);
    fields->addSpacing(6);
    fields->addWidget(_reply);
    column->addWidget(_device);
}

QString ScaleSection::replyText(const L& l, const ScaleRead& reading, int decimals)
{
    QString text;
    // The first line is the weight, with the unit in brackets when the scale gave one, as in "
    // (kg)", or else the error text for the code. The parser line follows only when there is a
    // detail; the raw reply closes the text in both cases.
    if (reading.ok) {
        text = Fmt::weight(reading.weight, decimals);
        if (!reading.unit.isEmpty())
            text += QStringLiteral(" (") + reading.unit + QLatin1Char(')');
    } else {
        text = ErrorText::scale(l, reading.code);
    }
    if (!reading.detail.isEmpty())
        text += QLatin1Char('\n') + SettingsTexts::scaleParser.of(l) + QStringLiteral(": ") + reading.detail;
    QString raw = reading.raw;
    // Control characters become middle dots, so that line ends and framing bytes stay visible and
    // the raw reply keeps to one line: 0x02, "1.250", 0x0D reads as "·1.250·". The loop changes a
    // copy; the reading itself keeps its bytes.
    for (QChar& c : raw) {
        if (c.unicode() <= 0x1F)
            c = QChar(0x00B7);
    }
    text += QLatin1Char('\n') + SettingsTexts::scaleReply.of(l) + QStringLiteral(": ") + raw;
    return text;
}

QPushButton* ScaleSection::modeSegment(const QString& mode) const
{
    if (mode == labelMode)
        return _label;
    if (mode == deviceMode)
        return _deviceMode;
    return _manual;
}

void ScaleSection::_choosePreset(int index)
{
    // With four presets, index 4 is "custom"; -1, no item, takes the same way.
    if (index < 0 || index >= int(presets().size())) {
        // "Custom" writes nothing: the picker goes on showing the preset the settings match.
        reread();
        if (frame())
            showData(_model, presetOf(settings()));
        return;
    }
    const Preset p = presets()[index];
    // The port, unit and timeout stay as they are. Decimals or stable reads changed afterwards do
    // not turn the picker to "custom", because presetOf does not look at them.
    store([&p](Settings& s) {
        s.setScaleProtocol(p.protocol);
        s.setScaleBaud(p.baud);
        s.setScaleDecimals(p.decimals);
        s.setScaleStableReads(p.stableReads);
    });
    _markScaleChanged();
}

QVariant ScaleSection::read(const Settings& settings) const
{
    const QString mode = shownMode(settings.scaleMode());
    // The part common to the three modes. The values of the label and device modes are added only
    // while that mode is shown, matching what render draws; a new value used there belongs in the
    // same branch.
    QVariantList shown { settings.locale(), mode, frameBusy() };
    if (mode == labelMode)
        shown << settings.scalePatterns() << (frame() && frame()->isLocked(QStringLiteral("scalePatterns")));
    if (mode == deviceMode && frame()) {
        // The last reply and the port list are not settings, but the device block shows them, so
        // they are listed beside the stored values.
        shown << settings.scalePort() << settings.scaleBaud() << settings.scaleProtocol()
              << settings.scaleUnitLb() << settings.scaleDecimals() << settings.scaleTimeoutMs()
              << settings.scaleStableReads() << settings.scaleRejectZero() << settings.scaleAutoWrite()
              << _scaleReply << portsShown(frame()->ports());
    }
    return shown;
}

void ScaleSection::render(const Settings& settings)
{
    const L& texts = l();
    const QString mode = shownMode(settings.scaleMode());
    _manual->setText(texts.scaleManual());
    _label->setText(texts.scaleLabel());
    _deviceMode->setText(texts.scaleDevice());
    // The group is exclusive, so checking this segment releases the one checked before.
    modeSegment(mode)->setChecked(true);
    if (mode == labelMode)
        _modeHint->setText(texts.scaleLabelHint());
    else if (mode == deviceMode)
        _modeHint->setText(texts.scaleDeviceHint());
    else
        _modeHint->setText(texts.scaleManualHint());

    _patterns->setVisible(mode == labelMode);
    if (mode == labelMode) {
        _patterns->setTitle(texts.scalePatterns());
        // The subtitle is the number of patterns decoded from the stored text.
        _patterns->setSubtitle(QString::number(ScalePattern::decodeList(settings.scalePatterns()).size()));
        if (frame())
            _patterns->setLocked(frame()->isLocked(QStringLiteral("scalePatterns")));
    }

    _device->setVisible(mode == deviceMode && frame());
    // The rest fills the device block and takes the ports and the busy state from the frame, so it
    // needs both. While the block is hidden its controls keep their earlier texts and values, and
    // are filled again when the mode returns.
    if (mode != deviceMode || !frame())
        return;
    _modelCaption->setText(SettingsTexts::scaleModel.of(texts));
    // A preset is shown under the name of its protocol. Item i and row i of presets() must belong
    // together; only the "custom" key is kept away from the table lookup.
    for (int i = 0; i < _model->count(); ++i) {
        const QString key = _model->itemData(i).toString();
        _model->setItemText(i,
            key == customPreset ? SettingsTexts::scaleCustom.of(texts)
                                : QString::fromLatin1(protocolNames[presets()[i].protocol]));
    }
    showData(_model, presetOf(settings));
    _port->present(frame()->ports(), settings.scalePort(), SettingsTexts::port.of(texts),
        SettingsTexts::noPorts.of(texts));
    _baud->present(settings.scaleBaud(), SettingsTexts::baud.of(texts));
    _protocolCaption->setText(SettingsTexts::scaleProtocol.of(texts));
    // Item 3 is the entry left without a name in protocolNames, so its text follows the interface
    // language. Moving that entry means changing this index too.
    _protocol->setItemText(3, SettingsTexts::scaleBroadcast.of(texts));
    showData(_protocol, settings.scaleProtocol());
    _unitCaption->setText(SettingsTexts::scaleUnit.of(texts));
    showData(_unit, settings.scaleUnitLb());
    _decimalsCaption->setText(SettingsTexts::scaleDecimals.of(texts));
    showData(_decimals, settings.scaleDecimals());
    _timeoutCaption->setText(SettingsTexts::scaleTimeout.of(texts));
    showData(_timeout, settings.scaleTimeoutMs());
    _stableCaption->setText(SettingsTexts::scaleStableReads.of(texts));
    showData(_stableReads, settings.scaleStableReads());
    // The captions are set above, so this has to come after them; otherwise the boxes would be
    // announced with the texts of the previous language.
    for (QLabel* caption :
        { _modelCaption, _protocolCaption, _unitCaption, _decimalsCaption, _timeoutCaption, _stableCaption })
        caption->buddy()->setAccessibleName(caption->text());
    _rejectZero->setText(SettingsTexts::scaleRejectZero.of(texts));
    _rejectZero->setChecked(settings.scaleRejectZero());
    _autoWrite->setText(SettingsTexts::scaleAutoWrite.of(texts));
    _autoWrite->setChecked(settings.scaleAutoWrite());
    _autoWriteHint->setText(SettingsTexts::scaleAutoWriteHint.of(texts));
    const bool busy = frame()->busy();
    _read->setText(SettingsTexts::readScale.of(texts));
    _read->setEnabled(!busy);
    _record->setText(busy ? SettingsTexts::recording.of(texts) : SettingsTexts::recordScale.of(texts));
    _record->setEnabled(!busy);
    // The reply lives in this section and not in the settings. It stays empty, and the label
    // hidden, until a test read has finished.
    _reply->setText(_scaleReply);
    _reply->setVisible(!_scaleReply.isEmpty());
}

// The restart waits until the section goes away, so several changes in one visit cause one
// restart. The configuration is read from the settings at that moment and so includes later
// changes too. A live scale that is not running is not started.
ScaleSection::~ScaleSection()
{
    // Live weighing, while it runs, takes a port, protocol or preset changed here.
    if (!_scaleChanged || !_scaleSettings || !_scaleLive)
        return;
    if (_scaleLive->running())
        _scaleLive->restart(ScaleDeviceConfig::fromSettings(*_scaleSettings));
}

void ScaleSection::_markScaleChanged()
{
    if (!frame())
        return;
    // Only notes the change and keeps the way to the settings and the live scale, so that the
    // destructor needs no scope lookup of its own. Calling it again sets the same things.
    _scaleChanged = true;
    AppScope& scope = AppScope::of(this);
    _scaleSettings = &scope.settings();
    _scaleLive = &scope.devices().scaleLive();
}

void ScaleSection::readScale()
{
    runBusy([this] {
        ScaleLive& live = AppScope::of(this).devices().scaleLive();
        // Opening counts as running too. While live weighing runs, its last reading, if there is
        // one, is copied and answered at once instead of asking the device again. When it runs
        // without a reading so far, or does not run, ScaleDevice::read is used with the current
        // settings.
        const bool running
            = live.state() == QLatin1String("live") || live.state() == QLatin1String("opening");
        QFuture<ScaleRead> reading = running && live.last()
            ? QtFuture::makeReadyFuture(*live.last())
            : ScaleDevice::read(ScaleDeviceConfig::fromSettings(settings()));
        // The reading was already begun above; the first step only hands its future to the flow,
        // and the next one runs with the result.
        return busyFlow()
            .then([reading] { return reading; })
            .then([this](const ScaleRead& r) {
                // The log gets the raw reply as it came, while the text on the screen has its
                // control characters replaced.
                Diag::log(QStringLiteral("scale"),
                    QStringLiteral("test read: ") + ScaleCapture::readingText(r) + QStringLiteral(" · ")
                        + r.detail + QStringLiteral(" · raw ") + r.raw);
                // The decimals are those stored when the reading arrives. The text is kept in the
                // member that read lists and render shows.
                _scaleReply = replyText(l(), r, settings().scaleDecimals());
            })
            .start();
    });
}

// What the steps of one recording hand on to each other. The steps hold it through a shared
// pointer, so it lasts as long as one of them does.
struct ScaleSection::Capture {
    QDateTime at;
    // The bytes received from the scale, not the size of the dump written to the file.
    qsizetype count = 0;
    QByteArray utf8;
    // Kept here so that a dialog object made for this recording still exists while its path is
    // being chosen.
    std::shared_ptr<TableSaveDialogs> dialogs;
};

void ScaleSection::captureScale()
{
    runBusy([this] {
        // Taken once, so that the recording and the dump describe the same settings even if these
        // change in between.
        const ScaleDeviceConfig config = ScaleDeviceConfig::fromSettings(settings());
        auto capture = std::make_shared<Capture>();
        return busyFlow()
            .then([this, config] { return AppScope::of(this).devices().scaleLive().capture(config); })
            .then([this, config, capture](const QByteArray& bytes) {
                // Nothing was received: the user is told, and the throw leaves the flow before a
                // dump is made or a path is asked for.
                if (bytes.isEmpty()) {
                    ContextX::snack(this, SettingsTexts::captureNothing.of(l()));
                    throw Flow::Finish();
                }
                // One moment serves both the dump's text and the proposed file name, so the two
                // agree.
                const QDateTime at = QDateTime::currentDateTime();
                capture->at = at;
                capture->count = bytes.size();
                // About 115 KB in 10 s at 115200 baud: the dump is made off the UI thread.
                return runOn(backgroundPool(),
                    [bytes, config, at] { return ScaleCapture::text(bytes, config, at).toUtf8(); });
            })
            .then([this, capture](const QByteArray& utf8) {
                capture->utf8 = utf8;
                // Save dialogs given through the frame's seams take precedence; the widget ones
                // are made only when there are none.
                const std::shared_ptr<TableSaveDialogs> given = frame()->seams().saveDialogs;
                capture->dialogs = given ? given : std::make_shared<WidgetTableSaveDialogs>(control());
                return capture->dialogs->chooseSavePath(QString(),
                    ScaleCapture::fileName(capture->at.toMSecsSinceEpoch()), QStringLiteral("txt"));
            })
            .then([this, capture](const std::optional<QString>& path) {
                // Without a path nothing is written, and the flow goes on to the message with the
                // byte count.
                if (path)
                    FileOps::real().writeFlushed(*path, capture->utf8);
                // Said also when the dialog was cancelled: the recording was made.
                ContextX::snack(this,
                    SettingsTexts::captureSaved.of(l()) + QString::number(capture->count)
                        + SettingsTexts::captureBytes.of(l()));
            })
            .start();
    });
}

} // namespace tavlo
