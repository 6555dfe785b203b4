#pragma once

#include "tavlo/db/report_types.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tavlo {

class FitLabel;
class TodaySource;
namespace db {
class AppDatabase;
}

// The home screen's card of the current local day: the net sales with the number of sales, and
// the cash box of all time. It reloads on every write to the invoice and voucher tables and one
// second after each local midnight; at most one query runs at a time, and any number of requests
// during it cost exactly one more. A tap opens the daily summary. UI thread only.
class TodayCard : public QWidget {
    Q_OBJECT
public:
    // Figures come from `source` (the database's own when null), which must outlive the card.
    explicit TodayCard(QWidget* parent = nullptr, TodaySource* source = nullptr);
    ~TodayCard() override;

    // The local time the card goes by; tests pin it. Set before the card is shown.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    // As a tap: opens the daily summary.
    void open();

    const std::optional<db::TodaySummary>& summary() const { return _summary; }
    bool loading() const { return _loading; }
    bool again() const { return _again; }
    // The figure box texts as drawn: "dash.today.sales" or "dash.today.box".
    QString valueText(const QString& key) const;
    QString subText(const QString& key) const;
    // When the armed midnight timer fires, in the card's clock; none while unarmed.
    std::optional<QDateTime> midnightDue() const { return _midnightDue; }

    // The value text of an amount: isolated left to right, then the currency symbol.
    static QString amountText(double amount, const QString& symbol);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _takeDatabase();
    void _runOnce();
    void _render();
    QWidget* _statBox(
        const QString& key, char32_t icon, int colour, const QString& label, FitLabel** value, QLabel** sub);

    TodaySource* _source;
    std::function<QDateTime()> _now;
    db::AppDatabase* _db = nullptr;
    QMetaObject::Connection _notices;
    ShellTimers::Id _midnight = 0;
    std::optional<QDateTime> _midnightDue;
    std::optional<db::TodaySummary> _summary;
    bool _loading = false;
    bool _again = false;
    bool _started = false;
    FitLabel* _sales = nullptr;
    FitLabel* _box = nullptr;
    QLabel* _salesSub = nullptr;
    QLabel* _boxSub = nullptr;

private:
    // Asks for the figures; while a query runs, asks once more when it ends.
    void _load();
    // Arms the one-shot timer for one second after the next local midnight.
    void _atMidnight();
};

} // namespace tavlo
