#pragma once

#include "tavlo/ui/settings_section.h"

class QButtonGroup;
class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// When the program brings up the system's on-screen keyboard: on a finger's tap, on any tap, or
// never; with the hint of the shown policy and "Test the keyboard" (the page's keyboard test, off
// while a long action runs).
class TouchKeyboardSection : public SettingsSection {
    Q_OBJECT
public:
    explicit TouchKeyboardSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The keyboard test through the busy runner: the system keyboard asked up, its state asked
    // 2.5 s later, logged, and said in a snack (which keyboard came up, or to send the log).
    void testKeyboard();
    static constexpr int keyboardTestMs = 2500;

    // The policy shown for a stored value: an unknown one shows as "touch".
    static QString shownPolicy(const QString& stored);

    QPushButton* segment(const QString& policy) const;
    QLabel* policyHint() const { return _policyHint; }
    QPushButton* testButton() const { return _test; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QLabel* _hint;
    QButtonGroup* _group;
    QPushButton* _onTouch;
    QPushButton* _always;
    QPushButton* _off;
    QLabel* _policyHint;
    QPushButton* _test;
};

} // namespace tavlo
