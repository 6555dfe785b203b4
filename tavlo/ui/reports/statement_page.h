#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/services/currency_book.h"
#include "tavlo/services/grid_col.h"
#include "tavlo/services/report_table.h"
#include "tavlo/ui/page.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FoldSection;
class GridExportButton;
class OneLineLabel;
class RangeBar;
template <typename T> class DataGrid;

// The account statement of one customer or supplier over a period; without a party the user picks
// one, without a period it runs from the first day of the current month to now.
//
// Every balance is worked out as the customer owes it (debit raises it) and shown negated for a
// supplier, so that a positive figure is what the shop owes. Each change of the party, the period
// or the cash flag starts a new load without waiting for the one running; only the answer of the
// latest load is shown. UI thread only.
class StatementPage : public Page {
    Q_OBJECT
public:
    // One grid line: the opening line has no row.
    struct Line {
        std::optional<db::LedgerRow> row;
        // The running balance after the line, as shown.
        double balance = 0;
        QDateTime date;
    };

    explicit StatementPage(std::optional<db::Party> party = std::nullopt,
        std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt,
        QWidget* parent = nullptr);
    ~StatementPage() override;

    // The party shown now; the period the page was opened with (none: the default one).
    const std::optional<db::Party>& party() const { return _party; }
    std::optional<QDate> from() const { return _givenFrom; }
    std::optional<QDate> to() const { return _givenTo; }

    // ---- The state.
    // 1 customer, 2 supplier.
    int kind() const { return _kind; }
    QDateTime periodFrom() const { return _from; }
    QDateTime periodTo() const { return _to; }
    bool showCash() const { return _withCash; }
    bool busy() const { return _busy; }
    // The rows and the opening balance of the last answer applied, in customer sign.
    const std::vector<db::LedgerRow>& rows() const { return _rows; }
    double opening() const { return _opening; }
    // Answers applied so far.
    int applied() const { return _applied; }

    // ---- The changes, as the controls make them.
    // Another kind clears the party and the rows; nothing is loaded.
    void setKind(int kind);
    // A party (or none) and a new load.
    void setParty(const std::optional<db::Party>& party);
    void setPeriod(const QDateTime& from, const QDateTime& to);
    void setShowCash(bool on);
    // The party picker of the kind shown; a picked party is loaded.
    void pickParty();

    // Whether the grid groups its lines by month.
    bool grouped() const;
    std::optional<ReportTable> table() const;
    // As the "Share as text" entry.
    void shareText();
    // The one-line summary of the closed filters.
    QString filterSummary() const;

    // The CSV text of a rate: 10 decimals less the trailing zeros and a bare point.
    static QString rateExport(double rate);

    // ---- The controls, for tests.
    quv::QuvAppBar* appBar() const { return _bar; }
    GridExportButton* exportButton() const { return _export; }
    FoldSection* filtersSection() const { return _filters; }
    RangeBar* rangeBar() const { return _range; }
    QProgressBar* progressBar() const { return _progress; }
    QPushButton* partyField() const { return _partyField; }
    QPushButton* cashChip() const { return _cashChip; }
    // The centred "Select party" text, or the grid.
    QWidget* bodyShown() const;
    DataGrid<Line>* grid() const { return _grid; }

protected:
    void load() override;

private:
    struct Answer;

    double _sign() const { return _kind == 1 ? 1.0 : -1.0; }
    void _apply(const Answer& answer);
    // Brings the controls in line with the state; the grid too when asked (or when there is none).
    void _render(bool withGrid);
    void _renderGrid();

    std::optional<db::Party> _party;
    std::optional<QDate> _givenFrom;
    std::optional<QDate> _givenTo;
    int _kind = 1;
    QDateTime _from;
    QDateTime _to;
    bool _withCash = true;
    std::vector<db::LedgerRow> _rows;
    double _opening = 0;
    QHash<qint64, QString> _methods;
    CurrencyBook _book;
    bool _busy = false;
    int _applied = 0;

    quv::QuvAppBar* _bar = nullptr;
    GridExportButton* _export = nullptr;
    FoldSection* _filters = nullptr;
    QPushButton* _customerButton = nullptr;
    QPushButton* _supplierButton = nullptr;
    QPushButton* _partyField = nullptr;
    OneLineLabel* _partyName = nullptr;
    QPushButton* _cashChip = nullptr;
    RangeBar* _range = nullptr;
    QProgressBar* _progress = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _selectText = nullptr;
    QWidget* _gridHolder = nullptr;
    QVBoxLayout* _gridColumn = nullptr;
    DataGrid<Line>* _grid = nullptr;
    bool _gridGrouped = false;

private:
    bool _foreign(const Line& line) const;
    // The breakdown of a mixed payment, else the empty text.
    QString _paid(const db::LedgerRow& row) const;
    QString _payMethodText(const Line& line) const;
    // Opens the document of a line; the statement reloads once it closes.
    void _openDoc(const Line& line);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // ---- What the page shows, worked out from the state.
    // The grid lines, the opening line first.
    std::vector<Line> _lines() const;
    // The closing balance as shown.
    double _closing() const;
    std::vector<GridCol<Line>> _columns() const;
    // "January 2025" in the interface language, Western digits.
    QString _month(const QDate& date) const;
    QString _text() const;
};

} // namespace tavlo
