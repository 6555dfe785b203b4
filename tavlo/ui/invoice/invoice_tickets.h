#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_types.h"
#include "tavlo/documents/held_ticket_json.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

struct ControlContext;
struct InvoiceState;
class InvoiceLines;

// The invoice editor's held tickets: the document as ticket JSON and back, Hold, keeping the
// current ticket, switching between tickets, deleting one, and the park when the page is left.
//
// Lives as a child of the editor's screen and works on the screen's state (and on the line
// operations for the items' units), which must outlive it. The database, the settings and the
// texts are looked up through the access scope above the screen on every use. Once the screen is
// gone nothing more happens and the futures complete cancelled. Failures of reads and writes are
// logged and shown in the snack bar; a ticket that cannot be read opens as nothing, with a
// message, and is left in the table untouched. UI thread only.
class InvoiceTickets : public QObject {
    Q_OBJECT
public:
    InvoiceTickets(InvoiceState& state, InvoiceLines& lines, QWidget* screen);

    // The editor's own steps that a switch runs: the reset to a new document of the page's type,
    // and the end of loading. The screen wires them.
    std::function<QFuture<void>()> defaults;
    std::function<void()> doneLoading;

    // The Hold action: asks for a name, writes the ticket and asks for the page to close.
    QFuture<void> holdTicket();
    // Keeps the current ticket, then shows the given one, or a new empty document for none.
    QFuture<void> switchTicket(std::optional<qint64> hid);
    // Deletes a ticket after confirmation; the shown one leaves an empty new document.
    QFuture<void> deleteTicket(const db::HeldInvoice& row);
    // Run by the screen once the page has been left: parks a new sale with lines that was not
    // parked, not saving and not loading. The write is not waited for.
    void parkOnLeave();
    // Reads the ticket into the state and resolves its lines; a missing ticket applies nothing.
    // Always completes normally: failures are shown here, and an unreadable ticket is unbound.
    QFuture<void> loadTicket(qint64 hid);

    // The keys of the ticket read that the editor does not know.
    const TicketJson& extra() const { return _extra; }

signals:
    // The state changed: the screen rebuilds.
    void changed();
    // After a Hold: the page closes with no result.
    void closeRequested();

private:
    bool _shown() const { return !_screen.isNull(); }
    ControlContext _control() const;
    void _failed(std::exception_ptr error);
    // A ticket that could not be read: the editor lets go of it, and says why.
    void _letGo(qint64 hid);
    void _sayUnreadable(qint64 hid, std::exception_ptr error);
    // The ticket's fields and lines, with the answers of its reads.
    void _applyTicket(const TicketJson& object, const std::optional<std::optional<db::Party>>& party,
        const std::optional<db::Currency>& currency, const std::vector<std::optional<db::ItemView>>& items);
    void _finishLoading();
    // Writes the document to its ticket, or creates one and binds it.
    QFuture<void> _writeTicket(const QString& label, const QString& text);
    QFuture<void> _runDefaults();

    InvoiceState& _state;
    InvoiceLines& _lines;
    QPointer<QWidget> _screen;
    TicketJson _extra = TicketJson::object();

private:
    // The party's Arabic name, empty without party.
    QString _label() const;
    // Completes the lines read from a ticket: the tax rate of today, and the unit of lines that
    // carry no unit name.
    QFuture<void> _resolveParkedLines();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The document as ticket JSON, in the editor's key order; keys of the ticket it was read from
    // that the editor does not know follow them unchanged.
    TicketJson _toJson() const;
    // Applies a ticket object to the state in one step once its party, currency and items are
    // read. Appends to the lines (callers empty them first). A damaged object fails with
    // DamagedTicketError and a failed read with its error; neither changes the state.
    QFuture<void> _fromJson(const TicketJson& object);
    // Writes the document to its ticket, creates one, or deletes an emptied one.
    QFuture<void> _persistTicket();
};

} // namespace tavlo
