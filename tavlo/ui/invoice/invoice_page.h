#pragma once

#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/editor_page.h"

#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class CurrencyDropdown;
class CurrencyField;
class ForeignTag;
class InvoiceEditor;
class InvoiceLines;
class InvoiceSheetImport;
class InvoiceTickets;
class InvoiceTotalsPanel;
class ItemTilePanel;
class NumField;
class PayMethodField;
class ScaleChip;
class RateField;
class StoreField;
class TicketBar;
struct InvoiceState;

// The invoice editor's screen for purchases (20), purchase returns (21), sales (22) and sale
// returns (23). It keeps no data of its own: it shows the document state, writes what the user
// picks or types back into it and calls the editor's operations. Every change of the state ends
// in one rebuild, run after the event that caused it, which refreshes every control in place and
// arranges the pieces anew only when the layout changes (window width, item tiles).
class InvoicePage : public EditorPage {
    Q_OBJECT
public:
    InvoicePage(int iType, std::optional<QString> guid = std::nullopt,
        std::optional<qint64> heldId = std::nullopt, QWidget* parent = nullptr);
    ~InvoicePage() override;

    // Pushes the editor on the navigator above `from`; true once the document was saved.
    static QFuture<bool> open(QWidget* from, int iType, std::optional<QString> guid = std::nullopt,
        std::optional<qint64> heldId = std::nullopt);

    InvoiceState& state() { return *_state; }
    InvoiceLines& lineOps() { return *_lines; }
    InvoiceEditor& editor() { return *_editor; }
    InvoiceTickets& tickets() { return *_tickets; }
    InvoiceSheetImport& sheetImport() { return *_sheetImport; }

    enum class Arrangement { Loading, TilesWide, Wide, Narrow };
    Arrangement arrangement() const;
    quv::QuvAppBar* appBar() const { return _bar; }
    ScaleChip* scaleChip() const { return _scaleChip; }
    QLineEdit* codeField() const { return _code; }
    InvoiceTotalsPanel* totalsPanel() const { return _totals; }
    ItemTilePanel* tilePanel() const { return _tilePanel; }
    TicketBar* ticketBar() const { return _ticketBar; }
    // The summary strip's text, empty while the strip is not shown; the strip shows it in up to
    // two lines, cut with an ellipsis (`summaryLabel`).
    QString summaryText() const;
    QLabel* summaryLabel() const { return _stripText; }
    bool headerFieldsShown() const;

    // The state changed: refresh the screen after the current event.
    void rebuild();
    // Runs a pending rebuild now.
    void rebuildNow();

signals:
    // The page closes; `saved` when a save ended it.
    void finished(bool saved);

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _buildAppBar();
    // The header, code entry, lines and totals, once.
    void _buildPieces();
    void _buildHeader();
    void _buildCodeEntry();
    void _arrange(Arrangement arrangement);
    // Arranges the pieces anew when the width, the tiles or the ticket mode asks for another way.
    void _arrangeIfStale();
    Arrangement _wantedArrangement() const;
    void _refreshAppBar();
    void _refreshHeader();
    void _refreshLines();
    // The keyboard's way through a sale: code field, the line cards, discount, Paid, Save.
    void _chainTabs();
    // The scroll area of the lines of an arrangement; it scrolls to a line just added.
    QScrollArea* _scrollOfLines(QWidget* inside);
    void _postDisplay();
    void _close(bool saved);
    void _openImport();
    void _saveByKey(bool printAfter);
    void _pickParty();
    void _lookUpLink();
    void _shortcut(const QKeySequence& keys, std::function<void()> run);
    QString _summaryStrip() const;
    QString _partyText() const;

    std::unique_ptr<InvoiceState> _state;
    std::unique_ptr<CalendarDatePicker> _datePicker;
    InvoiceLines* _lines = nullptr;
    InvoiceEditor* _editor = nullptr;
    InvoiceTickets* _tickets = nullptr;
    InvoiceSheetImport* _sheetImport = nullptr;
    // The arrangement the pieces are in; Loading before the first.
    Arrangement _arrangement = Arrangement::Loading;
    bool _rebuildPending = false;

    quv::QuvAppBar* _bar = nullptr;
    ScaleChip* _scaleChip = nullptr;
    CurrencyDropdown* _barCurrency = nullptr;
    QToolButton* _tilesToggle = nullptr;
    QToolButton* _drawer = nullptr;
    QToolButton* _import = nullptr;
    QToolButton* _hold = nullptr;
    QToolButton* _print = nullptr;
    QToolButton* _delete = nullptr;

    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
    QWidget* _loadingView = nullptr;
    TicketBar* _ticketBar = nullptr;

    // The header: strip and fields.
    QWidget* _header = nullptr;
    QFrame* _strip = nullptr;
    ForeignTag* _stripTag = nullptr;
    QLabel* _stripText = nullptr;
    QLabel* _stripChevron = nullptr;
    QWidget* _fields = nullptr;
    ForeignTag* _fieldsTag = nullptr;
    DateField* _date = nullptr;
    QPushButton* _cashButton = nullptr;
    QPushButton* _creditButton = nullptr;
    QLabel* _partyCaption = nullptr;
    QPushButton* _party = nullptr;
    QToolButton* _partyClear = nullptr;
    StoreField* _store = nullptr;
    CurrencyField* _currency = nullptr;
    PayMethodField* _payMethod = nullptr;
    RateField* _rate = nullptr;
    QWidget* _deliveryRow = nullptr;
    QComboBox* _delivery = nullptr;
    NumField* _deliveryFee = nullptr;
    QPushButton* _link = nullptr;
    QString _linkText;
    std::optional<QString> _linkLooked;
    QLineEdit* _note = nullptr;

    QWidget* _codeRow = nullptr;
    QLineEdit* _code = nullptr;
    QToolButton* _addItem = nullptr;
    QToolButton* _submit = nullptr;

    QWidget* _linesBox = nullptr;
    QVBoxLayout* _linesColumn = nullptr;
    // The number of lines the last build showed: a new line is scrolled into view.
    size_t _linesShown = 0;
    bool _toNewest = false;
    QPointer<QScrollArea> _linesScroll;
    InvoiceTotalsPanel* _totals = nullptr;
    ItemTilePanel* _tilePanel = nullptr;

private:
    // The text of the document currency and its rate, none in the main currency.
    std::optional<QString> _foreignText() const;
};

} // namespace tavlo
