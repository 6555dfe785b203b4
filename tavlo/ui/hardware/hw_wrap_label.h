#pragma once

#include <QHash>
#include <QLabel>
#include <QString>

namespace tavlo {

// A wrapping plain-text label that remembers its height for each width it was asked for. A
// layout asks a wrapping label again and again while the list of device cards settles, and each
// answer of QLabel's lays the text out anew (Arabic shaping included); the answers stay until the
// text or the font changes.
class HwWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit HwWrapLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QHash<int, int> _heights;
    mutable QString _for;
};

} // namespace tavlo
