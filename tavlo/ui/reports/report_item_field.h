#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavlo {
class L;
}

namespace tavlo {

// The item choice of the stock reports: a caption "By item" over a field that shows the chosen
// item's name or "All items"; a tap on it asks the page to pick an item. At its end a clear
// button while an item is chosen, else a search icon that does nothing.
class ReportItemField : public QWidget {
    Q_OBJECT
public:
    ReportItemField(
        const L* l, std::function<void()> onPick, std::function<void()> onClear, QWidget* parent = nullptr);

    // The chosen item's name; empty for all items.
    void setItem(const QString& name);

    QPushButton* field() const { return _field; }
    QToolButton* endButton() const { return _end; }
    bool clearShown() const { return _chosen; }

private:
    const L* _l;
    std::function<void()> _onPick;
    std::function<void()> _onClear;
    bool _chosen = false;
    QLabel* _caption;
    QPushButton* _field;
    QToolButton* _end;
};

} // namespace tavlo
