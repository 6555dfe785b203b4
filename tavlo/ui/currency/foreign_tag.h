#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

namespace tavlo {

class OneLineLabel;

// The two colours of everything that marks a foreign currency, from the current palette.
struct Foreign {
    // The fill of foreign-currency fields, tags and pickers.
    static QColor soft();
    // Their text, icons and borders.
    static QColor ink();
    // The border: the ink at 45 % opacity.
    static QColor border();
};

// The tag of a document in a foreign currency: the exchange icon and the text in a tinted,
// rounded box. The caller names it ("invoiceForeign", "touchForeign").
class ForeignTag : public QFrame {
    Q_OBJECT
public:
    explicit ForeignTag(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    OneLineLabel* _label;
};

} // namespace tavlo
