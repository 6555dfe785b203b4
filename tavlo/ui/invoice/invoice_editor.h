#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_types.h"
#include "tavlo/db/save_checks.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/documents/read_only_state.h"
#include "tavlo/services/printing.h"
#include "tavlo/ui/sale/invoice_output.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class L;
class SaveRun;
class Settings;
struct ControlContext;
struct InvoiceState;
struct UiText;

// The invoice editor's life around its document: opening (devices, lists, the defaults of a new
// document, a stored invoice loaded back), the header operations (party, currency, rate, header
// discount mode, the invoice a return refers to), the per-store stock figures, and saving,
// printing, deleting and the cash drawer. Device releases happen in `dispose`, once each.
//
// Lives as a child of the editor's screen and works on the screen's state, which must outlive
// it. The database, the settings and the texts are looked up through the access scope above the
// screen on every use. After every wait an operation goes on only while the screen is still
// there; once it is gone nothing more happens and the operation's future completes cancelled.
// Failures of reads and writes are logged and shown in the snack bar. UI thread only.
class InvoiceEditor : public QObject {
    Q_OBJECT
public:
    // Begins a save on the guard of the page the editor serves (`EditorPage::beginSave`): the
    // running save, or null while another runs. The page and the editor see the same save.
    using BeginSave = std::function<std::shared_ptr<SaveRun>(std::function<void()> onEnd, bool printAfter)>;

    InvoiceEditor(InvoiceState& state, QWidget* screen, BeginSave beginSave);
    ~InvoiceEditor() override;

    // Where prints go; tests put in their own. The drawer is the scope's (CashDrawer::kick).
    InvoiceOutput output;
    // Reads a held ticket into the state (opening with a held ticket and no stored invoice);
    // without it the editor only binds itself to the ticket's id.
    std::function<QFuture<void>(qint64 hid)> loadTicket;

    // ---- Opening
    // The first call only: starts the load and acquires the devices the settings ask for.
    void didChangeDependencies();
    // Resets the state to a new document of the page's type.
    QFuture<void> defaults();
    // Ends loading: the page becomes editable and the store's stock is read.
    void doneLoading();
    QFuture<void> loadStoreStock();
    // Releases the devices acquired at opening, each once.
    void dispose();

    // A deleted invoice (or one that could not be read completely) opens for viewing and printing
    // only: save and delete refuse.
    bool readOnly() const { return _readOnly.readOnly(); }
    // A save begun here runs, from its first check to its end.
    bool saveRunning() const;

    // ---- Header
    void setParty(const std::optional<db::Party>& party);
    void changeCurrency(const std::optional<db::Currency>& currency, bool manual = true);
    void rateTyped(double value);
    void setInvDisMode(bool isPercent);
    QFuture<void> pickReturnLink();

    // ---- Save, print, delete, drawer
    QFuture<void> save(bool printAfter = false);
    // "thermal", "a4" or "pdf"; none takes the setting "printPaper".
    QFuture<void> print(const std::optional<QString>& mode = std::nullopt);
    QFuture<void> openDrawer();
    QFuture<void> deleteRow();

signals:
    // The state changed: the screen rebuilds.
    void changed();
    // The code field should take the focus.
    void codeFocusRequested();
    // The page should close: true after a save, false after a delete.
    void closeRequested(bool result);

private:
    bool _shown() const { return !_screen.isNull(); }
    ControlContext _control() const;
    const L& _l() const;
    Settings& _settings() const;
    QString _text(const UiText& text) const;
    QString _text(const UiText& text, const QStringList& args) const;
    void _snack(const QString& text);
    void _failed(std::exception_ptr error, const std::optional<QString>& prefix = std::nullopt);

    // Opening steps.
    void _loadFailed(std::exception_ptr error);
    QFuture<void> _loadDocument();
    void _loadBack(const db::InvoiceHead& stored);
    void _loadBackMoney(const db::InvoiceHead& stored, std::optional<db::Currency> currency);
    QFuture<void> _loadBackLines(const std::vector<db::MatMove>& moves);
    QFuture<std::vector<db::UnitOption>> _unitsOf(const db::ItemView& item);

    // What the checks left for the write: the head the check's own job wrote, or the items the
    // sale takes below zero, for the question.
    struct Checked {
        std::optional<db::InvoiceHead> written;
        QStringList shortItems;
    };
    // Save steps, in order (`_save` runs them).
    void _refuse(const QString& message);
    void _showSaving(bool saving);
    bool _passesPlainChecks();
    std::optional<QString> _plainChecks();
    db::SaveCheckAsk _checkAsk() const;
    QFuture<db::CheckedSave> _checkOrWrite(SaveRun& run);
    Checked _judge(db::CheckedSave answer);
    QFuture<bool> _confirmShortStock(const QStringList& names);
    QFuture<db::InvoiceHead> _write(SaveRun& run, std::optional<db::InvoiceHead> written);
    void _saved(const SaveRun& run, const db::InvoiceHead& written);
    void _drawerForSale(const SaveRun& run);
    QFuture<void> _kickDrawer(bool sayDone);
    std::vector<db::MatMovesCompanion> _lineRows() const;
    void _fillHead(db::InvoiceHead& head) const;
    db::InvoiceHead _headToWrite() const;

    InvoiceState& _state;
    QPointer<QWidget> _screen;
    BeginSave _beginSave;
    // The save begun here, while it lives.
    std::weak_ptr<SaveRun> _running;
    // A deleted invoice says so before a partly loaded one (the other editors' order is the other
    // way round).
    ReadOnlyState _readOnly;

private:
    QFuture<void> _load();
    QFuture<void> _offerListRate();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    ReceiptDoc _receiptDoc() const;
    QList<ReceiptRow> _receiptExtra() const;
};

} // namespace tavlo
