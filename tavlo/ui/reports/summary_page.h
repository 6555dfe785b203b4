#pragma once

#include "tavlo/db/report_types.h"
#include "tavlo/ui/page.h"

#include <QDateTime>
#include <QFont>
#include <QFuture>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class RangeBar;

// The daily summary: the money figures of a period on one page, with the profit after expenses
// and damaged goods, shared as text. One query per period: drawing the page again for any other
// reason asks nothing new.
class SummaryPage : public Page {
    Q_OBJECT
public:
    explicit SummaryPage(QWidget* parent = nullptr);

    QDateTime from() const { return _from; }
    QDateTime to() const { return _to; }
    // As the period bar reports a change.
    void setPeriod(const QDateTime& from, const QDateTime& to);
    // How many queries the page has asked so far.
    int asked() const { return _asked; }
    // Whether the figures' fonts were warmed off screen while a query ran.
    bool warmed() const { return _warmed && _warmStep < 0; }
    // The answer on show; none while it is awaited.
    const std::optional<db::PeriodSummary>& shown() const { return _shown; }

    static QString summaryText(const L& l, const QString& shopName, const QString& symbol,
        const QDateTime& from, const QDateTime& to, const db::PeriodSummary& summary);
    // The profit of the sales less expenses and damaged goods.
    static double netProfit(const db::PeriodSummary& summary)
    {
        return summary.grossProfit - summary.expenses - summary.damaged;
    }
    // As a tap on "Share".
    void share();

    RangeBar* rangeBar() const { return _range; }
    quv::QuvAppBar* appBar() const { return _bar; }
    // The amount shown in the row with this key ("sum.sales", "sum.net", ...), as drawn.
    QString rowAmount(const QString& key) const;
    QColor rowColour(const QString& key) const;
    QString documentsLine() const;

protected:
    void load() override;
    // A failing query leaves the progress indicator in place; the failure is only logged.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The answer's steps, each apart from the others: the figures made (`_show`), laid out off
    // screen at the width they will have (`_layOut`), put on screen and painted (`_showMade`).
    void _show(const db::PeriodSummary& summary);
    void _layOut();
    void _showMade();
    void _warmFigures();
    QString _documentsLine(const db::PeriodSummary& summary) const;
    // The rows of the figures, added to figureColumn.
    void _fill(QVBoxLayout* figureColumn, const db::PeriodSummary& summary, const QString& documents);
    void _clearFigures();

    QDateTime _from;
    QDateTime _to;
    std::optional<std::pair<QDateTime, QDateTime>> _askedFor;
    QFuture<db::PeriodSummary> _query;
    int _asked = 0;
    bool _warmPending = false;
    bool _warmed = false;
    // The faces of the figures, each with a text of its own, as `_fill` sets them.
    std::vector<std::pair<QFont, QString>> _figureFaces() const;
    // The face the warming takes next; -1 once none is left or the warming was given up.
    int _warmStep = 0;
    std::optional<db::PeriodSummary> _shown;
    // The answer made, not yet on screen.
    std::optional<db::PeriodSummary> _made;
    quv::QuvAppBar* _bar;
    RangeBar* _range;
    QStackedWidget* _stack;
    QScrollArea* _scroll;
    QProgressBar* _progress;
    QWidget* _figures;
    QVBoxLayout* _figureColumn;

private:
    // The query of the current period: the one asked before for the same (from, to), else a new
    // one.
    QFuture<db::PeriodSummary> _summaryNow();
    // The text "Share" hands on.
    QString _text(const db::PeriodSummary& summary) const;
};

} // namespace tavlo
