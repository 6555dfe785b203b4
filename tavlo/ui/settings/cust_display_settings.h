#pragma once

#include "tavlo/devices/display_screen.h"
#include "tavlo/ui/settings_section.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlo {

class CustDisplay;
class FileOps;
class PictureFilesDialog;
class SettingsFrame;

// The customer display: the switch, the monitor it opens on (with the detection of the monitors,
// silent at the first showing), the line columns and totals it shows, the welcome text, the idle
// picture (copied into the application-support folder), the live weight line, and the tries: on
// the display with a sample cart, hiding it, and a preview inside this window. Every control
// stores its setting at once; the display service follows the settings and tells an open display.
//
// The long actions (opening, closing, copying the picture) run through the page's busy runner,
// whose busy state turns their buttons off; the detection does not. The section follows the
// display service's notices as well as the settings. UI thread only.
class CustDisplaySettings : public SettingsSection {
    Q_OBJECT
public:
    explicit CustDisplaySettings(SettingsFrame* frame, QWidget* parent = nullptr);

    // The monitors of the last detection, and whether one has finished.
    const QList<DisplayScreen>& screens() const { return _screens; }
    bool detected() const { return _detected; }
    // A long action runs (the page's).
    bool busy() const;

    // Seams: the picture dialog and the copy's file calls.
    void setPictureDialog(std::shared_ptr<PictureFilesDialog> dialog) { _pictures = std::move(dialog); }
    void setFiles(FileOps* files) { _files = files; }

    QLabel* hint() const { return _hint; }
    QCheckBox* enabledSwitch() const { return _enabled; }
    QComboBox* screenBox() const { return _screen; }
    QPushButton* detectButton() const { return _detectButton; }
    // Shown once a detection has finished.
    QLabel* screensNote() const { return _note; }
    QPushButton* lineChip(int bit) const { return _lineChips.at(size_t(bit)); }
    QPushButton* totalChip(int bit) const { return _totalChips.at(size_t(bit)); }
    QLineEdit* welcomeField() const { return _welcome; }
    // Shown only while a picture is.
    QLabel* thumbnail() const { return _thumb; }
    // The path of the picture shown, empty when none.
    const QString& shownPicture() const { return _shownPicture; }
    QPushButton* chooseButton() const { return _choose; }
    QPushButton* removeButton() const { return _remove; }
    QCheckBox* liveWeightSwitch() const { return _liveWeight; }
    QPushButton* testButton() const { return _test; }
    QPushButton* hideButton() const { return _hide; }
    QPushButton* previewButton() const { return _previewButton; }
    QLabel* stateLabel() const { return _state; }

    static constexpr int thumbnailHeight = 56;

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;
    void showEvent(QShowEvent* event) override;

private:
    CustDisplay& display() const;
    void _renderScreens(const Settings& settings);
    void _renderPicture(const QString& path);
    void _storePicture(const QString& target);

    QList<DisplayScreen> _screens;
    bool _detected = false;
    bool _following = false;
    std::shared_ptr<PictureFilesDialog> _pictures;
    FileOps* _files = nullptr;

    QLabel* _hint;
    QCheckBox* _enabled;
    QLabel* _screenCaption;
    QComboBox* _screen;
    QPushButton* _detectButton;
    QLabel* _note;
    QLabel* _linesHeading;
    std::array<QPushButton*, 9> _lineChips {};
    QLabel* _totalsHeading;
    std::array<QPushButton*, 4> _totalChips {};
    QLabel* _welcomeCaption;
    QLineEdit* _welcome;
    QLabel* _pictureHeading;
    QLabel* _thumb;
    QPushButton* _choose;
    QPushButton* _remove;
    QCheckBox* _liveWeight;
    QPushButton* _test;
    QPushButton* _hide;
    QPushButton* _previewButton;
    QLabel* _state;
    QString _shownPicture;
    quint64 _thumbLoads = 0;

private:
    // Asks the display service for the monitors; unless `silent`, says so when none but the
    // primary one is there.
    void _detect(bool silent = false);
    // Opens the display and shows the sample cart on it, or says why it did not open.
    void _showTest();
    void _hideDisplay();
    // The display's screen inside this window: the sale's cart while there is one, else the sample.
    void _preview();
    // The open dialog for one picture, then its copy.
    void _choosePicture();
    void _toggleTotal(int bit, bool on);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // A column's or a total's chip toggled: its bit set or cleared in the stored set.
    void _toggleLine(int bit, bool on);
};

} // namespace tavlo
