#pragma once

#include "tavlo/db/ledger_types.h"

#include <QFuture>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace tavlo {

// Asks for an amount in another currency and gives it converted into the document's currency
// `cur` (none: the main currency) at the document's `rate`, rounded to cents. None when no other
// currency exists, on Cancel and for an amount of 0; `context` is the screen (its access scope
// gives the texts, the main symbol and the dialog host).
QFuture<std::optional<double>> convertAmount(QWidget* context, const std::vector<db::Currency>& currencies,
    const std::optional<db::Currency>& cur, double rate);

// The trailing button of an amount input that fills it from `convertAmount`.
class ConvertButton : public QToolButton {
    Q_OBJECT
public:
    // None with fewer than two currencies.
    static ConvertButton* maybe(QLineEdit* controller, std::vector<db::Currency> currencies,
        std::optional<db::Currency> cur, double rate, std::function<void()> onConverted = {},
        QWidget* parent = nullptr);

    // What a press does; the controller gets the converted amount.
    void press();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeTexts();

    ConvertButton(QLineEdit* controller, std::vector<db::Currency> currencies,
        std::optional<db::Currency> cur, double rate, std::function<void()> onConverted, QWidget* parent);

    QPointer<QLineEdit> _controller;
    std::vector<db::Currency> _currencies;
    std::optional<db::Currency> _cur;
    double _rate;
    std::function<void()> _onConverted;
};

} // namespace tavlo
