#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace tavlo {

class Settings;

// Two segments: the amount (shown by `label`, usually a currency symbol) and "%". It shows the
// mode it is given and keeps none of its own: choosing the other segment calls `onChanged` with
// that mode, and the owner shows the new one with setPct.
class DiscountModeToggle : public QWidget {
    Q_OBJECT
public:
    DiscountModeToggle(
        bool isPct, const QString& label, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    // The toggle of the settings page for one document type: it shows and stores the setting
    // "disPercent." and the type.
    static DiscountModeToggle* forDocType(
        Settings& settings, int docType, const QString& label, QWidget* parent = nullptr);

    bool isPct() const { return _isPct; }
    void setPct(bool isPct);
    void setLabel(const QString& label);

    QPushButton* amountSegment() const { return _amount; }
    QPushButton* percentSegment() const { return _percent; }

private:
    void _choose(bool pct);
    void _show();

    bool _isPct;
    std::function<void(bool)> _onChanged;
    QPushButton* _amount;
    QPushButton* _percent;
};

} // namespace tavlo
