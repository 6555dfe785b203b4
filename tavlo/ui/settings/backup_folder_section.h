#pragma once

#include "tavlo/ui/settings_section.h"

#include <QLineEdit>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavlo {

class SettingsFrame;

// A read-only path on one line, left to right, cut with an ellipsis when it gets less room than
// it needs; the whole path stays in `path()` and the tooltip.
class PathField : public QLineEdit {
    Q_OBJECT
public:
    explicit PathField(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return _path; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();

    QString _path;
};

// The automatic backup folder: where a copy lands whenever the program closes, chosen with the
// platform's folder chooser and cleared with the clear mark.
class BackupFolderSection : public SettingsSection {
    Q_OBJECT
public:
    BackupFolderSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The folder chooser: a chosen folder becomes the automatic backup folder.
    void chooseBackupFolder();
    void clearBackupFolder();

    PathField* field() const { return _field; }
    QPushButton* chooseButton() const { return _choose; }
    QToolButton* clearButton() const { return _clear; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QLabel* _caption;
    PathField* _field;
    QPushButton* _choose;
    QToolButton* _clear;
};

} // namespace tavlo
