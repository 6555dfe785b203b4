#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tavlo {

// One issue of a device card: its sentence and, when the catalogue has a longer explanation, a
// "Details" toggle that unfolds it under the sentence. A card keeps its lines and hands them new
// texts as its result changes, so a result coming in makes no widgets.
class HwIssueLine : public QWidget {
    Q_OBJECT
public:
    explicit HwIssueLine(QWidget* parent = nullptr);

    // A long text that is blank or the sentence itself gives no toggle. A new sentence folds the
    // explanation again.
    void setIssue(const QString& text, const QString& longText, const QString& toggleText);

    QString text() const { return _textShown; }
    QString longText() const { return _longShown; }
    bool hasToggle() const;
    bool isOpen() const { return _open; }
    void setOpen(bool open);
    QLabel* textLabel() const { return _text; }
    QPushButton* toggleButton() const { return _toggle; }
    QLabel* longLabel() const { return _long; }

private:
    QLabel* _text;
    QPushButton* _toggle;
    QLabel* _long;
    QString _textShown;
    QString _longShown;
    bool _open = false;
};

} // namespace tavlo
