#pragma once

#include "tavlo/devices/hw_check_types.h"

#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class ClampedLabel;
class HwIssueLine;
class HwStateChip;
class L;

// One device of the device check page ("hw-" and the device's name): its icon, name and state
// chip, the configured device, one hint per issue (unfolding to its long explanation), the mark of
// a confirmed test, the scanner's test box, and the device's action buttons
// ("hw-<device>-<action>"). It only shows what the page hands it; the buttons and the box report
// to the page.
class HwDeviceCard : public QFrame {
    Q_OBJECT
public:
    explicit HwDeviceCard(HwDevice device, QWidget* parent = nullptr);

    // What the row shows: the result, the state after the confirmed rule, whether the last test
    // was confirmed and whether a test or search of the device runs.
    void render(const L& l, const HwResult& result, HwState shown, bool confirmed, bool busy);

    HwDevice device() const { return _device; }
    HwStateChip* chip() const { return _chip; }
    QLabel* nameLabel() const { return _name; }
    ClampedLabel* settingLabel() const { return _setting; }
    // The issue lines as shown, in order.
    QStringList issueTexts() const;
    QWidget* confirmedRow() const { return _confirmed; }
    // The scanner's test box; null on the other cards.
    QLineEdit* scanBox() const { return _scanBox; }
    QPushButton* actionButton(HwAction action) const { return _actions.value(action); }

    // The device's sign in the card's head.
    static char32_t icon(HwDevice device);

signals:
    void actionPressed(tavlo::HwAction action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _addLine();

    HwDevice _device;
    quv::QuvGlyph* _icon;
    QLabel* _name;
    HwStateChip* _chip;
    QWidget* _settingRow;
    ClampedLabel* _setting;
    QWidget* _issuesBox;
    QVBoxLayout* _issues;
    std::vector<HwIssueLine*> _lines;
    QWidget* _confirmed;
    QLabel* _confirmedText;
    QLineEdit* _scanBox = nullptr;
    QWidget* _actionRow;
    QMap<HwAction, QPushButton*> _actions;
};

} // namespace tavlo
