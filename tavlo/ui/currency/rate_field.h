#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

namespace tavlo {

class L;
class NumField;

// The values a rate input is made with.
struct RateFieldOptions {
    double rate = 1; // main-currency units per unit of the currency
    QString sym; // the currency's symbol
    QString mainSym;
    // Every valid rate typed, always as main-currency units per unit.
    std::function<void(double)> onChanged;
    bool autofocus = false;
    bool enabled = true; // the flip button shows only when enabled
    bool tinted = false; // filled with the foreign-currency tint
};

// The rate input. It shows the rate the way round that gives a number of 1 or more (one unit of
// the currency in main units, or one main unit in the currency) and can be flipped; whatever
// the direction, it reports main-currency units per unit. The caller names it ("invoiceRate",
// "voucherRate", "rate.edit", "currency.rate").
class RateField : public QWidget {
    Q_OBJECT
public:
    RateField(const L* l, RateFieldOptions options, QWidget* parent = nullptr);

    // The caller's rebuild: with the same symbols a rate equal to the last one taken or typed
    // leaves the text alone and another one is shown in the current direction; a changed symbol
    // chooses the direction again.
    void update(double rate, const QString& sym, const QString& mainSym);

    NumField* field() const { return _field; }
    QString text() const;
    // The input shows main-currency units first.
    bool inverse() const { return _inverse; }
    // The last rate taken or typed, as main-currency units per unit.
    double rate() const { return _rate; }
    // Shows the same rate the other way round (the flip button).
    void flip();

private:
    void _take(double x, bool chooseDirection);
    QString _label() const;

    const L* _l;
    RateFieldOptions _options;
    NumField* _field = nullptr;
    QToolButton* _flip = nullptr;
    bool _inverse = false;
    double _rate = 0;
};

} // namespace tavlo
