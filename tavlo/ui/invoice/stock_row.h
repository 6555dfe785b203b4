#pragma once

#include <QString>
#include <QWidget>

#include <map>

class QLabel;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class InvoiceLines;
class L;
class OneLineLabel;
struct InvoiceLine;
struct InvoiceState;

// The stock of a line's item on a new document, under the line: red with an error icon when the
// document takes more of the item out than the store holds.
class StockRow : public QWidget {
    Q_OBJECT
public:
    // None on a stored invoice and while the item has no stock figure. `taken`: the base-unit
    // quantity of each item on the whole document.
    static StockRow* maybe(const InvoiceState& state, const InvoiceLines& lines, const L& l,
        const InvoiceLine& line, const std::map<qint64, double>& taken, QWidget* parent = nullptr);

    // A row of the stock text, red and with the icon when short (the line editor's hint too).
    StockRow(const QString& text, bool isShort, QWidget* parent = nullptr);

    void setStock(const QString& text, bool isShort);
    bool isShort() const { return _short; }
    QString text() const;

private:
    bool _short = false;
    quv::QuvGlyph* _icon;
    OneLineLabel* _label;
};

} // namespace tavlo
