#pragma once

#include "tavlo/ui/settings_section.h"

#include <QList>

#include <functional>

class QLabel;
class QPushButton;

namespace tavlo {

class L;

// A section whose controls are not in the program yet: the one line "This page is on its way.",
// and the buttons of it that are already here.
class ComingSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ComingSection(const QString& key, QWidget* parent = nullptr);

    // A button under the line; `text` follows the language.
    QPushButton* addAction(const QString& objectName, std::function<QString(const L&)> text,
        std::function<void()> onClick, char32_t icon = 0);

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _line;
    QWidget* _actions;
    QList<QPair<QPushButton*, std::function<QString(const L&)>>> _texts;
};

} // namespace tavlo
