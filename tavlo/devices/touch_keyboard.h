#pragma once

#include <QObject>

namespace tavlo {

class Settings;

// When the system's touch keyboard is shown. `inset` is the height of the window it covers, in
// logical pixels; `insetChanged` tells the screens' inset wrapper. Until the policy lands, the
// keyboard is never shown and the inset stays 0.
class TouchKeyboard : public QObject {
    Q_OBJECT
public:
    // The scope's keyboard policy.
    static TouchKeyboard& instance();

    // Keeps the settings (on every call).
    virtual void bind(Settings* settings);
    Settings* bound() const { return _settings; }
    int inset() const { return _inset; }
    // The setting "touchKeyboard" ("off" when unbound).
    QString mode() const;
    // At exit: the hooks go and the keyboard is hidden.
    virtual void stop();

signals:
    void insetChanged(int inset);

private:
    Settings* _settings = nullptr;
    int _inset = 0;
};

} // namespace tavlo
