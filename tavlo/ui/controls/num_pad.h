#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTimer;

namespace tavlo {

// The set of inputs for which the system's touch keyboard must never come up (the keypad serves
// them). Kept by the touch keyboard policy.
class KeyboardExclusions {
public:
    virtual ~KeyboardExclusions() = default;
    virtual void exclude(QWidget* input) = 0;
    virtual void include(QWidget* input) = 0;
};

// An on-screen keypad for touch terminals that types into a fixed list of number inputs: the one
// that last took the focus, the first one before any did. The first key after a field took the
// focus replaces its text. The keypad never takes the focus itself.
class NumPad : public QWidget {
    Q_OBJECT
public:
    // Key values, also the object names of the keys.
    static inline const QString backspaceKey = QStringLiteral("⌫");

    explicit NumPad(
        QList<QLineEdit*> fields, KeyboardExclusions* exclusions = nullptr, QWidget* parent = nullptr);
    ~NumPad() override;

    // A tap on the key with this value ("0".."9", "." or backspaceKey).
    void press(const QString& key);
    // A long press on backspace: empties the current field.
    void longPressBackspace();

    int currentField() const { return _current; }
    bool replaceNext() const { return _replaceNext; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void detach();
    void write(const QString& text);
    QLineEdit* current() const;

    QList<QPointer<QLineEdit>> _fields;
    KeyboardExclusions* _exclusions;
    int _current = 0;
    bool _replaceNext = true;
    bool _attached = false;
    QTimer* _holdTimer = nullptr;
    bool _held = false;
};

} // namespace tavlo
