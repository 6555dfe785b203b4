#pragma once

#include "tavlo/ui/settings_section.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tavlo {

class SerialBaudPicker;
class SerialPortPicker;
class ScaleLive;
class SettingsFrame;
class SettingsTile;
struct ScaleRead;

// The scale: typed by hand, read from its printed label, or a cabled scale. In label mode the
// tile of the label patterns with their number; in device mode the scale's model, port, speed,
// protocol, unit, decimals, time-out, matching reads and two switches, then "Read scale" and
// "Record 10 s" (the page's, off while a long action runs) and the last reading's text.
class ScaleSection : public SettingsSection {
    Q_OBJECT
public:
    // A scale model that sets protocol, speed, decimals and matching reads at once.
    struct Preset {
        const char* key;
        int protocol;
        int baud;
        int decimals;
        int stableReads;
    };
    static const std::vector<Preset>& presets();
    // The first preset whose protocol and speed are the stored ones, else "custom".
    static QString presetOf(const Settings& settings);
    // The mode shown for a stored value: anything but "label" and "device" shows as "manual".
    static QString shownMode(const QString& stored);
    // What "Read scale" shows of a reading: the weight with its unit, or the problem's sentence;
    // the parser's detail; the raw reply with its control characters shown as "·".
    static QString replyText(const L& l, const ScaleRead& reading, int decimals);

    explicit ScaleSection(SettingsFrame* frame, QWidget* parent = nullptr);
    ~ScaleSection() override;

    // The scale's tools, each through the busy runner: one reading (the live scale's last one
    // while it runs) shown as `scaleReply` and logged; ten seconds of raw bytes saved as a text
    // file with their hex dump and the frames read out of them.
    void readScale();
    void captureScale();
    const QString& scaleReply() const { return _scaleReply; }

    QPushButton* modeSegment(const QString& mode) const;
    QLabel* modeHint() const { return _modeHint; }
    QWidget* deviceBlock() const { return _device; }
    SettingsTile* patternsTile() const { return _patterns; }
    QComboBox* modelBox() const { return _model; }
    SerialPortPicker* portPicker() const { return _port; }
    SerialBaudPicker* baudPicker() const { return _baud; }
    QComboBox* protocolBox() const { return _protocol; }
    QComboBox* unitBox() const { return _unit; }
    QComboBox* decimalsBox() const { return _decimals; }
    QComboBox* timeoutBox() const { return _timeout; }
    QComboBox* stableReadsBox() const { return _stableReads; }
    QCheckBox* rejectZeroSwitch() const { return _rejectZero; }
    QCheckBox* autoWriteSwitch() const { return _autoWrite; }
    QPushButton* readButton() const { return _read; }
    QPushButton* recordButton() const { return _record; }
    QLabel* replyLabel() const { return _reply; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    struct Capture;

    void _choosePreset(int index);
    // A scale port, protocol or preset changed here: live weighing restarts when the page closes.
    void _markScaleChanged();

    QButtonGroup* _modes;
    QPushButton* _manual;
    QPushButton* _label;
    QPushButton* _deviceMode;
    QLabel* _modeHint;
    SettingsTile* _patterns;
    QWidget* _device;
    QLabel* _modelCaption;
    QComboBox* _model;
    SerialPortPicker* _port;
    SerialBaudPicker* _baud;
    QLabel* _protocolCaption;
    QComboBox* _protocol;
    QLabel* _unitCaption;
    QComboBox* _unit;
    QLabel* _decimalsCaption;
    QComboBox* _decimals;
    QLabel* _timeoutCaption;
    QComboBox* _timeout;
    QLabel* _stableCaption;
    QComboBox* _stableReads;
    QCheckBox* _rejectZero;
    QCheckBox* _autoWrite;
    QLabel* _autoWriteHint;
    QPushButton* _read;
    QPushButton* _record;
    QLabel* _reply;
    QString _scaleReply;
    bool _scaleChanged = false;
    QPointer<Settings> _scaleSettings;
    QPointer<ScaleLive> _scaleLive;
};

} // namespace tavlo
