#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/services/report_table.h"
#include "tavlo/ui/grid/data_grid.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/parties/party_rows.h"

#include <QDateTime>
#include <QFuture>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FoldSection;
class GridExportButton;
class PartyFilterRow;
class RangeBar;

// Every customer and supplier with its balance over a period, on two tabs (1 customers,
// 2 suppliers), filtered in memory by a search, the balance and the time since the last document.
// Both kinds come from one query per load: when the page opens (the memo's last answer for the
// period first), when the period changes and when a page it opened closes. It writes nothing:
// rows open the statement, the card and the vouchers. Query failures go to the application's
// error report; the page keeps the rows it had.
class PartiesPage : public Page {
    Q_OBJECT
public:
    using Row = db::PartyPeriodRow;
    using Clock = std::function<QDateTime()>;

    explicit PartiesPage(int kind = 1, QWidget* parent = nullptr);
    ~PartiesPage() override;

    // The moment the inactivity filter counts back from; the system clock unless a test put in
    // another.
    void setClock(Clock clock);

    // As the user's choices.
    void setPeriod(const QDateTime& from, const QDateTime& to);
    void setTab(int kind);
    void setSearch(const QString& text);
    void setStatus(PartyStatus status);
    void setInactiveDays(int days);
    void tapRow(const Row& row);
    void addParty();

    QDateTime from() const { return _from; }
    QDateTime to() const { return _to; }
    const PartyFilter& filter() const { return _filter; }
    bool busy() const { return _busy; }
    // How many loads were started so far.
    int loadsAsked() const { return _asked; }
    const std::vector<Row>& rows(int kind) const;
    // What the export button hands on: the filtered rows of the current tab in name order.
    std::optional<ReportTable> exportTable() const;
    QString summaryLine() const;

    quv::QuvAppBar* appBar() const { return _bar; }
    QTabBar* tabBar() const { return _tabs; }
    DataGrid<Row>* grid(int kind) const { return kind == 2 ? _suppliers : _customers; }
    FoldSection* filterSection() const { return _section; }
    PartyFilterRow* filterRow() const { return _filterRow; }
    RangeBar* rangeBar() const { return _range; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* statusBox() const { return _statusBox; }
    QComboBox* inactivityBox() const { return _inactivityBox; }
    QProgressBar* progress() const { return _progress; }
    GridExportButton* exportButton() const { return _export; }
    QPushButton* addButton() const { return _add; }

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _take(const db::PartyPeriods& answer);
    void _redraw();
    void _fillStatuses();
    void _placeAdd();
    QDateTime _now() const;

    int _startKind;
    QDateTime _from;
    QDateTime _to;
    PartyFilter _filter;
    std::map<int, std::vector<Row>> _rows;
    bool _busy = true;
    int _asked = 0;
    int _answered = 0;
    QDateTime _askedFrom;
    QDateTime _askedTo;
    bool _hasAnswer = false;
    bool _memoTried = false;
    bool _filling = false;
    Clock _clock;

    quv::QuvAppBar* _bar = nullptr;
    QTabBar* _tabs = nullptr;
    FoldSection* _section = nullptr;
    RangeBar* _range = nullptr;
    PartyFilterRow* _filterRow = nullptr;
    QLineEdit* _search = nullptr;
    QComboBox* _statusBox = nullptr;
    QComboBox* _inactivityBox = nullptr;
    QProgressBar* _progress = nullptr;
    QStackedWidget* _stack = nullptr;
    DataGrid<Row>* _customers = nullptr;
    DataGrid<Row>* _suppliers = nullptr;
    GridExportButton* _export = nullptr;
    QPushButton* _add = nullptr;

private:
    // Loads both kinds for the period; unless quiet, the busy bar shows until the answer.
    void _load(bool quiet = false);
    std::vector<Row> _filtered(int kind) const;
    static bool _overLimit(const Row& row) { return PartyRows::overLimit(row); }
    std::vector<GridCol<Row>> _columns(int kind) const;
    // Waits until the page behind `closed` has gone, then loads again with the busy bar.
    template <typename T> void _open(QFuture<T> closed)
    {
        act(std::move(closed), [this](const auto&...) { _load(); });
    }

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    QList<GridMenuEntry<Row>> _actions(const Row& row);
    int _type() const;
};

} // namespace tavlo
