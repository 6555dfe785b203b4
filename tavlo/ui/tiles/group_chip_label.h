#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace tavlo {

// The label of one group chip: the name at size 15 and, when a count is given, "(count)" at size
// 13 in the text colour at 70 % opacity, 5 apart.
class GroupChipLabel : public QWidget {
    Q_OBJECT
public:
    GroupChipLabel(const QString& name, std::optional<qint64> count, QWidget* parent = nullptr);

    void setCount(std::optional<qint64> count);
    QString name() const;
    // "(" + the count + ")", or empty without a count.
    QString countText() const;
    QLabel* nameLabel() const { return _name; }
    QLabel* countLabel() const { return _count; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintCount();

    QLabel* _name;
    QLabel* _count;
};

} // namespace tavlo
