#pragma once

#include <QFuture>
#include <QPoint>
#include <QWidget>

#include <map>
#include <optional>

class QAbstractButton;
class QLabel;

namespace tavlo {

class ClampedLabel;
class InvoiceLines;
class L;
class StockRow;
struct InvoiceLine;
struct InvoiceState;

// The card of one invoice line: the item, the detail line (unit, price, discount, tax, answers),
// the stock on a new document, the quantity control and the amount after discount. A tap opens
// the line editor; a sideways drag (mouse, or touch through the mouse events it gives) of 40 % of
// the card's width removes the line.
//
// The card holds no state: every operation changes the document's state and then reports
// through the line operations' `changed` (queued, so that the screen may replace the card that
// was pressed). It finds its line by the line's key; once the line is gone it does nothing.
// The card itself is one stop of the Tab chain; its buttons take no focus, so that a press on
// them leaves the focus where it was (the code field, at the counter).
class LineCard : public QWidget {
    Q_OBJECT
public:
    // `taken`: the base-unit quantity of each item on the whole document, computed once per build.
    LineCard(InvoiceState& state, InvoiceLines& lines, const InvoiceLine& line,
        const std::map<qint64, double>& taken, QWidget* parent = nullptr);

    quint64 lineKey() const { return _key; }

    // The detail line of a line: unit, price, discount, tax and answers.
    static QString detailText(const InvoiceState& state, const L& l, const InvoiceLine& line);

    ClampedLabel* nameLabel() const { return _name; }
    QLabel* detailLabel() const { return _detail; }
    StockRow* stockRow() const { return _stock; }
    // Null for a weighed item.
    QAbstractButton* minusButton() const { return _minus; }
    QAbstractButton* plusButton() const { return _plus; }
    QLabel* qtyLabel() const { return _qty; }
    // Null unless the item is weighed.
    QAbstractButton* weighButton() const { return _weigh; }
    QLabel* amountLabel() const { return _amount; }
    // The sideways offset of the card while it is dragged; the swipe background shows then.
    int swipeOffset() const { return _offset; }
    QWidget* swipeBackground() const { return _back; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // With the focus (Tab): Enter or Space opens the line editor, + and - step the quantity,
    // Delete removes the line.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _alignDetail();
    void _moveTo(int offset);

    InvoiceState& _state;
    InvoiceLines& _lines;
    quint64 _key;
    QWidget* _back;
    QWidget* _front;
    ClampedLabel* _name = nullptr;
    QLabel* _detail = nullptr;
    StockRow* _stock = nullptr;
    QAbstractButton* _minus = nullptr;
    QAbstractButton* _plus = nullptr;
    QLabel* _qty = nullptr;
    QAbstractButton* _weigh = nullptr;
    QLabel* _amount = nullptr;
    std::optional<QPoint> _pressAt;
    bool _dragging = false;
    int _offset = 0;

private:
    // One more or one less; one less at a quantity of 1 or below removes the line.
    static void _step(InvoiceState& state, InvoiceLines& lines, quint64 lineKey, int delta);
    // A completed swipe.
    static void _remove(InvoiceState& state, InvoiceLines& lines, quint64 lineKey);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Weighs the line again, starting from its weight; a result sets its weight and price.
    static QFuture<void> _reweigh(InvoiceState& state, InvoiceLines& lines, quint64 lineKey);
};

} // namespace tavlo
