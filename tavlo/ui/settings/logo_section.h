#pragma once

#include "tavlo/ui/settings_section.h"

#include <QString>

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// The shop's logo: the picture of the stored copy when its file exists (looked at on every
// show), "Choose logo" (the page's logo choice, off while a long action runs) and, while a
// logo is stored, "Remove logo", which only forgets the path.
class LogoSection : public SettingsSection {
    Q_OBJECT
public:
    explicit LogoSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // Shown only while a picture is.
    QLabel* picture() const { return _picture; }
    // The path of the picture shown, empty when none.
    QString shownPath() const { return _shownPath; }
    QPushButton* chooseButton() const { return _choose; }
    QPushButton* removeButton() const { return _remove; }

    // The open dialog for one picture, then the copy (LogoFile) off the UI thread, through the
    // busy runner; "logoPath" changes only once the copy is in place. A refused picture says why.
    void chooseLogo();

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    void _hidePicture();

    QLabel* _picture;
    QPushButton* _choose;
    QPushButton* _remove;
    QString _shownPath;
    quint64 _loads = 0;
};

} // namespace tavlo
