#pragma once

#include "tavlo/ui/settings_section.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tavlo {

class SerialBaudPicker;
class SerialPortPicker;
class SettingsFrame;

// The cash drawer: none, on the receipt printer or on a serial port. With a drawer: on a serial
// port its port and baud, in every mode the pulse pin, "Open after a cash sale" and "Open
// drawer" (the page's drawer test, off while a long action runs).
class CashDrawerSection : public SettingsSection {
    Q_OBJECT
public:
    explicit CashDrawerSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The drawer's pulse through the busy runner: "Drawer pulse sent" once the port or the
    // spooler has it.
    void openDrawer();

    QComboBox* modeBox() const { return _mode; }
    SerialPortPicker* portPicker() const { return _port; }
    SerialBaudPicker* baudPicker() const { return _baud; }
    QComboBox* pinBox() const { return _pin; }
    QWidget* drawerBlock() const { return _block; }
    QCheckBox* onCashSaleSwitch() const { return _onCashSale; }
    QPushButton* openButton() const { return _open; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QLabel* _modeCaption;
    QComboBox* _mode;
    QWidget* _block;
    SerialPortPicker* _port;
    SerialBaudPicker* _baud;
    QLabel* _pinCaption;
    QComboBox* _pin;
    QCheckBox* _onCashSale;
    QPushButton* _open;
};

} // namespace tavlo
