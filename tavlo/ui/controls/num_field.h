#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tavlo {

class L;

// The error line of a number input, or none: an empty text is never an error.
std::optional<QString> numberProblem(const L* l, const QString& text);

// The settings of a number input, fixed when it is made.
struct NumFieldOptions {
    bool allowNegative = false;
    bool autofocus = false;
    bool enabled = true;
    std::optional<QString> errorText;
    std::optional<QColor> fillColor;
    // Called on every edit by the user with the number read, or none.
    std::function<void(std::optional<double>)> onChanged;
    QString suffix;
    QWidget* suffixIcon = nullptr; // taken over by the field
};

// The one number input. Only digits (Western, Arabic-Indic, Persian), the point, the comma and
// their Arabic forms get in (and the minus with `allowNegative`); the text runs left to right and
// is never reformatted. Once the user has edited it, the field shows its own problem, else the
// caller's error text.
class NumField : public QWidget {
    Q_OBJECT
public:
    NumField(const L* l, const QString& label, NumFieldOptions options = NumFieldOptions(),
        QWidget* parent = nullptr);

    // The input; it holds the text and serves as the keypad's field.
    QLineEdit* input() const { return _input; }
    QString text() const;
    void setText(const QString& text);
    void setErrorText(std::optional<QString> errorText);
    // For fields whose caption or unit follow a choice made elsewhere.
    void setLabel(const QString& label);
    void setSuffix(const QString& suffix);
    // A trailing control made for the input itself (a convert button fills it), so it can only
    // come after the field; taken over by the field.
    void setSuffixIcon(QWidget* icon);
    // The error line shown, empty when none.
    QString errorLine() const;
    std::optional<double> value() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshError();

    const L* _l;
    NumFieldOptions _options;
    bool _interacted = false;
    bool _focusedOnce = false;
    QLabel* _caption;
    QLineEdit* _input;
    QLabel* _suffix = nullptr;
    QLabel* _error;
};

} // namespace tavlo
