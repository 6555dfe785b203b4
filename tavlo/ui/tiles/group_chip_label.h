#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace tavlo {

// The label of one group chip: the name at size 15 and, when a count is given, "(count)" at size
// 13 in the text colour at 70 % opacity, 5 apart. On a known fill the count takes as much more
// opacity as it needs to stay readable there (4.5:1).
class GroupChipLabel : public QWidget {
    Q_OBJECT
public:
    GroupChipLabel(const QString& name, std::optional<qint64> count, QWidget* parent = nullptr);

    void setCount(std::optional<qint64> count);
    // The text colour and the fill the label stands on, as its chip paints them.
    void setInk(const QColor& text, const QColor& fill);
    QString name() const;
    // "(" + the count + ")", or empty without a count.
    QString countText() const;
    QLabel* nameLabel() const { return _name; }
    QLabel* countLabel() const { return _count; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintCount();

    QColor _ink;
    QColor _fill;
    QLabel* _name;
    QLabel* _count;
};

} // namespace tavlo
