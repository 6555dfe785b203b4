#pragma once

#include "invoice_fixture.h"

#include "devices/device_fakes.h"

#include "tavlo/core/app_error.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/ui/editor_page.h"
#include "tavlo/ui/invoice/invoice_editor.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo::test {

// The screen an editor serves, holding the one save guard as the invoice page does.
class EditorScreen : public EditorPage {
public:
    using EditorPage::beginSave;
    using EditorPage::EditorPage;
};

// The editor over a shown screen and its state, with the prints, drawer pulses and close requests
// recorded instead of sent.
class EditorTest : public InvoiceTest {
public:
    // A new editor on a fresh state; `start` opens it as the screen does and waits for the load.
    InvoiceEditor& openEditor(int type, std::optional<QString> guid = std::nullopt,
        std::optional<qint64> heldId = std::nullopt, bool start = true)
    {
        state.emplace(type, std::move(guid), heldId);
        state->settings = settings.get();
        page = new EditorScreen(root());
        page->show();
        editor
            = new InvoiceEditor(*state, page, [screen = page](std::function<void()> onEnd, bool printAfter) {
                  return screen->beginSave(std::move(onEnd), printAfter);
              });
        editor->output.roll = [this](const Settings&, const ReceiptDoc& doc, int copies, bool) {
            printed.push_back({ QStringLiteral("thermal"), doc.number(), copies });
            return QtFuture::makeReadyFuture();
        };
        editor->output.a4 = [this](const Settings&, const ReceiptDoc& doc, int copies, bool) {
            printed.push_back({ QStringLiteral("a4"), doc.number(), copies });
            return QtFuture::makeReadyFuture();
        };
        editor->output.pdf = [this](const Settings&, const ReceiptDoc& doc, bool) {
            printed.push_back({ QStringLiteral("pdf"), doc.number(), 1 });
            return QtFuture::makeReadyFuture();
        };
        auto drawer = std::make_unique<FakeCashDrawer>(scope->devices());
        drawer->onSend = [this](const Settings&) {
            ++kicks;
            return drawerFails
                ? db::failedFuture<void>(std::make_exception_ptr(AppError(QStringLiteral("no port"))))
                : QtFuture::makeReadyFuture();
        };
        scope->devices().setDrawer(std::move(drawer));
        QObject::connect(
            editor, &InvoiceEditor::closeRequested, [this](bool result) { closes.push_back(result); });
        QObject::connect(editor, &InvoiceEditor::changed, [this] { ++changes; });
        if (start) {
            editor->didChangeDependencies();
            spinUntil([this] { return !state->loading; });
        }
        return *editor;
    }

    // A line of the item in its base unit.
    void addLine(const db::ItemView& item, double qty, double price, double dis = 0)
    {
        state->lines.emplace_back(item, 1, 1, item.mat.uid, QStringLiteral("قطعة"), qty, price, 0, dis);
    }

    // The number the next invoice of the type gets: 1 while none was ever written.
    qint64 nextNumber(int type) { return await(database->posting().nextInvoiceNumber(type)); }

    // Posts a document of one base-unit line straight through the database.
    db::InvoiceHead post(int type, const db::ItemView& item, double quant, double price,
        std::optional<qint64> party = std::nullopt, int howBill = 1)
    {
        db::InvoiceHead h(db::newGuid(), QDateTime::currentDateTime(), nextNumber(type), type);
        h.howBill = howBill;
        h.csId = party;
        h.total = quant * price;
        h.matTotal = h.total;
        db::MatMovesCompanion m;
        m.mid = item.mat.mid;
        m.quant = quant;
        m.price = price;
        return await(database->posting().saveInvoice(h, { m }));
    }

    qint64 party(const QString& name, double maxBalance = 0, qint64 cid = 0, int mType = 1)
    {
        db::CustSuppCompanion row;
        row.aNa = name;
        row.mType = mType;
        row.maxBalance = maxBalance;
        row.cid = cid;
        return await(database->ledger().saveParty(std::move(row)));
    }
    db::Party partyRow(qint64 mid) { return *await(database->ledger().partyById(mid)); }

    qint64 addCurrency(const QString& code, double price)
    {
        db::CListCompanion row;
        row.aNa = code;
        row.code = code;
        row.price = price;
        return await(database->ledger().saveCurrency(std::move(row)));
    }

    // Waits until the host shows a dialog with that name.
    QDialog* waitDialog(const QString& key)
    {
        spinUntil([&] { return dialog(key) && dialog(key)->isVisible(); });
        return dialog(key);
    }

    struct Printed {
        QString paper;
        qint64 number = 0;
        int copies = 0;
    };
    InvoiceEditor* editor = nullptr;
    EditorScreen* page = nullptr;
    std::vector<Printed> printed;
    std::vector<bool> closes;
    int kicks = 0;
    bool drawerFails = false;
};

} // namespace tavlo::test
