#pragma once

#include "tavlo/devices/pole_display.h"
#include "tavlo/ui/settings_section.h"

#include <QFuture>
#include <QList>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

class HintText;
class L;
class SerialPortPicker;

// The pole display: switched on or off, its port, speed, command set, line width and idle text,
// and Connect, Test text and Clear on the driver, with what was last sent and the last error in
// a panel that looks like the display. Every control stores its setting at once; a new port,
// speed or command set makes the driver reset the display with its next frame. UI thread only.
class PoleDisplaySettings : public SettingsSection {
    Q_OBJECT
public:
    explicit PoleDisplaySettings(QWidget* parent = nullptr);

    static QList<int> baudChoices() { return { 2400, 4800, 9600, 19200, 38400, 115200 }; }
    static QList<int> colsChoices() { return { 16, 20, 24, 40 }; }
    // The port entries: the devices' ids, each once, then the stored port when it is not listed.
    static QStringList portChoices(const QList<PoleDevice>& devices, const QString& stored);

    // The section's state.
    QList<PoleDevice> _devices;
    bool _busy = false;
    bool _ready = false;

    // Builds ahead, hidden and polished, what the first showing would build in its frame: the
    // hints of the current language and settings. For the page to call while it is idle; nothing
    // once the section has shown.
    void prepare();

    QCheckBox* enabledSwitch() const { return _enabled; }
    SerialPortPicker* portPicker() const { return _port; }
    QComboBox* baudBox() const { return _baud; }
    QComboBox* protocolBox() const { return _protocol; }
    QComboBox* colsBox() const { return _cols; }
    QLineEdit* idleField() const { return _idle; }
    QPushButton* connectButton() const { return _connectButton; }
    QPushButton* testButton() const { return _testButton; }
    QPushButton* clearButton() const { return _clearButton; }
    QFrame* panel() const { return _panel; }
    QLabel* panelLines() const { return _lines; }
    QLabel* panelError() const { return _error; }
    HintText* noDevicesHint() const { return _noDevices; }
    HintText* ledHint() const { return _ledHint; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;
    void showEvent(QShowEvent* event) override;

private:
    PoleDisplay& _pole() const;
    // The hints `render` shows for `settings`, made when missing or in another language.
    void _makeHints(const L& l, const Settings& settings);
    // A hint with its longer explanation, made again when the language changes.
    static void _placeHint(HintText*& hint, QVBoxLayout* holder, const L& l, const QString& text,
        const QString& key, bool small);

    QVBoxLayout* _column;
    HintText* _hint = nullptr;
    QVBoxLayout* _hintColumn;
    QCheckBox* _enabled;
    SerialPortPicker* _port;
    QVBoxLayout* _portColumn;
    QVBoxLayout* _noDevicesColumn;
    HintText* _noDevices = nullptr;
    QLabel* _baudCaption;
    QComboBox* _baud;
    QLabel* _protocolCaption;
    QComboBox* _protocol;
    QWidget* _colsBlock;
    QLabel* _colsCaption;
    QComboBox* _cols;
    QVBoxLayout* _idleColumn;
    HintText* _ledHint = nullptr;
    QWidget* _idleBlock;
    QLabel* _idleCaption;
    QLineEdit* _idle;
    QPushButton* _connectButton;
    QPushButton* _testButton;
    QPushButton* _clearButton;
    QFrame* _panel;
    QLabel* _caption;
    QLabel* _lines;
    QLabel* _error;

private:
    // Asks the driver for the ports again.
    void _refresh();
    // Runs one driver action; its failure goes to the error snack bar. No second one meanwhile.
    void _run(const std::function<QFuture<void>()>& action);
    void _connect();
    void _test();
    void _clear();
};

} // namespace tavlo
