#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace quv {
class CoatCard;
}

namespace tavlo {

class L;
namespace db {
class AppDatabase;
}

// The home screen's card of exchange rates: one tile per currency other than the main one, two
// to a row, each with its rate and whether it was set today ("Today HH:mm") or on an earlier day
// ("Last set yyyy-MM-dd" in the warning colour). It shows the answer memo's list at once, then
// follows the live currencies; with no currency besides the main one it takes no room. The words
// "Today" turn into "Last set" one second after local midnight without any action. A tap on a
// tile edits its rate, a tap on the header opens the currencies page, both behind the settings
// lock of "currencies". UI thread only.
class RatesCard : public QWidget {
    Q_OBJECT
public:
    explicit RatesCard(QWidget* parent = nullptr);
    ~RatesCard() override;

    // The local time the card goes by; tests pin it. Set before the card is shown.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    // The third line of a tile: "Today HH:mm" or "Last set yyyy-MM-dd".
    static QString whenText(const L& l, const QDateTime& updatedAt, const QDateTime& now);

    // As a tap on the header / on the tile of `cid`.
    void openCurrencies();
    void editRate(qint64 cid);

    // The live currencies as last answered, main first.
    const std::vector<db::Currency>& currencies() const { return _rows; }
    // The currencies that have a tile, in order.
    std::vector<db::Currency> tiled() const;
    // The card is drawn (there is a currency besides the main one).
    bool showsCard() const;
    // A tile's widgets by its position: "rates.tile.<i>" with ".name", ".quote", ".when".
    QWidget* tile(int index) const;
    QString nameText(int index) const;
    QString quoteText(int index) const;
    QString whenText(int index) const;
    // The tile's third line carries the warning colour.
    bool warned(int index) const;
    // Where a tile sits in the card's grid.
    QPair<int, int> cell(int index) const;
    // When the armed midnight timer fires, in the card's clock; none while unarmed.
    std::optional<QDateTime> midnightDue() const { return _midnightDue; }
    // How many times the tiles were drawn; streams made since the card started.
    int renders() const { return _renders; }
    int streams() const { return _streams; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _takeDatabase();
    void _take(const std::vector<db::Currency>& rows);
    void _render();
    QWidget* _tile(int index, const db::Currency& currency);

    std::function<QDateTime()> _now;
    db::AppDatabase* _db = nullptr;
    std::unique_ptr<db::QueryStream<std::vector<db::Currency>>> _list;
    std::vector<db::Currency> _rows;
    ShellTimers::Id _midnight = 0;
    std::optional<QDateTime> _midnightDue;
    bool _started = false;
    int _renders = 0;
    int _streams = 0;
    quv::CoatCard* _card = nullptr;
    QGridLayout* _grid = nullptr;
    QList<QWidget*> _tiles;

private:
    // The local year, month and day of `at` are those of `now`.
    static bool _isToday(const QDateTime& at, const QDateTime& now);
    // Arms the one-shot timer for one second after the next local midnight.
    void _atMidnight();
};

} // namespace tavlo
