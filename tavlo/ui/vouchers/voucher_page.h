#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/documents/voucher_state.h"
#include "tavlo/ui/editor_page.h"
#include "tavlo/ui/sale/invoice_output.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class CalendarDatePicker;
class ConvertButton;
class CurrencyField;
class DateField;
class NumField;
class PayMethodField;
class RateField;
struct UiText;

// The editor of one receipt voucher (type 7) or payment voucher (type 8): a new one, maybe with
// its party preset, or a stored one by GUID. It closes itself after a successful save or delete.
//
// A voucher stored as deleted opens for viewing and printing only: save and delete refuse with a
// message, since writing it again would report a save for a row that stays deleted. One save runs
// at a time; a second request while the first waits is ignored. After every wait an operation
// goes on only while the page is still on screen. UI thread only.
class VoucherPage : public EditorPage {
    Q_OBJECT
public:
    VoucherPage(int pType, std::optional<QString> guid = std::nullopt,
        std::optional<db::Party> party = std::nullopt, QWidget* parent = nullptr);
    ~VoucherPage() override;

    // Pushes the editor on the navigator above `from`; the future finishes when the page goes.
    static QFuture<void> open(QWidget* from, int pType, std::optional<QString> guid = std::nullopt,
        std::optional<db::Party> party = std::nullopt);

    // Where prints go; tests put in their own.
    InvoiceOutput output = InvoiceOutput::standard(this);

    VoucherState& state() { return _state; }
    const VoucherState& state() const { return _state; }

    // The text of the linked-invoice field.
    QString linkText() const;
    quv::QuvAppBar* appBar() const { return _bar; }
    // Refreshes every control from the state.
    void rebuild();

signals:
    // The page closes after a save (true) or a delete (false).
    void finished(bool saved);

protected:
    void load() override;
    bool deletedDocument() const override { return _state.isDeleted(); }

private:
    // What a save writes under: the row's GUID and number.
    struct Writing {
        QString guid;
        qint64 number = 0;
    };

    bool _shown() const { return !closing(); }
    QString _text(const UiText& text) const;
    void _snack(const QString& text);
    void _close(bool saved);
    // A flow whose failures show while the page is on screen.
    Flow _shownFlow();
    void _doneLoading();
    // A load that ended before all was read.
    void _loadEnded();
    // Save steps, in order (`_save` runs them).
    void _showSaving(bool saving);
    bool _passesChecks();
    QFuture<void> _offerListRate();
    QFuture<qint64> _number();
    QFuture<qint64> _write(Writing& writing, qint64 number);
    void _wrote(const Writing& writing, qint64 pid);
    void _saved(const std::optional<db::Voucher>& stored);
    void _lookUpLink();
    void _refreshConvert();
    void _build();

    VoucherState _state;
    std::optional<QString> _guid;
    std::optional<db::Party> _presetParty;
    bool _started = false;
    // What the last write stored, so that a save retried after a failed read-back updates that
    // row instead of adding another.
    std::optional<qint64> _writtenPid;
    std::optional<QString> _writtenGuid;
    qint64 _writtenNumber = 0;

    std::unique_ptr<CalendarDatePicker> _datePicker;
    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _printAction = nullptr;
    QToolButton* _deleteAction = nullptr;
    QWidget* _loadingView = nullptr;
    QWidget* _scroll = nullptr;
    QWidget* _form = nullptr;
    DateField* _date = nullptr;
    QButtonGroup* _targetGroup = nullptr;
    QPushButton* _targetButtons[3] = { nullptr, nullptr, nullptr };
    QLabel* _expenseCaption = nullptr;
    QPushButton* _expenseField = nullptr;
    QLabel* _partyCaption = nullptr;
    QPushButton* _partyField = nullptr;
    CurrencyField* _currency = nullptr;
    qint64 _currencyShown = -1;
    PayMethodField* _payMethod = nullptr;
    RateField* _rateField = nullptr;
    NumField* _amount = nullptr;
    ConvertButton* _convert = nullptr;
    QString _convertKey;
    QLabel* _mainLine = nullptr;
    QLineEdit* _note = nullptr;
    QLabel* _linkCaption = nullptr;
    QPushButton* _linkField = nullptr;
    std::optional<QString> _linkLooked;
    QString _linkFound;
    QPushButton* _saveButton = nullptr;
    QPushButton* _savePrintButton = nullptr;

private:
    // ---- The operations; each future finishes once the operation ended, however it ended.
    QFuture<void> _load();
    QFuture<void> _pickParty();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _setCurrency(const std::optional<db::Currency>& currency, double rate = 0);
    void _setParty(const std::optional<db::Party>& party);
    void _setTarget(VoucherTarget target);
    QFuture<void> _pickInvoice();
    QFuture<void> _pickExpense();
    QFuture<void> _save(bool printAfter = false);
    QFuture<void> _print();
    QFuture<void> _delete();
};

} // namespace tavlo
