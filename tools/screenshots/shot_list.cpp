/*
 * Builds the ordered list of screens to photograph, together with the steps that bring the running
 * program to each of them. An entry's prepare step writes settings or files into the run's support
 * folder before the start; its open step then drives the live widgets by object name until the
 * ready widget can show. The steps share helpers that load the sample shop, walk from the home
 * tiles to a page or dialog, and wait on futures while events keep running. Helpers that load data
 * look for the dashboard, so loading comes before any other page is opened. The first sample load
 * of the process is kept as a file, and later screens copy its rows instead of loading again.
 */
#include "shot.h"
#include "shot_printed.h"
#include "shot_steps.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/mats_row.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/items_import_plan.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/pdf_page_format.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/bulk_delete/delete_items_page.h"
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/expense_sheet.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/search_sheet.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/currency/convert_amount.h"
#include "tavlo/ui/currency/list_rate.h"
#include "tavlo/ui/custdisplay/cust_display_idle.h"
#include "tavlo/ui/custdisplay/cust_display_preview_page.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/hardware/hardware_check_page.h"
#include "tavlo/ui/hardware/hw_device_card.h"
#include "tavlo/ui/hardware/hw_test_question.h"
#include "tavlo/ui/hardware/pole_finder_dialog.h"
#include "tavlo/ui/imports/count_import_dialog.h"
#include "tavlo/ui/imports/invoice_import_dialog.h"
#include "tavlo/ui/maintenance/maintenance_page.h"
#include "tavlo/ui/repair/data_repair_dialog.h"
#include "tavlo/ui/repair/widget_backup_dialogs.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/scale_labels/scale_settings_page.h"
#include "tavlo/ui/settings/items_import_dialog.h"
#include "tavlo/ui/settings/olvane_import_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/shell/settings_lock.h"
#include "tavlo/ui/shell/start_notices.h"
#include "tavlo/ui/stock_docs/damaged_list_page.h"
#include "tavlo/ui/stock_docs/opening_import_dialog.h"
#include "tavlo/ui/tiles/group_chips.h"
#include "tavlo/ui/tiles/item_tile_panel.h"
#include "tavlo/ui/touch/touch_sale_page.h"
#include "tavlo/ui/transfers/transfers_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>

#include <stdexcept>
#include <tuple>

namespace tavlo::shots {

namespace {

// The dashboard's context: where the shared dialogs of the home screen open from.
ControlContext homeContext()
{
    // The result of this wait is not used. The lookup after it decides, so a home page that never
    // shows ends the run through qFatal instead of handing a null widget to the callers.
    waitShown(QStringLiteral("dashboardPage"));
    QWidget* home = findShown(QStringLiteral("dashboardPage"));
    if (!home)
        qFatal("screenshots: the dashboard is not shown");
    return ContextX::control(home);
}

// The sample data set as the first screen of this process loaded it, kept for the later ones:
// loading it through the program costs as much as the rest of a screen.
struct SampleCopy {
    // Owns the directory that holds `file`. QTemporaryDir removes the directory when it is
    // destroyed, so this must live as long as a later screen may still attach the copy.
    std::unique_ptr<QTemporaryDir> folder;
    // Empty until a backup has been completed, which is how `loadSampleData` tells the first load
    // of the process from a later one.
    QString file;
    // Read from the settings after the first load. `loadSampleData` writes it back when a later
    // run's settings still hold 0, because copying table rows does not go through the settings.
    qint64 defaultUnit = 0;
};

// The one record of this process. It is built on first use and destroyed at exit, and the
// temporary folder with the database copy is removed along with it.
SampleCopy& sampleCopy()
{
    static SampleCopy copy;
    return copy;
}

// Runs one statement straight on the connection, binding `value` when given: the context keeps
// its statements prepared, and a statement kept over the attached copy would hold it attached.
void runStatement(sqlite3* handle, const QString& sql, const QString& value = {})
{
    // Stays null if the preparation fails. sqlite3_finalize accepts null, so success and failure
    // can share the same way out below.
    sqlite3_stmt* statement = nullptr;
    // A length of -1 makes SQLite read up to the terminating zero. It compiles just the first
    // statement of the text, so `sql` has to hold a single one.
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr);
    const QByteArray bound = value.toUtf8();
    // An empty value means that the statement has no parameter, so an empty text cannot be bound
    // through this function. The index 1 is the `?1` of the SQL text, and SQLITE_TRANSIENT makes
    // SQLite take its own copy of the bytes.
    if (rc == SQLITE_OK && !value.isEmpty())
        rc = sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
    // One loop covers all outcomes. SQLITE_OK from preparing or binding starts it, SQLITE_ROW
    // keeps it going with the rows thrown away, and SQLITE_DONE or an error code ends it. When
    // preparing or binding has failed, `rc` is already an error and no step is made.
    while (rc == SQLITE_OK || rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    // Runs on the error path too, ahead of the throw, so no statement is left open on the
    // connection.
    sqlite3_finalize(statement);
    // `rc` still holds the result of the last step and not that of the finalize. Anything but
    // SQLITE_DONE becomes an exception with the SQL text and the connection's message, which is
    // what lets `copySampleRows` roll back and detach.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(
            qPrintable(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(handle)))));
}

// Every row of the kept copy in place of the fresh database's own, in one transaction. The
// triggers only keep the recost tail and the meta table, so those two are written last, and the
// row counters after every insert.
void copySampleRows(db::DbContext& c, const QString& file)
{
    // Works on the connection behind the context, the one that has the program's own database as
    // `main`. The BEGIN further down fails inside an open transaction, so the caller must not have
    // one running here.
    sqlite3* handle = c.handle();
    // `kept` is the schema name under which the copy can be addressed beside `main`. The path goes
    // in as a bound value, so quotes or spaces in it need no escaping.
    runStatement(handle, QStringLiteral("ATTACH DATABASE ?1 AS kept"), file);
    // Declared ahead of the try blocks because the names are needed once more at the end, when the
    // context is told which tables were written.
    QStringList tables;
    // This outer try guards the attachment and the inner one the transaction. A failure between
    // BEGIN and COMMIT therefore passes both handlers in turn: first the rollback, then the
    // detach, then the caller.
    try {
        sqlite3_stmt* list = nullptr;
        // A comparison in ORDER BY yields 0 or 1, and 0 sorts first. Ordinary tables are 0 in all
        // three comparisons and come first, by name; `tblTavloMeta` follows, then `TavloFifoTail`,
        // and `sqlite_sequence` is last because it is the leading sort key.
        if (sqlite3_prepare_v2(handle,
                "SELECT name FROM kept.sqlite_master WHERE type = 'table' ORDER BY name = 'sqlite_sequence', "
                "name = 'TavloFifoTail', name = 'tblTavloMeta', name",
                -1, &list, nullptr)
            == SQLITE_OK) {
            // SQLite may reuse the text buffer at the next step, so the name is copied into a
            // QString at once. Reading the full list first also means that no table is changed
            // while this query is still open.
            while (sqlite3_step(list) == SQLITE_ROW)
                tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0))));
        }
        sqlite3_finalize(list);
        // IMMEDIATE asks for the write lock here and not at the first DELETE, so a conflict over
        // the lock comes up before any row has been touched.
        runStatement(handle, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // Moves the foreign key checks to the commit, so that a table can be emptied or filled
            // before the tables it refers to. SQLite resets this setting at the end of the
            // transaction, which is why it is set after BEGIN.
            runStatement(handle, QStringLiteral("PRAGMA defer_foreign_keys = ON"));
            for (const QString& table : tables) {
                // Table names cannot be bound as parameters, so the name goes into the SQL text
                // itself, in the double quotes that mark an identifier.
                const QString quoted = u'"' + table + u'"';
                // Empties the table first. A fresh database already has rows of its own, which
                // would otherwise stay beside the copied ones or collide with their keys.
                runStatement(handle, QStringLiteral("DELETE FROM main.%1").arg(quoted));
                // `SELECT *` fills the columns by position, so both databases must have the same
                // tables with the same column order. They do as long as the copy comes from the
                // same program build, which holds here because this process made it.
                runStatement(handle, QStringLiteral("INSERT INTO main.%1 SELECT * FROM kept.%1").arg(quoted));
            }
            // The postponed foreign key checks happen here. A violation makes the commit fail, the
            // statement throws, and the rollback below puts back all the former rows.
            runStatement(handle, QStringLiteral("COMMIT"));
        } catch (...) {
            // Undoes the deletes as well as the inserts, so the program keeps the rows it had
            // before. The bare `throw` then passes on the original exception.
            runStatement(handle, QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        runStatement(handle, QStringLiteral("DETACH DATABASE kept"));
        throw;
    }
    // Has to come after the commit: SQLite refuses to detach a database that an open transaction
    // is still using.
    runStatement(handle, QStringLiteral("DETACH DATABASE kept"));
    // The rows were changed by statements run straight on the handle, past the context's own
    // methods, so the changed tables are reported to it by hand.
    c.markWritten(tables);
}

template <typename T> T waitFor(QFuture<T> future)
{
    // Waits in slices of 20 so that the event loop runs in between. A plain blocking wait would
    // hold up this thread, and with it any continuation or widget update that is queued for it.
    while (!future.isFinished())
        settle(20);
    // A future without a value has no result to return, so the branch that does not fit `T` is
    // left out at compile time. The future has finished by now, so neither call blocks; both pass
    // on an exception with which the work ended.
    if constexpr (!std::is_void_v<T>)
        return future.result();
    else
        future.waitForFinished();
}

// Loads the sample data set into the running program's database and waits for it.
void loadSampleData()
{
    // Home must be showing, since the scope that leads to the database and the settings is found
    // through the dashboard widget. Steps that need sample data therefore call this before they
    // open another page.
    waitShown(QStringLiteral("dashboardPage"));
    QWidget* home = findShown(QStringLiteral("dashboardPage"));
    if (!home)
        qFatal("screenshots: the dashboard is not shown");
    AppScope& scope = AppScope::of(home);
    SampleCopy& copy = sampleCopy();
    // The first screen of the process takes this branch: it loads the set through the program and
    // then keeps a copy. Later screens find `file` filled and take the other one.
    if (copy.file.isEmpty()) {
        waitFor(SampleData::load(scope.db(), scope.settings()));
        auto folder = std::make_unique<QTemporaryDir>();
        const QString file = folder->filePath(QStringLiteral("sample.sqlite"));
        // Without a usable temporary folder nothing is recorded. The data is still loaded for this
        // screen, `copy.file` stays empty, and the next screen goes the long way again.
        if (folder->isValid()) {
            // The backup has to be complete before the record is filled in, because a non-empty
            // `copy.file` is taken as the promise that the file can be attached.
            waitFor(scope.db().backupTo(file));
            // Moving the folder into the static record keeps the directory on disk after this
            // block ends. Path, folder and unit are assigned together, so they belong to the same
            // load.
            copy = { std::move(folder), file, scope.settings().defaultUnit() };
        }
    } else {
        // The lambda gets its own copy of the path, so the work does not depend on the shared
        // record while it runs.
        const QString file = copy.file;
        waitFor(scope.db().run([file](db::DbContext& c) { copySampleRows(c, file); }));
        // The settings start afresh in a later run while the units arrive with the copied rows, so
        // the default is put back here. A default that is already set is left alone.
        if (scope.settings().defaultUnit() == 0)
            scope.settings().setDefaultUnit(copy.defaultUnit);
    }
    // Gives the open home page a moment to react to the new rows before the next step clicks on
    // something there.
    settle(300);
}

// The sample data set with a second store and two transfers to it: one done, one on the way.
void loadTransferSample()
{
    // This also proves that home is showing, since it ends the run otherwise. That is why the
    // lookup on the next line goes without a null check of its own.
    loadSampleData();
    AppScope& scope = AppScope::of(findShown(QStringLiteral("dashboardPage")));
    db::AppDatabase& data = scope.db();
    // A generic lambda, so one definition serves the different result types below. It ends in
    // `result()` and so fits futures that carry a value.
    const auto wait = [](auto future) {
        while (!future.isFinished())
            settle(20);
        return future.result();
    };
    // Both store numbers are needed before a transfer can be built: the main store is where the
    // goods leave, and the branch saved next is where they go.
    const qint64 main = wait(data.stock().mainStoreId());
    db::StocksCompanion branch;
    branch.aNa = QStringLiteral("فرع السوق");
    const qint64 to = wait(data.stock().saveStore(branch));
    // Either lookup can come back empty. The check below treats that as fatal, because the
    // transfer lines need the item numbers of real items.
    const std::optional<db::ItemView> first
        = wait(data.catalogue().itemByCode(QStringLiteral("6281000000001")));
    const std::optional<db::ItemView> second
        = wait(data.catalogue().itemByCode(QStringLiteral("6281000000009")));
    if (!first || !second)
        qFatal("screenshots: the sample items are missing");
    // The first round saves the transfer that is done, without a note; the second saves the one
    // still on its way, with a note. Apart from these two fields they are alike, which makes the
    // difference in state easy to see in the list.
    for (const bool twoStage : { false, true }) {
        db::TransferInput in;
        in.date = QDateTime::currentDateTime();
        in.from = main;
        in.to = to;
        // A whole quantity and a fractional one, 6 and 2.5, so that both forms of number appear in
        // the pictures.
        in.lines = { { .mid = first->mat.mid, .qty = 6.0 }, { .mid = second->mat.mid, .qty = 2.5 } };
        in.note = twoStage ? QStringLiteral("للعرض") : QString();
        in.twoStage = twoStage;
        wait(data.stock().saveTransfer(in));
    }
    settle(300);
}

// A customer who owes six figures at the start and seven after a payment to him two months ago,
// over all time, so that the lines stand in month groups: the statement's amount columns at
// their widest beside the group column.
void openLargeStatement()
{
    // The sample set is not loaded. The customer and the two vouchers made here are all that the
    // statement has to show, so the widths in the picture depend on these amounts alone.
    waitShown(QStringLiteral("dash.tile.statement"));
    db::AppDatabase& data = AppScope::of(findShown(QStringLiteral("dashboardPage"))).db();
    db::CustSuppCompanion customer;
    // Type 1 is a customer; `statement-sample` searches the parties for the same value.
    customer.mType = 1;
    customer.aNa = QStringLiteral("مؤسسة الشرق للتجارة");
    // The balance at the start. Following the figures through: 485,900, then 1,735,900 after the
    // payment of 1,250,000 to him, and 1,650,000 after he pays back 85,900.
    customer.fBalance = 485900;
    const qint64 mid = waitFor(data.ledger().saveParty(std::move(customer)));
    const QDate today = QDate::currentDate();
    // Both dates are counted from the first of the current month. Going back two months then lands
    // on a first again, whatever the length of the months between, and the two lines fall into
    // different month groups.
    const QDateTime first(QDate(today.year(), today.month(), 1), QTime(10, 0));
    for (const auto& [type, amount, date] :
        { std::tuple { DocCode::PaymentVoucher, 1250000.0, first.addMonths(-2) },
            std::tuple { DocCode::ReceiptVoucher, 85900.0, first } }) {
        db::TakePaymentsCompanion voucher;
        voucher.guid = db::newGuid();
        voucher.pType = type;
        // Asked for inside the loop and by voucher type, so each number is drawn after the voucher
        // before it has been saved.
        voucher.pNum = waitFor(data.posting().nextVoucherNumber(type));
        voucher.pDate = date;
        voucher.csId = mid;
        voucher.total = amount;
        voucher.lTotal = amount;
        // Awaited before the next round, so both vouchers are stored by the time the statement is
        // opened and does its reading.
        waitFor(data.posting().saveVoucher(std::move(voucher)));
    }
    // Read back from the database because the page wants a complete `db::Party`, while this
    // function has just the values it saved and the new number.
    const std::optional<db::Party> party = waitFor(data.ledger().partyById(mid));
    click(QStringLiteral("dash.tile.statement"));
    waitShown(QStringLiteral("statementPage"));
    auto* page = qobject_cast<StatementPage*>(findShown(QStringLiteral("statementPage")));
    if (!page || !party)
        qFatal("screenshots: the statement is not shown");
    // Taken before the party and the range are changed. The wait below asks for a higher count and
    // an idle page, so a load that ended earlier cannot be mistaken for the one that brings these
    // lines.
    const int before = page->applied();
    page->setParty(party);
    page->rangeBar()->chooseAllTime();
    if (!waitUntil([page, before] { return page->applied() > before && !page->busy(); }))
        qFatal("screenshots: the statement did not load");
    settle(300);
}

// The sale and purchase tiles open their document lists; a new document opens from the list's
// add button, with the code field focused.
void openNewInvoice(const QString& tile)
{
    // Two clicks lead to the document, and the target of each has to be on screen first. The add
    // button belongs to the list, so it cannot be looked for until the tile has opened that list.
    waitShown(tile);
    click(tile);
    waitShown(QStringLiteral("docListAdd"));
    click(QStringLiteral("docListAdd"));
    waitShown(QStringLiteral("invoiceCode"));
    // Callers go on with `typeIntoFocus`, which is given no field name. The code they type reaches
    // the invoice because the code field has the focus at this point.
    if (QWidget* field = findShown(QStringLiteral("invoiceCode")))
        field->setFocus();
}

// The touch invoice style and the shop's name, so that home offers the touch sale.
void writeTouchSettings(const ShotContext& ctx)
{
    QJsonObject values;
    values.insert(Settings::invoiceStyleKey(), QStringLiteral("touch"));
    writeSettings(ctx, values);
}

// The scale mode "device" without a port: the sale screens show the scale chip, and no worker
// runs that could change what `showScaleWeight` puts on it.
void writeScaleSettings(const ShotContext& ctx, QJsonObject values = {})
{
    // `values` arrives as a copy, so the caller's own keys are kept and the scale mode is added to
    // them. `touch-sale-scale` passes the touch style in this way; a scale mode already among the
    // values would be replaced.
    values.insert(Settings::scaleModeKey(), QStringLiteral("device"));
    writeSettings(ctx, values);
}

// A stable reading on the live scale, as the worker would deliver it.
void showScaleWeight()
{
    waitShown(QStringLiteral("scaleChip"));
    // There is one live scale for the whole process. The reading is given to it and not to a page,
    // so the same helper serves the ordinary sale and the touch sale.
    ScaleLive& live = ScaleLive::instance();
    // The connection is reported as ready before the first reading is given, the order in which a
    // scale that has just been connected would be heard from.
    live.onReady();
    ScaleRead reading;
    reading.ok = true;
    reading.weight = 1.25;
    reading.unit = QStringLiteral("kg");
    // Carries the same weight as the fields above it: 1.25 with the unit kg stands in the text as
    // `+001.250kg`. Keep them in step when the reading is changed.
    reading.raw = QStringLiteral("ST,GS,+001.250kg");
    live.onReading(reading);
    settle(300);
}

// The touch sale over the sample data, with the codes given typed through its code page.
void openTouchSale(const QStringList& codes)
{
    // The entry's prepare step must have written the touch invoice style. Home offers the touch
    // sale tile under that setting, and the wait after this looks for that tile.
    loadSampleData();
    waitShown(QStringLiteral("dash.tile.touchSale"));
    click(QStringLiteral("dash.tile.touchSale"));
    waitShown(QStringLiteral("touchScan"));
    auto* page = qobject_cast<TouchSalePage*>(findShown(QStringLiteral("touchSalePage")));
    if (!page)
        qFatal("screenshots: the touch sale screen is not shown");
    // The tiles and chips come from the catalogue after the screen shows.
    ItemTilePanel* tiles = page->tilePanel();
    // All four conditions count: an answer has come, at least one tile shows, and the chips have
    // their groups as well as their counts. Stopping at the first could let a picture through in
    // which the chips are still incomplete.
    if (!waitUntil([tiles] {
            return tiles->hasAnswer() && tiles->shownCount() > 0 && tiles->chips()->hasGroups()
                && tiles->chips()->hasCounts();
        }))
        qFatal("screenshots: the touch sale screen shows no tiles");
    // Adds up quantities instead of counting lines. A code scanned a second time may raise the
    // quantity of a line that is already there, and a line count would miss that.
    const auto pieces = [page] {
        double sum = 0;
        for (const TouchCartLine& line : page->state().cart)
            sum += line.qty;
        return sum;
    };
    for (const QString& code : codes) {
        // Read anew in each round, so the wait looks for a rise caused by this very code. With
        // three codes of one piece each, the rounds wait for more than 0, then more than 1, then
        // more than 2.
        const double before = pieces();
        click(QStringLiteral("touchScan"));
        waitShown(QStringLiteral("scanField"));
        typeInto(QStringLiteral("scanField"), code, true);
        // The next round opens the code page with the same button again, so the page of this round
        // has to be gone first.
        waitGone(QStringLiteral("scanField"));
        // A scanned code reaches the cart after its item is read; a weighed item's asks its weight.
        if (!waitUntil([&] { return pieces() > before || findShown(QStringLiteral("weightDialog")); }))
            qFatal("screenshots: the code %s did not reach the cart", qPrintable(code));
    }
    settle(300);
}

// A new sale with the first sample item, its line's editor opened by a tap on the line.
void openLineEditor()
{
    loadSampleData();
    openNewInvoice(QStringLiteral("dash.tile.sale"));
    typeIntoFocus(QStringLiteral("6281000000001"), true);
    // The line's card appears once the typed code has been turned into a line, so waiting for it
    // also confirms that the item was found.
    waitShown(QStringLiteral("lineCardFace"));
    settle(300);
    // The editor that opens is left to the caller. The `line-editor` entry names it as its ready
    // widget, while `line-editor-keypad` waits for it and then pauses for the layout.
    tap(QStringLiteral("lineCardFace"));
}

// The bulk delete pages over the sample data, pushed from home (the settings page's button asks
// for the admin password first). With `deleted`, the sales are deleted first, so the page offers
// its undo.
DeleteTransactionsPage* openDeleteTransactions(bool deleted)
{
    loadSampleData();
    DeleteTransactionsPage::open(findShown(QStringLiteral("dashboardPage")));
    // The page is up once its body shows. The body and not the page is waited for, so what lies
    // inside has arrived too.
    waitShown(QStringLiteral("wipe.body"));
    auto* page = qobject_cast<DeleteTransactionsPage*>(findShown(QStringLiteral("deleteTransactionsPage")));
    if (!page)
        qFatal("screenshots: the delete page is not shown");
    if (deleted) {
        // This call leads to a question first. The `delete-question` screen stops at that dialog;
        // here the OK button is pressed afterwards, and the sales are really deleted.
        page->_delete(db::WipeKind::sales);
        waitShown(QStringLiteral("wipeDialog"));
        click(QStringLiteral("okButton"));
        // Two signs are needed together: the undo button tells that there is something to take
        // back, and an idle page that the delete has ended. Either one alone could hold while the
        // work is still going on.
        if (!waitUntil([page] { return page->undoButton()->isVisible() && !page->busy(); }))
            qFatal("screenshots: the delete did not end");
    }
    settle(300);
    // Handed back because some entries carry on from here, with the question for a delete or for
    // the undo, through methods of the page itself.
    return page;
}

// Adds three new items to the sample shop and then pushes the item delete page straight from home,
// without the way through the settings.
void openDeleteItems()
{
    loadSampleData();
    // The sample's items all have movement: three without any show the ticked list too.
    AppScope& scope = AppScope::of(findShown(QStringLiteral("dashboardPage")));
    const QStringList names { QStringLiteral("كيس ورقي"), QStringLiteral("علبة هدايا"),
        QStringLiteral("شريط لاصق") };
    // The items are saved one at a time and awaited, so all three exist before the page is made
    // and reads its lists.
    for (int i = 0; i < names.size(); ++i) {
        db::MatsCompanion row;
        row.aNa = names[i];
        // Counting from 1 gives the codes 9900001, 9900002 and 9900003, so the three items do not
        // share one.
        row.code = QStringLiteral("990000%1").arg(i + 1);
        waitFor(scope.db().catalogue().saveItem(std::move(row), 1, 1));
    }
    if (Navigator* nav = Navigator::of(findShown(QStringLiteral("dashboardPage"))))
        nav->push(new DeleteItemsPage(nav));
    waitShown(QStringLiteral("pick.list"));
    settle(300);
}

// The settings page from home's tile (unless it is open already), with the section `key` unfolded.
void openSettingsSection(const QString& key)
{
    // Callers open several sections in a row. After the first call the settings page covers home,
    // whose tile can then no longer be clicked, so the way through the tile is taken just when the
    // page is not yet up.
    if (!findShown(QStringLiteral("settingsPage"))) {
        waitShown(QStringLiteral("dash.tile.settings"));
        click(QStringLiteral("dash.tile.settings"));
    }
    // A section's widget is named after its key: the key `scale` gives `fold:scale`. A key that is
    // misspelt finds no widget and ends the run below, with the key in the message.
    const QString name = QStringLiteral("fold:") + key;
    waitShown(name);
    auto* section = qobject_cast<FoldSection*>(findShown(name));
    if (!section)
        qFatal("screenshots: the settings section %s is not shown", qPrintable(key));
    // `toggle` flips the state. Without this check, a section that is open already, such as one
    // left open by an earlier step, would be folded up instead.
    if (!section->shownOpen())
        section->toggle();
    settle(300);
}

// The section of the settings page that holds an entry.
QString settingsSectionOf(const QString& entry)
{
    // A settings entry that is missing from this table yields an empty key, and
    // `openSettingsSection` would then look for a section named just `fold:`. A new settings list
    // therefore needs a row here before `openSettingsEntry` can reach it.
    static const QHash<QString, QString> sections {
        { QStringLiteral("settings.groups"), QStringLiteral("lists") },
        { QStringLiteral("settings.currencies"), QStringLiteral("lists") },
        { QStringLiteral("settings.payMethods"), QStringLiteral("lists") },
        { QStringLiteral("settings.expenses"), QStringLiteral("lists") },
        { QStringLiteral("settings.xcenter"), QStringLiteral("lists") },
        { QStringLiteral("settings.stores"), QStringLiteral("stores") },
        { QStringLiteral("settings.openingStock"), QStringLiteral("stores") },
        { QStringLiteral("printPreview"), QStringLiteral("printDesign") },
        { QStringLiteral("settings.about"), QStringLiteral("about") },
        { QStringLiteral("set.theme"), QStringLiteral("theme") },
    };
    return sections.value(entry);
}

// The settings page with the sections `keys` unfolded, scrolled to the first of them.
void openSettingsSections(const QStringList& keys)
{
    // All sections are unfolded before the page is scrolled, because unfolding one moves what lies
    // below it. `keys` must not be empty, as the scrolling further down takes its first element.
    for (const QString& key : keys)
        openSettingsSection(key);
    settle(300);
    // The first of them at the top.
    if (QWidget* first = findShown(QStringLiteral("fold:") + keys.first())) {
        // `mapTo` gives the section's place within the scrolled content, and a scroll value equal
        // to that y brings its upper edge to the top of the view. A section near the end goes as
        // far as the page allows: at y 900 with a maximum of 700, the bar stops at 700.
        if (auto* scroll = qobject_cast<QScrollArea*>(findShown(QStringLiteral("settingsScroll"))))
            scroll->verticalScrollBar()->setValue(first->mapTo(scroll->widget(), QPoint(0, 0)).y());
    }
    settle(300);
}

// A settings list: the settings page, then its entry.
void openSettingsEntry(const QString& entry, bool samples = true)
{
    // Loading comes first because it needs the dashboard, which the settings page covers from the
    // next step on. Pages that show no shop data, such as the theme and the about page, pass false
    // and save the time.
    if (samples)
        loadSampleData();
    // The entry lies inside a fold section and cannot be clicked while that is folded, so the
    // table above is asked which section to open for it.
    openSettingsSection(settingsSectionOf(entry));
    waitShown(entry);
    click(entry);
}

// A list page's add button, then the dialog it opens.
void openAddDialog(const QString& entry, const QString& add)
{
    // `samples` keeps its default here, so the list behind the dialog holds the sample shop's
    // rows.
    openSettingsEntry(entry);
    waitShown(add);
    click(add);
}

// A report of the reports menu.
void openReport(const QString& entry)
{
    // Loads no data itself. A caller that wants figures in the report loads the sample beforehand,
    // while home is still showing.
    waitShown(QStringLiteral("dash.tile.reports"));
    click(QStringLiteral("dash.tile.reports"));
    waitShown(entry);
    click(entry);
}

// The document list a home tile opens, over the sample data.
void openDocList(const QString& tile)
{
    loadSampleData();
    waitShown(tile);
    click(tile);
    // The list itself stays hidden behind its empty line when the kind has no documents.
    waitShown(QStringLiteral("docListAdd"));
    settle(300);
}

// Stands in for a database search and answers from four fixed rows. An empty text returns them
// all, any other text those whose title contains it, in either case: `sug` finds the sugar on an
// English screen. The codes are shown but not searched, so a full barcode finds none.
QFuture<SearchRows> sampleItems(const L& l, const QString& text)
{
    // Built on each call and not kept as a static, because the titles depend on the language of
    // `l`.
    const QList<SearchRow> all = {
        { inLang(l, "Sugar 1 kg", "سكر 1 كغ"), QStringLiteral("6281000000014"), {} },
        { inLang(l, "Rice, long grain, 5 kg bag", "رز طويل الحبة، كيس 5 كغ"), QStringLiteral("6281000000021"),
            {} },
        { inLang(l, "Sunflower oil 1.8 l", "زيت دوار الشمس 1.8 ل"), QStringLiteral("6281000000038"), {} },
        { inLang(l, "Tea, black, 100 bags", "شاي أسود، 100 كيس"), QStringLiteral("6281000000045"), {} },
    };
    QList<SearchRow> rows;
    for (const SearchRow& row : all) {
        if (text.isEmpty() || row.title.contains(text, Qt::CaseInsensitive))
            rows.append(row);
    }
    // The future is finished from the start, so the sheet gets its rows without any work in the
    // background.
    return QtFuture::makeReadyFuture(SearchRows::of(rows));
}

// The answer of a database operation, the event loop running meanwhile.
template <typename T> T awaitShot(QFuture<T> future)
{
    while (!future.isFinished())
        settle(20);
    return future.result();
}

// The sample data with a second currency, which the currency dialogs need; the currencies.
std::vector<db::Currency> loadSampleWithDollar()
{
    loadSampleData();
    db::AppDatabase& data = AppScope::of(findShown(QStringLiteral("dashboardPage"))).db();
    db::CListCompanion dollar;
    dollar.aNa = QStringLiteral("دولار");
    dollar.eNa = QStringLiteral("Dollar");
    dollar.code = QStringLiteral("USD");
    dollar.price = 13000;
    // Waited for before the list is read below, so the returned currencies include the dollar with
    // the number the database gave it.
    awaitShot(data.ledger().saveCurrency(std::move(dollar)));
    settle(300);
    // Callers get stored currencies and not the companion filled in above. `list-rate` searches
    // them for one that is not the main currency, and `convert-amount` passes the whole list on.
    return awaitShot(data.ledger().currencies());
}

// A count file of the sample items with the faults a shop's file has: a title row, a repeated
// item, a code no item has, a number Excel shortened, a negative and a missing quantity.
SheetData sampleCountSheet()
{
    SheetData sheet;
    sheet.name = QStringLiteral("Count");
    // The repeated item stands with 12 and with 3, so adding its rows up gives 15. Besides the
    // faults named above, the last row has a quantity but no code at all, which is the opposite of
    // the row before it, a code without a quantity.
    const QList<QStringList> cells { { QStringLiteral("Barcode"), QStringLiteral("Counted") },
        { QStringLiteral("6281000000001"), QStringLiteral("12") },
        { QStringLiteral("6281000000002"), QStringLiteral("4") },
        { QStringLiteral("6281000000001"), QStringLiteral("3") },
        { QStringLiteral("6281000000009"), QStringLiteral("7.5") },
        { QStringLiteral("6299999000017"), QStringLiteral("9") },
        { QStringLiteral("6.28E+12"), QStringLiteral("2") },
        { QStringLiteral("6281000000003"), QStringLiteral("-1") },
        { QStringLiteral("6281000000004"), QString() }, { QString(), QStringLiteral("5") } };
    // Row numbers start at 1 and include the title row, as a spreadsheet shows them: the titles
    // are row 1, and the first counted quantity, 12, is in row 2.
    int number = 1;
    for (const QStringList& row : cells)
        sheet.rows.append({ number++, row });
    return sheet;
}

// A new sale over the sample data with three lines, one item twice.
void openSaleWithLines()
{
    loadSampleData();
    openNewInvoice(QStringLiteral("dash.tile.sale"));
    // The second code is a different item, so the repeated one does not follow itself directly.
    for (const QString& code : { QStringLiteral("6281000000001"), QStringLiteral("6281000000009"),
             QStringLiteral("6281000000001") }) {
        // Goes to whatever has the focus, which `openNewInvoice` has put in the code field. The
        // pause after it gives the line time to be added before the next code is typed into the
        // same field.
        typeIntoFocus(code, true);
        settle(300);
    }
}

// Waits until the data repair dialog has finished its checks.
void waitRepairIdle()
{
    waitShown(QStringLiteral("dataRepair"));
    auto* dialog = qobject_cast<DataRepairDialog*>(findShown(QStringLiteral("dataRepair")));
    if (!dialog)
        qFatal("screenshots: the data repair dialog is not shown");
    // Waits for 15 seconds at most, and running out of time is not an error at this point. The
    // entry's own ready widget decides afterwards whether there is something to photograph.
    QDeadlineTimer deadline(15000);
    while (dialog->busy() && !deadline.hasExpired())
        settle(20);
    settle(200);
}

// A run that ended without closing, its last commit in its log only, and the log's record gone:
// the open sets the log aside with a copy of the file, and the repair dialog offers it back.
void writeLogSetAside(const ShotContext& ctx)
{
    // The login is asked for so that the program stops at its login page. The
    // `data-repair-last-work` entry opens the repair from a button on that page.
    writeSettings(ctx, withLogin());
    const QDir support(ctx.supportDir);
    const QString live = support.filePath(QStringLiteral("tavlo.sqlite"));
    // The database is worked on under a scratch name. The program's own file name receives nothing
    // but copies taken while the scratch is still open, as a run that ended without closing would
    // leave them.
    const QString scratch = support.filePath(QStringLiteral("last-run.sqlite"));
    {
        // The first opening creates the file, stores the marker `before` and closes. When the last
        // connection closes, SQLite moves its write-ahead log into the main file, so this older
        // state lies in the file itself.
        db::AppDatabase made(scratch);
        waitFor(made.metaSet(QStringLiteral("marker"), QStringLiteral("before")));
        waitFor(made.close());
    }
    // Opened again and kept open across the copying. The second marker, `last work`, is committed
    // to the `-wal` file, and without a close it has not been moved into the main file.
    db::AppDatabase running(scratch);
    waitFor(running.metaSet(QStringLiteral("marker"), QStringLiteral("last work")));
    // The empty suffix stands for the database itself and `-wal` for its log. QFile::copy does not
    // overwrite, so a database already present under the live name ends the run as well.
    for (const QString& suffix : { QString(), QStringLiteral("-wal") }) {
        if (!QFile::copy(scratch + suffix, live + suffix))
            qFatal("screenshots: cannot copy %s", qPrintable(scratch + suffix));
    }
    // Must not move above the copying. Closing folds the log into the file and takes the log away,
    // and then there would be no last work for the repair to offer back.
    waitFor(running.close());
    QFile::remove(scratch);
}

// The repair dialog over the start-failure page of a broken database.
void openRepairOfBrokenStart()
{
    // Needs `writeBrokenDatabase` as the prepare step: the button belongs to the page that shows
    // when the program could not open its data at the start.
    waitShown(QStringLiteral("startRepair"));
    click(QStringLiteral("startRepair"));
    waitRepairIdle();
}

// A file dialog shows the run's own folder, never the folder the tool was started in.
void showSupportFolder(const QString& dialogName, const ShotContext& ctx)
{
    waitShown(dialogName);
    // The folder is changed on the dialog that is already showing, followed by a pause for its
    // file list to fill. The dialog must be Qt's own QFileDialog for the cast to find it.
    if (auto* dialog = qobject_cast<QFileDialog*>(findShown(dialogName)))
        dialog->setDirectory(ctx.supportDir);
    settle(300);
}

// The customer display: a sale of `lines` lines (none: idle) and a weighing on the scale, as the
// shop sends them.
CartSnapshot displayCart(const QString& lang, int lines)
{
    const bool en = lang == QLatin1String("en");
    struct Sold {
        const char* ar;
        const char* en;
        const char* code;
        const char* qty;
        const char* price;
        const char* dis;
        const char* total;
    };
    // The amounts are finished texts, and nothing here calculates them. Each total is the quantity
    // times the price less the discount: 3 × 8,900 − 900 = 25,800, and 0.750 × 60,000 = 45,000.
    // Keep that relation when a row is changed, since the display shows these figures side by
    // side.
    static const Sold sold[] = {
        { "سكر أبيض ناعم 1 كغ", "Fine white sugar 1 kg", "6281000000001", "2", "5,200.00", "", "10,400.00" },
        { "أرز بسمتي هندي 5 كغ", "Indian basmati rice 5 kg", "6281000000002", "1", "35,000.00", "1,000.00",
            "34,000.00" },
        { "زيت زيتون بكر ممتاز 1 لتر", "Extra virgin olive oil 1 L", "6281000000003", "1", "42,500.00", "",
            "42,500.00" },
        { "حليب طازج كامل الدسم 1 لتر", "Fresh full-cream milk 1 L", "6281000000004", "6", "4,750.00", "",
            "28,500.00" },
        { "تمر مجدول فاخر", "Premium medjool dates", "6299999000017", "0.750", "60,000.00", "", "45,000.00" },
        { "صابون سائل لليدين برائحة الليمون والنعناع المنعش 500 مل",
            "Liquid hand soap with a fresh lemon and mint scent 500 ml", "6281000000006", "3", "8,900.00",
            "900.00", "25,800.00" },
        { "شاي أسود 100 كيس", "Black tea 100 bags", "6281000000007", "1", "18,000.00", "", "18,000.00" },
    };
    CartSnapshot cart;
    for (int i = 0; i < lines; ++i) {
        const Sold& s = sold[i % int(std::size(sold))];
        CartLineSnap line;
        // The shown name and the unit follow the run's language, while `nameEn` on the next line
        // is the English text in both.
        line.name = QString::fromUtf8(en ? s.en : s.ar);
        line.nameEn = QString::fromUtf8(s.en);
        line.code = QString::fromUtf8(s.code);
        line.unit = en ? QStringLiteral("Piece") : QStringLiteral("قطعة");
        line.qty = QString::fromUtf8(s.qty);
        line.price = QString::fromUtf8(s.price);
        line.dis = QString::fromUtf8(s.dis);
        line.total = QString::fromUtf8(s.total);
        line.totalInc = line.total;
        cart.lines.push_back(line);
    }
    // An idle display gets no sums either; they stay as empty as the lines. The fixed figures are
    // those of the seven table rows taken once: 206,100 − 1,900 = 204,200, and 250,000 − 204,200 =
    // 45,800. They do not follow `lines`.
    if (lines > 0) {
        cart.sub = QStringLiteral("206,100.00");
        cart.dis = QStringLiteral("1,900.00");
        cart.tax = QStringLiteral("0.00");
        cart.net = QStringLiteral("204,200.00");
        cart.paid = QStringLiteral("250,000.00");
        cart.change = QStringLiteral("45,800.00");
    }
    return cart;
}

// A weighing that has not come to rest, as `stable` is false. The figures fit each other: 1.254 kg
// at 12,000 makes 15,048. The second name stays English in an Arabic run too.
LiveWeigh displayLive(const QString& lang)
{
    LiveWeigh live;
    const bool en = lang == QLatin1String("en");
    live.name = en ? QStringLiteral("Red apples") : QStringLiteral("تفاح أحمر");
    live.nameEn = QStringLiteral("Red apples");
    live.weight = QStringLiteral("1.254");
    live.unit = en ? QStringLiteral("kg") : QStringLiteral("كغ");
    live.price = QStringLiteral("12,000.00");
    live.total = QStringLiteral("15,048.00");
    live.stable = false;
    return live;
}

// The display's own screen in the window, as the runner's display window holds it; the shop
// application stays behind it, hidden.
void openCustomerDisplay(ShotContext& ctx, int lines, bool live, int columns, const QString& picture = {})
{
    waitShown(QStringLiteral("dashboardPage"));
    // Takes the shop out of the window without deleting it. Setting a new central widget straight
    // away would have QMainWindow delete the old one, and the program that the display belongs to
    // would go with it.
    QWidget* shop = ctx.window->takeCentralWidget();
    if (shop) {
        // Made an ordinary child of the window again, so the window goes on owning it and deletes
        // it at the end. Hiding it keeps it from being drawn over the display.
        shop->setParent(ctx.window);
        shop->hide();
    }
    auto* display = new CustomerDisplayApp;
    // From here on the main window owns the display, which is why it is created with a plain
    // `new`.
    ctx.window->setCentralWidget(display);
    CustDispStyle style;
    style.locale = ctx.lang;
    style.shopName = sampleShopName(ctx.lang);
    style.currency = ctx.lang == QLatin1String("en") ? QStringLiteral("SYP") : QStringLiteral("ل.س");
    // Despite its name, this field takes the set of columns, one bit for each. The entries pass
    // 153, which is 1 + 8 + 16 + 128, or the same set with 2 and 32 added, which is 187. The
    // number of cart lines is the parameter `lines`, used further down.
    style.lines = columns;
    style.imagePath = picture;
    // The style goes in first, so the cart and the weighing that follow are laid out with the
    // right language, currency and columns. All three travel as JSON text through the same method.
    display->take(style.toJsonText());
    // A picture is loaded after the style has been taken. The wait ends as soon as its state is
    // something other than loading, so the capture does not come while it is still being read.
    if (!picture.isEmpty())
        waitUntil([display] {
            return display->view()->picture()->state() != CustDisplayIdlePicture::State::loading;
        });
    // Sent for the idle screens too: a cart without lines is what makes the display idle.
    display->take(displayCart(ctx.lang, lines).toJsonText());
    if (live)
        display->take(displayLive(ctx.lang).toJsonText());
}

// The weighing-label pattern page over the sample data: the two ready-made labels in the run's
// language (the weight label matched by item number), a custom pattern with layout problems, and a
// test of a weight label of the tomatoes; with `editor` the faulty pattern's editor over it.
void openScalePatterns(bool editor)
{
    loadSampleData();
    QWidget* home = findShown(QStringLiteral("dashboardPage"));
    AppScope& scope = AppScope::of(home);
    // The language is taken from the scope because this function is not given a `ShotContext`.
    const bool english = scope.l().isEnglish();
    ScalePattern weight
        = ScalePattern::weightPreset(english ? QStringLiteral("Weight") : QStringLiteral("الوزن"));
    // Matched by number, the label needs the item's own number and not its barcode. The test
    // further down therefore types the number into the label.
    weight.matchBy = 1;
    ScalePattern price = ScalePattern::pricePreset(
        english ? QStringLiteral("Total price") : QStringLiteral("السعر الإجمالي"));
    price.enabled = false;
    ScalePattern faulty
        = ScalePattern::weightPreset(english ? QStringLiteral("Deli counter") : QStringLiteral("قسم اللحوم"));
    // Begins as a copy of the ready-made weight label. Moving the start of the item code to 10 is
    // what brings the layout problems, and the prefix 27 differs from the 20 with which the test
    // label begins.
    faulty.prefix = QStringLiteral("27");
    faulty.codeStart = 10;
    // Stored before the page is opened, so that it starts with these three. Their order matters
    // too, because the editor is opened by position at the end.
    scope.settings().setScalePatterns(ScalePattern::encodeList({ weight, price, faulty }));
    const std::optional<db::ItemView> tomatoes
        = awaitShot(scope.db().catalogue().itemByCode(QStringLiteral("6281000000010")));
    ScaleSettingsPage::open(home);
    waitShown(QStringLiteral("scalePatterns.test"));
    if (tomatoes) {
        // The item number is filled up with zeros to five digits: number 10 becomes `00010`, and
        // the typed label reads `2000010012505`, 13 digits in all. A longer number would not be
        // cut and would make the label too long.
        const QString code = QStringLiteral("%1").arg(tomatoes->mat.mid, 5, 10, QLatin1Char('0'));
        typeInto(QStringLiteral("scalePatterns.test"), QStringLiteral("20") + code + QStringLiteral("012505"),
            false);
        // The result line is waited for just when something was typed. If the sample has no such
        // item, the page is photographed without a test.
        waitShown(QStringLiteral("scalePatterns.result"));
    }
    settle(300);
    if (!editor)
        return;
    auto* page = qobject_cast<ScaleSettingsPage*>(findShown(QStringLiteral("scaleSettingsPage")));
    if (!page)
        qFatal("screenshots: the label pattern page is not shown");
    // Positions count from 0, so 2 is the third pattern of the stored list, the one with the
    // layout problems.
    page->_edit(2);
}

// Clicks the button `button` of the shown dialog `dialog`: several dialogs of a flow name their
// buttons alike. False when either is not shown.
bool clickIn(const QString& dialog, const QString& button)
{
    if (!waitShown(dialog))
        return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Visibility is checked for the window and again for the button. A dialog that was closed
        // but not yet deleted would still be in the list under the same name, and its button must
        // not be the one that is pressed.
        if (!top->isVisible() || top->objectName() != dialog)
            continue;
        if (auto* target = top->findChild<QAbstractButton*>(button); target && target->isVisible()) {
            // The function leaves right after the click, without going on to the next window,
            // since the click may close dialogs or open new ones.
            target->click();
            return true;
        }
    }
    return false;
}

// Drops the list of the combo box `name` with a tap on it, as a person does, and names the list
// "comboList", the shot's ready widget.
void openComboList(const QString& name)
{
    // Each early return here is silent. No widget gets the name `comboList` then, the shot waits
    // for it in vain, and that is how the failure comes to light.
    if (!waitShown(name))
        return;
    auto* combo = qobject_cast<QComboBox*>(findShown(name));
    if (!combo)
        return;
    // What loads after the screen shows (ports, monitors, groups) fills the list first.
    waitLayoutStill();
    tap(name);
    if (!waitUntil([combo] { return combo->view()->isVisible(); }, 5000))
        return;
    // Named just after the list has been seen on screen, so the ready widget cannot be found while
    // the box is still closed.
    combo->view()->setObjectName(QStringLiteral("comboList"));
}

// From "Delete transactions" on a shop without an admin password: the first admin password set,
// its recovery code noted, up to the lock picker that the first password brings.
void openFirstLockPicker()
{
    openSettingsSections({ QStringLiteral("deleteItems") });
    waitShown(QStringLiteral("set.deleteTransactions"));
    click(QStringLiteral("set.deleteTransactions"));
    // Three dialogs in this flow have an `okButton`. Naming the dialog with each click keeps the
    // step from pressing the button of one that is on its way out.
    clickIn(QStringLiteral("deleteGateDialog"), QStringLiteral("okButton"));
    waitShown(QStringLiteral("setAdminDialog"));
    // The same text goes into both fields, as the second one confirms the first.
    typeInto(QStringLiteral("adminPassword"), QStringLiteral("boss1"), false);
    typeInto(QStringLiteral("adminConfirm"), QStringLiteral("boss1"), false);
    clickIn(QStringLiteral("setAdminDialog"), QStringLiteral("okButton"));
    clickIn(QStringLiteral("recoveryCodeDialog"), QStringLiteral("okButton"));
}

// The machine as the device check sees it in the pictures: the receipt printer ready, the A4
// printer out of paper, one serial port (the pole display's COM3 is not plugged in), two monitors
// and a backup folder with a backup of this morning.
class ShotHwProbe : public HwProbe {
public:
    // The list has COM1 alone. `hwCheckSettings` gives the pole display COM3, so the check finds
    // its port missing; adding COM3 here would change that picture.
    QFuture<QStringList> comPorts() const override
    {
        return QtFuture::makeReadyFuture(QStringList { "COM1" });
    }
    // Opens nothing and gives the same empty answer whatever the port, so no device on the machine
    // that takes the pictures is touched.
    QFuture<std::optional<QString>> openCom(const QString&, int) const override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<QList<DisplayScreen>> screens() const override
    {
        // The second of the two, `DISPLAY2`, is the one that `hwCheckSettings` chooses for the
        // customer display, so the identifiers here and there have to match.
        QList<DisplayScreen> monitors(2);
        monitors[0].id = QStringLiteral("DISPLAY1");
        monitors[0].name = QStringLiteral("Dell P2419H");
        monitors[0].width = 1920;
        monitors[0].height = 1080;
        monitors[0].primary = true;
        monitors[1].id = QStringLiteral("DISPLAY2");
        monitors[1].name = QStringLiteral("Customer 10\"");
        monitors[1].width = 1024;
        monitors[1].height = 600;
        // Reports the whole list as a single result. QtFuture also has a form of `makeReadyFuture`
        // that turns a list into one result per element, which gives a different type of future.
        // Start, result and finish must come in this order, and without the last a waiting caller
        // would see no end.
        QPromise<QList<DisplayScreen>> promise;
        promise.start();
        promise.addResult(monitors);
        promise.finish();
        return promise.future();
    }
    // Gives the same answer for any path. `writable` is set just when the caller asked for writing
    // to be tried, so a question about reading alone leaves that field as the struct starts it.
    QFuture<HwFolder> folder(const QString&, bool write) const override
    {
        HwFolder found;
        found.exists = true;
        found.driveExists = true;
        if (write)
            found.writable = true;
        // Three hours back, 3 × 3600 = 10,800 seconds. As it is counted from the real clock, the
        // backup is equally recent whenever the tool runs.
        found.newest = now().addSecs(-3 * 3600);
        return QtFuture::makeReadyFuture(found);
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QFuture<std::optional<WinPrinterInfo>> printer(const QString& name) const override
    {
        // Knows two printers, by the very names that `hwCheckSettings` stores. Another name gets
        // an empty answer, meaning no such printer, so a name has to be changed in both places at
        // once.
        if (name != QLatin1String("Receipt 80") && name != QLatin1String("Office A4"))
            return QtFuture::makeReadyFuture(std::optional<WinPrinterInfo>());
        WinPrinterInfo info;
        info.name = name;
        info.port
            = name == QLatin1String("Receipt 80") ? QStringLiteral("USB001") : QStringLiteral("IP_10.0.0.9");
        info.attributes = WinPrinterInfo::attributeLocal;
        // Set for the A4 printer alone; the receipt printer keeps the status with which the struct
        // starts and so shows no complaint.
        if (name == QLatin1String("Office A4"))
            info.status = WinPrinterInfo::statusPaperOut;
        return QtFuture::makeReadyFuture(std::optional<WinPrinterInfo>(info));
    }
    QFuture<QString> defaultPrinter() const override
    {
        return QtFuture::makeReadyFuture(QStringLiteral("Receipt 80"));
    }
};

// The device check opened from its settings section over the probe above, once its checks have
// come in.
void hwCheckSettings(const ShotContext& ctx)
{
    // Names devices for the probe above to answer about: two printers it knows, its second monitor
    // and a port it does not list. The cash drawer works through the printer, so no port is
    // written for it.
    QJsonObject values;
    values.insert(Settings::receiptPrinterUrlKey(), QStringLiteral("Receipt 80"));
    values.insert(Settings::receiptPrinterNameKey(), QStringLiteral("Receipt 80"));
    values.insert(Settings::a4PrinterUrlKey(), QStringLiteral("Office A4"));
    values.insert(Settings::a4PrinterNameKey(), QStringLiteral("Office A4"));
    values.insert(Settings::custDispEnabledKey(), true);
    values.insert(Settings::custDispScreenKey(), QStringLiteral("DISPLAY2"));
    values.insert(Settings::poleEnabledKey(), true);
    values.insert(Settings::polePortKey(), QStringLiteral("COM3"));
    values.insert(Settings::drawerModeKey(), QStringLiteral("printer"));
    // In the run's own folder: the backup made when the window closes goes there.
    values.insert(Settings::backupDirKey(), QDir(ctx.supportDir).filePath(QStringLiteral("Backups")));
    writeSettings(ctx, values);
}

HardwareCheckPage* openHwCheck()
{
    // Both objects are static because the page may go on asking after this function has returned.
    // The override refers to the probe, so it is made second and, at exit, destroyed first. They
    // are in place before the settings page opens, and the checks therefore meet the prepared
    // answers from the start.
    static ShotHwProbe probe;
    static HwProbeOverride override(probe);
    openSettingsSections({ QStringLiteral("hardwareCheck") });
    waitShown(QStringLiteral("openHwCheck"));
    click(QStringLiteral("openHwCheck"));
    waitShown(QStringLiteral("hardwareCheckPage"));
    auto* page = qobject_cast<HardwareCheckPage*>(findShown(QStringLiteral("hardwareCheckPage")));
    if (!page)
        qFatal("screenshots: the device check page is not shown");
    // Looks for three things together: a first load has come in, no run is going on, and the pole
    // display has left its checking state. The answer of the wait is not looked at, so a check
    // that takes too long does not end the run here.
    waitUntil([page] {
        return page->loads() > 0 && !page->_running
            && page->_result(HwDevice::pole).state != HwState::checking;
    });
    // One more short pause, for the cards to be laid out with the results that have just arrived.
    settle(200);
    return page;
}

// Entries are filled by position: name, prepare, open and ready, then, where needed, the touch
// mark and the drawing function. The steps are only stored here and run later with the context of
// their own run, so they must take folder, language and window from that context. The three short
// lambdas below are copied into the entries that use them.
QList<Shot> makeShots()
{
    const auto plain = [](const ShotContext& ctx) { writeSettings(ctx); };
    const auto login = [](const ShotContext& ctx) { writeSettings(ctx, withLogin()); };
    // For screens that need no steps, since the page the program starts with is the one to
    // photograph.
    const auto nothing = [](ShotContext&) {};
    return {
        { QStringLiteral("login"), login, nothing, QStringLiteral("loginPage") },
        { QStringLiteral("login-wrong-password"), login,
            [](ShotContext&) {
                // The password is typed into whatever has the focus and not into a named field.
                // Waiting for the field first gives the login page time to appear and to place the
                // focus there.
                waitShown(QStringLiteral("loginPassword"));
                typeIntoFocus(QStringLiteral("0000"), true);
            },
            QStringLiteral("loginPage") },
        { QStringLiteral("start-failure"), writeBrokenDatabase, nothing, QStringLiteral("startFailedPage") },
        { QStringLiteral("start-failure-details"), writeBrokenDatabase,
            [](ShotContext&) {
                waitShown(QStringLiteral("startDetails"));
                click(QStringLiteral("startDetails"));
            },
            QStringLiteral("startDetailsText") },
        { QStringLiteral("home"), plain, nothing, QStringLiteral("dashboardPage") },
        { QStringLiteral("home-touch"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                // The touch style changes what home offers, and the shop name is written in the
                // run's language so that it suits the texts around it.
                values.insert(Settings::invoiceStyleKey(), QStringLiteral("touch"));
                values.insert(Settings::shopNameKey(),
                    ctx.lang == QLatin1String("en") ? QStringLiteral("Corner Grocery")
                                                    : QStringLiteral("بقالة الحي"));
                writeSettings(ctx, values);
            },
            nothing, QStringLiteral("dashboardPage") },
        { QStringLiteral("reports"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
            },
            QStringLiteral("reportsPage") },
        { QStringLiteral("daily-summary"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.today"));
                click(QStringLiteral("dash.today"));
                // The ready widget is the page, which may show before its contents do. Waiting for
                // something inside the page as well keeps an empty frame out of the picture; many
                // of the entries below do the same.
                waitShown(QStringLiteral("sum.share"));
            },
            QStringLiteral("summaryPage") },
        { QStringLiteral("comparison"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.comparison"));
                click(QStringLiteral("rep.comparison"));
                // No sample is loaded, so there is nothing to compare and the page shows its empty
                // state. `comparison-sample` is the filled counterpart.
                waitShown(QStringLiteral("cmp.nothing"));
            },
            QStringLiteral("comparisonPage") },
        { QStringLiteral("parties"), plain,
            [](ShotContext&) {
                // Loaded while home is still showing, so the page opens on filled tables and needs
                // no refresh. The entries below with sample data keep to the same order.
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.parties"));
                click(QStringLiteral("dash.tile.parties"));
                waitShown(QStringLiteral("parties.grid.1"));
                settle(500);
            },
            QStringLiteral("partiesPage") },
        { QStringLiteral("party-card"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.parties"));
                click(QStringLiteral("dash.tile.parties"));
                waitShown(QStringLiteral("parties.add"));
                click(QStringLiteral("parties.add"));
                // The save button stands for the finished form: the page named as ready can be
                // there before its buttons are.
                waitShown(QStringLiteral("party.save"));
            },
            QStringLiteral("partyEditPage") },
        { QStringLiteral("item-profit"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.itemProfit"));
                click(QStringLiteral("rep.itemProfit"));
                waitShown(QStringLiteral("profit.list"));
            },
            QStringLiteral("itemProfitPage") },
        { QStringLiteral("customer-debts"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.customerDebts"));
                click(QStringLiteral("rep.customerDebts"));
                waitShown(QStringLiteral("debts.list"));
            },
            QStringLiteral("debtsPage") },
        { QStringLiteral("movements"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.movements"));
                click(QStringLiteral("rep.movements"));
                waitShown(QStringLiteral("movements.stock"));
            },
            QStringLiteral("movementsPage") },
        { QStringLiteral("inventory"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.inventory"));
                click(QStringLiteral("rep.inventory"));
                waitShown(QStringLiteral("inventory.grid"));
            },
            QStringLiteral("inventoryPage") },
        { QStringLiteral("invoice-profits"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.reports"));
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.invoiceProfits"));
                click(QStringLiteral("rep.invoiceProfits"));
                waitShown(QStringLiteral("invoiceProfit.grid"));
            },
            QStringLiteral("invoiceProfitPage") },
        { QStringLiteral("items"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.area"));
                settle(300);
            },
            QStringLiteral("itemsPage") },
        { QStringLiteral("items-search"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.search"));
                // `typeIntoFocus` is given no field name, so the search box has to have the focus
                // before the digit is typed.
                if (QWidget* field = findShown(QStringLiteral("items.search")))
                    field->setFocus();
                typeIntoFocus(QStringLiteral("1"), false);
                settle(300);
            },
            QStringLiteral("itemsPage") },
        { QStringLiteral("item-groups"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.groups"));
                click(QStringLiteral("items.groups"));
                // This screen lies two steps deep, from home to the items and from there to the
                // groups, and the last wait is for the list on the second page.
                waitShown(QStringLiteral("groups.area"));
                settle(300);
            },
            QStringLiteral("groupsPage") },
        { QStringLiteral("invoice-sale"), plain,
            [](ShotContext&) { openNewInvoice(QStringLiteral("dash.tile.sale")); },
            QStringLiteral("invoiceCode") },
        { QStringLiteral("invoice-purchase"), plain,
            [](ShotContext&) { openNewInvoice(QStringLiteral("dash.tile.purchase")); },
            QStringLiteral("invoiceCode") },
        { QStringLiteral("invoice-sale-lines"), plain,
            [](ShotContext&) {
                loadSampleData();
                openNewInvoice(QStringLiteral("dash.tile.sale"));
                // Typed into the code field that `openNewInvoice` has focused. The pauses between
                // the codes let each become a line before the next one arrives, and the first item
                // comes back at the end to show how a repeat looks.
                typeIntoFocus(QStringLiteral("6281000000001"), true);
                settle(300);
                typeIntoFocus(QStringLiteral("6281000000009"), true);
                settle(300);
                typeIntoFocus(QStringLiteral("6281000000001"), true);
                settle(300);
            },
            QStringLiteral("invoiceCode") },
        // With a second store the summary beside the tiles names the store on a second line.
        { QStringLiteral("invoice-sale-stores"), plain,
            [](ShotContext&) {
                // The transfers themselves do not show on this page. The sample is chosen for its
                // second store, which must exist before the invoice opens.
                loadTransferSample();
                openNewInvoice(QStringLiteral("dash.tile.sale"));
            },
            QStringLiteral("invoiceStripText") },
        { QStringLiteral("invoice-sale-scale"), [](const ShotContext& ctx) { writeScaleSettings(ctx); },
            [](ShotContext&) {
                openNewInvoice(QStringLiteral("dash.tile.sale"));
                // Comes after the invoice is open, because the helper looks for the scale chip,
                // which belongs to the sale screen.
                showScaleWeight();
            },
            QStringLiteral("scaleChip") },
        { QStringLiteral("home-sample"), plain, [](ShotContext&) { loadSampleData(); },
            QStringLiteral("dashboardPage") },
        { QStringLiteral("stock-count"), plain,
            [](ShotContext&) {
                loadSampleData();
                // Clicked without a wait of its own: loading the sample has made sure that home is
                // showing.
                click(QStringLiteral("dash.tile.stockCount"));
                waitShown(QStringLiteral("count.groupedRows"));
                settle(300);
            },
            QStringLiteral("stockCountPage") },
        { QStringLiteral("daily-summary-sample"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.today"));
                waitShown(QStringLiteral("range.all"));
                // Chooses the whole period, so the figures do not depend on how the sample's dates
                // lie against the day of the run.
                click(QStringLiteral("range.all"));
                waitShown(QStringLiteral("sum.share"));
            },
            QStringLiteral("summaryPage") },
        { QStringLiteral("comparison-sample"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.comparison"));
                click(QStringLiteral("rep.comparison"));
                waitShown(QStringLiteral("range.all"));
                click(QStringLiteral("range.all"));
                settle(300);
            },
            QStringLiteral("comparisonPage") },
        { QStringLiteral("statement"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.statement"));
                click(QStringLiteral("dash.tile.statement"));
                // Stops at the button that asks for a party, so this is the page before anyone has
                // been chosen.
                waitShown(QStringLiteral("stmt.selectParty"));
            },
            QStringLiteral("statementPage") },
        { QStringLiteral("statement-sample"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.statement"));
                waitShown(QStringLiteral("statementPage"));
                auto* page = qobject_cast<StatementPage*>(findShown(QStringLiteral("statementPage")));
                if (!page)
                    qFatal("screenshots: the statement is not shown");
                QFuture<std::vector<db::Party>> parties = AppScope::of(page).db().ledger().allParties();
                while (!parties.isFinished())
                    settle(20);
                // The first customer in the list is taken and the search ends there. If the list
                // held none, the statement would stay without a party.
                for (const db::Party& party : parties.result()) {
                    if (party.mType == 1) {
                        page->setParty(party);
                        break;
                    }
                }
                // Set after the party, and wide enough to take in the sample documents whatever
                // their dates are.
                page->rangeBar()->chooseAllTime();
                settle(600);
            },
            QStringLiteral("statementPage") },
        { QStringLiteral("statement-large"), plain, [](ShotContext&) { openLargeStatement(); },
            QStringLiteral("stmt.grid") },
        { QStringLiteral("attributes-report-sample"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.reports"));
                waitShown(QStringLiteral("rep.xcenter"));
                click(QStringLiteral("rep.xcenter"));
                waitShown(QStringLiteral("range.all"));
                click(QStringLiteral("range.all"));
                settle(400);
            },
            QStringLiteral("xCenterReportPage") },
        { QStringLiteral("attributes"), plain,
            [](ShotContext&) {
                // Loads the sample by itself, so there is no call for it here.
                openSettingsEntry(QStringLiteral("settings.xcenter"));
                settle(400);
            },
            QStringLiteral("xCenterPage") },
        { QStringLiteral("settings"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
            },
            QStringLiteral("settingsPage") },
        // The first sections open, over the sample data (two units, a second store for the
        // store defaults, the delivery methods).
        { QStringLiteral("settings-shop"), plain,
            [](ShotContext&) {
                // The sample must come before the first section, as it needs home. After that the
                // settings page stays open, and the loop unfolds one section after another on it.
                loadTransferSample();
                for (const char* key : { "shop", "theme", "lists", "stores" })
                    openSettingsSection(QString::fromLatin1(key));
                settle(300);
            },
            QStringLiteral("settingsPage") },
        { QStringLiteral("settings-access"), plain,
            [](ShotContext&) {
                loadSampleData();
                for (const char* key : { "delivery", "invoiceStyle", "login", "admin", "scale" })
                    openSettingsSection(QString::fromLatin1(key));
                // Several sections are open, and the view is moved no further than it takes to
                // bring this one into sight. That differs from `openSettingsSections`, which puts
                // the first of its sections at the top.
                if (QWidget* login = findShown(QStringLiteral("fold:login"))) {
                    if (auto* scroll
                        = qobject_cast<QScrollArea*>(findShown(QStringLiteral("settingsScroll"))))
                        scroll->ensureWidgetVisible(login, 0, 0);
                }
                settle(300);
            },
            QStringLiteral("settingsPage") },
        { QStringLiteral("settings-locked"), [](const ShotContext& ctx) { writeSettings(ctx, withAdmin()); },
            [](ShotContext&) {
                // The prepare step has stored an admin password and nothing here enters it, so the
                // sections are photographed without being unlocked.
                for (const char* key : { "shop", "lists", "admin" })
                    openSettingsSection(QString::fromLatin1(key));
                settle(300);
            },
            QStringLiteral("settingsPage") },
        // The printing sections: the design, then the logo, discounts and tax (on, with rates).
        { QStringLiteral("settings-print"), plain,
            [](ShotContext&) { openSettingsSections({ QStringLiteral("printDesign") }); },
            QStringLiteral("settingsPage") },
        { QStringLiteral("settings-print-columns"), plain,
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("printDesign") });
                // Down to the margins, with the margin test and the main-currency line whole.
                if (QWidget* last = findShown(QStringLiteral("printMainEquivalent"))) {
                    // The last two numbers are the margins to the side and above and below: 24
                    // pixels stay free around the line, so it does not stick to the lower edge.
                    if (auto* scroll
                        = qobject_cast<QScrollArea*>(findShown(QStringLiteral("settingsScroll"))))
                        scroll->ensureWidgetVisible(last, 0, 24);
                }
                settle(300);
            },
            QStringLiteral("settingsPage") },
        { QStringLiteral("settings-tax"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                // The tax has to be switched on along with its rate, so that the section shows the
                // rate as one in use.
                values.insert(Settings::taxEnabledKey(), true);
                values.insert(Settings::saleTaxRateKey(), 5.0);
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                openSettingsSections(
                    { QStringLiteral("logo"), QStringLiteral("lineDiscounts"), QStringLiteral("tax") });
            },
            QStringLiteral("settingsPage") },
        // The printers and the cash drawer on a COM port that is not plugged in.
        { QStringLiteral("settings-printers"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::drawerModeKey(), QStringLiteral("serial"));
                values.insert(Settings::drawerPortKey(), QStringLiteral("COM3"));
                values.insert(Settings::paperWidthKey(), 80);
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("winPrinters"), QStringLiteral("cashDrawer") });
            },
            QStringLiteral("settingsPage") },
        // The scale as a cabled scale on a COM port that is not plugged in, and in label mode.
        { QStringLiteral("settings-scale"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::scaleModeKey(), QStringLiteral("device"));
                values.insert(Settings::scalePortKey(), QStringLiteral("COM4"));
                values.insert(Settings::scaleProtocolKey(), 4);
                writeSettings(ctx, values);
            },
            [](ShotContext&) { openSettingsSections({ QStringLiteral("scale") }); },
            QStringLiteral("settingsPage") },
        { QStringLiteral("settings-scale-label"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::scaleModeKey(), QStringLiteral("label"));
                writeSettings(ctx, values);
            },
            [](ShotContext&) { openSettingsSections({ QStringLiteral("scale") }); },
            QStringLiteral("settingsPage") },
        // The ERP exchange (linked, an import to undo) and the items import.
        { QStringLiteral("settings-data"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                // Writes just the path into the settings. The file it names is not created by this
                // step.
                values.insert(Settings::importUndoPathKey(),
                    QDir(ctx.supportDir).filePath(QStringLiteral("before-olvane-import.sqlite")));
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                OlvaneLink link;
                link.key = QStringLiteral("store-A");
                link.company = QStringLiteral("Olvane Trading");
                link.storeName = QStringLiteral("المستودع الرئيسي");
                waitShown(QStringLiteral("dashboardPage"));
                // The link is stored in the database and not in the settings, so it can be written
                // once the program runs and not in the prepare step. It has to be there before the
                // section opens, which then shows the shop as linked.
                waitFor(link.write(AppScope::of(findShown(QStringLiteral("dashboardPage"))).db()));
                openSettingsSections({ QStringLiteral("olvaneData"), QStringLiteral("importItems") });
            },
            QStringLiteral("settingsPage") },
        { QStringLiteral("olvane-import"), plain,
            [](ShotContext&) {
                // Filled in by hand with figures to show: 1,240 new items, 86 parties and 14
                // groups. No import file is read, and nothing is imported either, because the
                // question is left unanswered.
                OlvaneImportPlan plan;
                plan.link.key = QStringLiteral("store-A");
                plan.link.company = QStringLiteral("Olvane Trading");
                plan.link.storeName = QStringLiteral("المستودع الرئيسي");
                plan.asOf = QStringLiteral("2026-03-01T08:00:00.000");
                plan.itemsNew = 1240;
                plan.partiesNew = 86;
                plan.groupCount = 14;
                waitShown(QStringLiteral("dashboardPage"));
                OlvaneImportDialog::ask(homeContext(), plan);
                waitShown(QStringLiteral("olvaneImportDialog"));
                settle(300);
            },
            QStringLiteral("olvaneImportDialog") },
        // The items preview: one unknown column, nine rows with errors, seven to import.
        { QStringLiteral("items-import-preview"), plain,
            [](ShotContext&) {
                auto plan = std::make_shared<ImportPlan>();
                plan->hasName = true;
                plan->unknownHeaders = { QStringLiteral("Colour") };
                // Nine faulty rows, which count as sheet rows 2 to 10 with row 1 left for the
                // titles. For 3, 6 and 9 the problem names two fields, for the others one.
                for (int i = 1; i <= 9; ++i) {
                    ImportRow bad;
                    bad.row = i + 1;
                    bad.code = QStringLiteral("90%1").arg(i);
                    bad.problem = i % 3 == 0 ? QStringLiteral("name, sale") : QStringLiteral("name");
                    plan->bad.push_back(bad);
                }
                const QStringList names { QStringLiteral("سكر 1 كغ"), QStringLiteral("بندورة"),
                    QStringLiteral("Tomato paste 400 g"), QStringLiteral("أرز بسمتي 5 كغ"),
                    QStringLiteral("شاي"), QStringLiteral("زيت زيتون"), QStringLiteral("Coffee") };
                // The good rows follow as sheet rows 12 to 18, with sale prices from 1,500 to
                // 10,500 in steps of 1,500. Arabic and Latin names alternate loosely, so both
                // directions of writing appear in one list.
                for (int i = 0; i < names.size(); ++i) {
                    ImportRow add;
                    add.row = i + 12;
                    add.name = names[i];
                    add.sale = 1500.0 * (i + 1);
                    plan->adds.push_back(add);
                }
                waitShown(QStringLiteral("dashboardPage"));
                ItemsImportDialog::ask(homeContext(), plan);
                waitShown(QStringLiteral("itemsImportDialog"));
                settle(300);
            },
            QStringLiteral("itemsImportDialog") },
        { QStringLiteral("settings-keyboard"), plain,
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("shortcuts"), QStringLiteral("touchKeyboard") });
            },
            QStringLiteral("settingsPage") },
        // The data-health sections: a backup folder (inside the run's own folder: the backup at
        // close really lands there), "Back up now", restore and repair, the data check's tile, the
        // log export; then the delete, sample data and about sections.
        { QStringLiteral("settings-backup"),
            [](const ShotContext& ctx) {
                const QString folder = QDir(ctx.supportDir).filePath(QStringLiteral("backups/every-close"));
                // Creates the missing parent folder as well, so the setting points to a folder
                // that exists when the program starts.
                QDir().mkpath(folder);
                QJsonObject values;
                values.insert(Settings::backupDirKey(), folder);
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("backupFolder"), QStringLiteral("backup"),
                    QStringLiteral("maintenance"), QStringLiteral("diagnostics") });
            },
            QStringLiteral("settingsPage") },
        // A restore from a file, done: its message over the settings page.
        { QStringLiteral("settings-restored"), plain,
            [](ShotContext& ctx) {
                const ControlContext home = homeContext();
                const QString copy = QDir(ctx.supportDir).filePath(QStringLiteral("shop-copy.sqlite"));
                // Takes a real backup of this run's own database first, so the restore further
                // down has a proper file to read.
                waitFor(AppScope::of(home.screen).db().backupTo(copy));
                openSettingsSections({ QStringLiteral("backup") });
                click(QStringLiteral("set.restore"));
                waitShown(QStringLiteral("backupOpenDialog"));
                auto* chooser = qobject_cast<QFileDialog*>(findShown(QStringLiteral("backupOpenDialog")));
                if (!chooser)
                    qFatal("screenshots: the restore's file dialog is not shown");
                chooser->selectFile(copy);
                // QFileDialog declares its own `done` as protected, so the call goes through the
                // public one of QDialog. The method is virtual, and the file dialog's version
                // still runs.
                static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
                waitShown(QStringLiteral("confirmDialog"));
                QWidget* sure = findShown(QStringLiteral("confirmDialog"));
                // The button is looked up inside this dialog, since `okButton` is a name that
                // other dialogs use too.
                auto* ok = sure ? sure->findChild<QPushButton*>(QStringLiteral("okButton")) : nullptr;
                if (!ok)
                    qFatal("screenshots: the restore's question is not shown");
                // The restore starts with this click. Its closing message is the ready widget, so
                // the picture is taken after the work and not during it.
                ok->click();
            },
            QStringLiteral("snackText") },
        { QStringLiteral("settings-data-end"), plain,
            [](ShotContext&) {
                openSettingsSections(
                    { QStringLiteral("deleteItems"), QStringLiteral("sampleData"), QStringLiteral("about") });
            },
            QStringLiteral("settingsPage") },
        // "Delete transactions" on a shop without an admin password.
        { QStringLiteral("delete-gate"), plain,
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("deleteItems") });
                waitShown(QStringLiteral("set.deleteTransactions"));
                click(QStringLiteral("set.deleteTransactions"));
            },
            QStringLiteral("deleteGateDialog") },
        { QStringLiteral("printer-choice"), plain,
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("winPrinters") });
                waitShown(QStringLiteral("receiptPrinterSelect"));
                click(QStringLiteral("receiptPrinterSelect"));
            },
            QStringLiteral("printerChoiceDialog") },
        // The pole display on a COM port that is not plugged in, after Test text: the panel shows
        // the lines sent and the port's error under them.
        { QStringLiteral("settings-pole"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::polePortKey(), QStringLiteral("COM3"));
                values.insert(Settings::poleIdleTextKey(), QStringLiteral("WELCOME TO QUV"));
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("poleDisplay") });
                waitShown(QStringLiteral("poleTest"));
                // Runs the real test against a port that is expected to be missing; the error it
                // brings is waited for next, as a part of the picture.
                click(QStringLiteral("poleTest"));
                waitShown(QStringLiteral("polePanelError"));
                settle(200);
            },
            QStringLiteral("polePanel") },
        // The finder over three ports: its start view.
        { QStringLiteral("pole-finder"), plain,
            [](ShotContext&) {
                // Replaces the search for ports through a static function, which has to happen
                // before the finder opens. The finder then lists the same three ports on any
                // machine.
                PoleFinderDialog::setSource([](const Settings&) {
                    return QtFuture::makeReadyFuture(
                        QList<PoleCandidate> { { QStringLiteral("COM1"), QStringLiteral("COM1"), 1 },
                            { QStringLiteral("COM3"), QStringLiteral("COM3"), 3 },
                            { QStringLiteral("COM7"), QStringLiteral("COM7"), 7 } });
                });
                PoleFinderDialog::open(homeContext().screen);
                waitShown(QStringLiteral("hwFindPorts"));
            },
            QStringLiteral("hwFinder") },
        // The settings' device check section, which opens the page.
        { QStringLiteral("settings-hw-check"), plain,
            [](ShotContext&) { openSettingsSections({ QStringLiteral("hardwareCheck") }); },
            QStringLiteral("settingsPage") },
        // The device check over a shop with printers, displays, a drawer and a backup folder.
        { QStringLiteral("hw-check"), hwCheckSettings, [](ShotContext&) { openHwCheck(); },
            QStringLiteral("hardwareCheckPage") },
        // Its lower half: a code read by the scanner box, the drawer and the backup folder.
        { QStringLiteral("hw-check-scanner"), hwCheckSettings,
            [](ShotContext&) {
                HardwareCheckPage* page = openHwCheck();
                // The view is moved twice. This first time brings the lower cards into sight for
                // the typing; the second comes after the result, which can change the height of
                // the cards above.
                page->list()->ensureWidgetVisible(page->card(HwDevice::backupFolder), 0, 0);
                typeInto(QStringLiteral("hwScanBox"), QStringLiteral("6281000000010"), true);
                // `untested` is the state before a code has been read, so leaving it shows that
                // the typed code was taken as a scan.
                waitUntil([page] { return page->_result(HwDevice::scanner).state != HwState::untested; });
                page->list()->ensureWidgetVisible(page->card(HwDevice::backupFolder), 0, 0);
                settle(200);
            },
            QStringLiteral("hardwareCheckPage") },
        // Its question after a test print.
        { QStringLiteral("hw-check-ask"), hwCheckSettings,
            [](ShotContext&) {
                HardwareCheckPage* page = openHwCheck();
                // Opens the question directly. No test page is sent to a printer, and the page
                // supplies the question that belongs to the receipt printer.
                askTestSeen(ContextX::control(page), page->_question(HwDevice::receiptPrinter));
                waitShown(QStringLiteral("hwAskYes"));
            },
            QStringLiteral("hwAsk") },
        { QStringLiteral("change-password"), plain,
            [](ShotContext&) {
                openSettingsSection(QStringLiteral("login"));
                waitShown(QStringLiteral("set.changePassword"));
                click(QStringLiteral("set.changePassword"));
            },
            QStringLiteral("changePasswordDialog") },
        { QStringLiteral("delivery-add"), plain,
            [](ShotContext&) {
                openSettingsSection(QStringLiteral("delivery"));
                waitShown(QStringLiteral("delivery.add"));
                click(QStringLiteral("delivery.add"));
            },
            QStringLiteral("deliveryAddDialog") },
        { QStringLiteral("theme"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("set.theme"), false); },
            QStringLiteral("themePage") },
        { QStringLiteral("about"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("settings.about"), false); },
            QStringLiteral("aboutPage") },
        { QStringLiteral("opening-stock"), plain,
            [](ShotContext&) {
                openSettingsEntry(QStringLiteral("settings.openingStock"));
                waitShown(QStringLiteral("opening.list"));
            },
            QStringLiteral("openingStockPage") },
        { QStringLiteral("damaged-list"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.damaged"));
                click(QStringLiteral("dash.tile.damaged"));
            },
            QStringLiteral("damagedListPage") },
        { QStringLiteral("damaged-entry"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.damaged"));
                click(QStringLiteral("dash.tile.damaged"));
                waitShown(QStringLiteral("damaged.add"));
                click(QStringLiteral("damaged.add"));
            },
            QStringLiteral("damagedEntryPage") },
        { QStringLiteral("settings-password"),
            [](const ShotContext& ctx) {
                QJsonObject values = withLogin();
                // The password exists but is not asked for at the start. The program therefore
                // opens on home, and the question comes when the settings tile is clicked.
                values.insert(Settings::requireLoginKey(), false);
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                waitShown(QStringLiteral("dash.tile.settings"));
                click(QStringLiteral("dash.tile.settings"));
            },
            QStringLiteral("lockPasswordDialog") },
        { QStringLiteral("password-prompt"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                // Given an empty set of checks, because nothing is typed into the dialog: it is
                // only shown and photographed.
                askPassword(homeContext(), PasswordChecks {});
            },
            QStringLiteral("passwordDialog") },
        { QStringLiteral("confirm"), plain,
            [](ShotContext& ctx) {
                waitShown(QStringLiteral("dashboardPage"));
                // Nothing waits for the answer here. No button is pressed, so a wait for it would
                // have no end, and the open dialog is the picture.
                confirm(homeContext(),
                    ctx.lang == QLatin1String("en") ? QStringLiteral("Delete this item and its prices?")
                                                    : QStringLiteral("حذف هذه المادة وأسعارها؟"));
            },
            QStringLiteral("confirmDialog") },
        // The settings' restore question: a short text whose warnings come as chips.
        { QStringLiteral("confirm-restore"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                const ControlContext home = homeContext();
                confirm(home, SettingsTexts::restoreAsk.of(*home.l), {}, home.l->restore());
            },
            QStringLiteral("confirmDialog") },
        { QStringLiteral("recovery-code"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                // Called directly, without the password dialog that leads to the code in
                // `openFirstLockPicker`.
                SettingsLock::newRecoveryCode(homeContext().screen);
            },
            QStringLiteral("recoveryCodeDialog") },
        { QStringLiteral("transfers"), plain,
            [](ShotContext&) {
                loadTransferSample();
                waitShown(QStringLiteral("dash.tile.transfers"));
                click(QStringLiteral("dash.tile.transfers"));
                waitShown(QStringLiteral("transfers.list"));
                settle(300);
            },
            QStringLiteral("transfersPage") },
        { QStringLiteral("transfer-new"), plain,
            [](ShotContext&) {
                // A transfer goes from one store to another, so the form is opened over the sample
                // that has the second store.
                loadTransferSample();
                waitShown(QStringLiteral("dash.tile.transfers"));
                click(QStringLiteral("dash.tile.transfers"));
                waitShown(QStringLiteral("transfers.new"));
                click(QStringLiteral("transfers.new"));
                waitShown(QStringLiteral("transfer.save"));
            },
            QStringLiteral("transferPage") },
        { QStringLiteral("transfer-receive"), plain,
            [](ShotContext&) {
                loadTransferSample();
                waitShown(QStringLiteral("dash.tile.transfers"));
                click(QStringLiteral("dash.tile.transfers"));
                waitShown(QStringLiteral("transfers.list"));
                settle(300);
                auto* page = qobject_cast<TransfersPage*>(findShown(QStringLiteral("transfersPage")));
                if (!page)
                    qFatal("screenshots: the transfers list is not shown");
                // Opens the first row of the list, which has to be the transfer that is still on
                // its way: the receive button waited for next is of no use to one that is done.
                page->_open(0);
                waitShown(QStringLiteral("transfer.receive"));
                click(QStringLiteral("transfer.receive"));
            },
            QStringLiteral("receiveDialog") },
        { QStringLiteral("healed-settings"), writeHealedSettings, nothing, QStringLiteral("healNotice") },
        // The card a data file this user may not write brings at the start, over home.
        { QStringLiteral("read-only-notice"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                // Raises the notice by hand, with the path of the program's database. The file
                // itself is not made read-only, and the run can go on writing to it.
                StartNotices::readOnlyFile(db::AppDirs::databaseFile());
                waitShown(QStringLiteral("errorBar"));
                settle(300);
            },
            QStringLiteral("errorBar") },
        { QStringLiteral("search-sheet"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                const ControlContext home = homeContext();
                const L* l = home.l;
                // The search function stands in for the database and answers from the fixed rows
                // of `sampleItems`. It keeps the pointer `l`, so the texts must live for as long
                // as the sheet can still search.
                auto* sheet = new SearchSheet(
                    l, inLang(l, "Items", "المواد"),
                    [l](const QString& text) { return sampleItems(*l, text); }, home.screen);
                // The sheet frees itself when it is closed, so nothing here has to keep the
                // pointer.
                sheet->setAttribute(Qt::WA_DeleteOnClose);
                home.host->showDialog(sheet);
            },
            QStringLiteral("searchList") },
        // The pickers as the screens open them: the invoice editor's item and party sheets, and the
        // lock picker after the first admin password.
        { QStringLiteral("item-picker"), plain,
            [](ShotContext&) {
                loadSampleData();
                openNewInvoice(QStringLiteral("dash.tile.sale"));
                waitShown(QStringLiteral("invoiceAddItem"));
                click(QStringLiteral("invoiceAddItem"));
            },
            QStringLiteral("searchSheet") },
        { QStringLiteral("party-picker"), plain,
            [](ShotContext&) {
                loadSampleData();
                openNewInvoice(QStringLiteral("dash.tile.sale"));
                // The party field may be tucked away behind the strip, depending on the layout. A
                // tap on the strip brings it out, and the wait that follows covers both cases.
                if (!findShown(QStringLiteral("invoiceParty")))
                    tap(QStringLiteral("invoiceStrip"));
                waitShown(QStringLiteral("invoiceParty"));
                click(QStringLiteral("invoiceParty"));
            },
            QStringLiteral("searchSheet") },
        // A barcode two items carry, scanned into a sale: the choice between them.
        { QStringLiteral("code-choice"), plain,
            [](ShotContext&) {
                loadSampleData();
                AppScope& scope = AppScope::of(findShown(QStringLiteral("dashboardPage")));
                db::MatsCompanion twin;
                twin.aNa = QStringLiteral("سكر أبيض ناعم 5 كغ");
                twin.eNa = QStringLiteral("Fine white sugar 5 kg");
                twin.code = QStringLiteral("6281000000001");
                // Saved and awaited before the invoice is opened, so the code typed there already
                // belongs to two items.
                waitFor(scope.db().catalogue().saveItem(std::move(twin), 25000, 21000));
                settle(300);
                openNewInvoice(QStringLiteral("dash.tile.sale"));
                typeIntoFocus(QStringLiteral("6281000000001"), true);
            },
            QStringLiteral("codeChoiceDialog") },
        { QStringLiteral("lock-picker"), plain, [](ShotContext&) { openFirstLockPicker(); },
            QStringLiteral("pickLocksDialog") },
        // Combo boxes with their lists dropped.
        { QStringLiteral("combo-language"), plain,
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("shop") });
                openComboList(QStringLiteral("set.language"));
            },
            QStringLiteral("comboList") },
        { QStringLiteral("combo-group"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.add"));
                click(QStringLiteral("items.add"));
                openComboList(QStringLiteral("item.group"));
            },
            QStringLiteral("comboList") },
        { QStringLiteral("combo-port"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::scaleModeKey(), QStringLiteral("device"));
                values.insert(Settings::scalePortKey(), QStringLiteral("COM4"));
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("scale") });
                openComboList(QStringLiteral("scalePort"));
            },
            QStringLiteral("comboList") },
        { QStringLiteral("combo-screen"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::custDispEnabledKey(), true);
                writeSettings(ctx, values);
            },
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("custDisplay") });
                openComboList(QStringLiteral("custDispScreen"));
            },
            QStringLiteral("comboList") },
        { QStringLiteral("combo-currency"), plain,
            [](ShotContext&) {
                // The returned list is not needed here. What counts is the second currency, which
                // gives the box more than one line to show.
                loadSampleWithDollar();
                waitShown(QStringLiteral("dash.tile.parties"));
                click(QStringLiteral("dash.tile.parties"));
                waitShown(QStringLiteral("parties.add"));
                click(QStringLiteral("parties.add"));
                openComboList(QStringLiteral("party.currency"));
            },
            QStringLiteral("comboList") },
        { QStringLiteral("touch-sale"), writeTouchSettings, [](ShotContext&) { openTouchSale({}); },
            QStringLiteral("touchSalePage"), true },
        { QStringLiteral("touch-sale-cart"), writeTouchSettings,
            [](ShotContext&) {
                // Four scans of three different items, the first one twice, so the cart shows how
                // a repeated item is treated beside the single ones.
                openTouchSale({ QStringLiteral("6281000000001"), QStringLiteral("6281000000009"),
                    QStringLiteral("6281000000001"), QStringLiteral("6281000000004") });
            },
            QStringLiteral("touchSalePage"), true },
        { QStringLiteral("touch-sale-scale"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                values.insert(Settings::invoiceStyleKey(), QStringLiteral("touch"));
                // The touch style travels in `values`, and the helper adds the scale mode to it,
                // so both are written together.
                writeScaleSettings(ctx, values);
            },
            [](ShotContext&) {
                openTouchSale({ QStringLiteral("6281000000001") });
                showScaleWeight();
            },
            QStringLiteral("scaleChip"), true },
        { QStringLiteral("scan-page"), writeTouchSettings,
            [](ShotContext&) {
                // With no codes to type, this opens the sale and stops at its tiles. The code page
                // is opened afterwards and stays open for the picture.
                openTouchSale({});
                click(QStringLiteral("touchScan"));
            },
            QStringLiteral("scanField"), true },
        { QStringLiteral("sales-list"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.sale"));
                click(QStringLiteral("dash.tile.sale"));
                // The list shows just when there are documents, so waiting for it, and not for the
                // add button alone, makes sure that the sample sales are in the picture.
                waitShown(QStringLiteral("docList"));
                settle(300);
            },
            QStringLiteral("docListAdd") },
        { QStringLiteral("receipt-voucher"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.receipt"));
                click(QStringLiteral("dash.tile.receipt"));
                waitShown(QStringLiteral("docListAdd"));
                click(QStringLiteral("docListAdd"));
            },
            QStringLiteral("voucherPage") },
        { QStringLiteral("payment-voucher"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.payment"));
                click(QStringLiteral("dash.tile.payment"));
                waitShown(QStringLiteral("docListAdd"));
                click(QStringLiteral("docListAdd"));
            },
            QStringLiteral("voucherPage") },
        { QStringLiteral("item-card"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.add"));
                click(QStringLiteral("items.add"));
            },
            QStringLiteral("itemEditPage") },
        { QStringLiteral("currencies"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("settings.currencies")); },
            QStringLiteral("currenciesPage") },
        { QStringLiteral("stores"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("settings.stores")); },
            QStringLiteral("storesPage") },
        { QStringLiteral("pay-methods"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("settings.payMethods")); },
            QStringLiteral("payMethodsPage") },
        { QStringLiteral("expense-kinds"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("settings.expenses")); },
            QStringLiteral("expensesPage") },
        { QStringLiteral("print-preview"), plain,
            [](ShotContext&) { openSettingsEntry(QStringLiteral("printPreview")); },
            QStringLiteral("printPreviewPage") },
        { QStringLiteral("line-editor"), plain, [](ShotContext&) { openLineEditor(); },
            QStringLiteral("lineEditor") },
        // The sale with its item tiles at every width: the line editor brings its keypad.
        { QStringLiteral("line-editor-keypad"),
            [](const ShotContext& ctx) {
                writeSettings(ctx, QJsonObject { { Settings::invoiceTilesKey(), true } });
            },
            [](ShotContext&) {
                openLineEditor();
                waitShown(QStringLiteral("lineEditor"));
                settle(300);
            },
            QStringLiteral("lineEditor") },
        // The item card with the touch keyboard up over the window's last 300 pixels: the page ends
        // above it and its last field is scrolled into view.
        { QStringLiteral("item-card-keyboard"), plain,
            [](ShotContext& ctx) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.add"));
                click(QStringLiteral("items.add"));
                waitShown(QStringLiteral("itemEditPage"));
                settle(300);
                QWidget* page = findShown(QStringLiteral("itemEditPage"));
                QLineEdit* lastField = nullptr;
                // Looks for the editable field that lies lowest. Positions are measured against
                // the page and not against each field's own parent, because fields in different
                // groups could not be compared otherwise.
                for (QLineEdit* field : page->findChildren<QLineEdit*>()) {
                    if (field->isVisible() && !field->isReadOnly()
                        && (!lastField
                            || field->mapTo(page, QPoint()).y() > lastField->mapTo(page, QPoint()).y()))
                        lastField = field;
                }
                // The focus is set before the keyboard is announced, so the page knows which field
                // it has to keep in view when its lower part is taken away.
                if (lastField)
                    lastField->setFocus();
                // The message carries real screen pixels, so the 300 are multiplied by the
                // scaling: at 1.5 the value sent is 450. A window without a native handle counts
                // as unscaled.
                const qreal ratio
                    = ctx.window->windowHandle() ? ctx.window->windowHandle()->devicePixelRatio() : 1.0;
                // Plays the message that the platform would send when its keyboard appears. No
                // real keyboard comes up, and the window has to make room all the same.
                TouchKeyboard::instance()._onNative(
                    QStringLiteral("inset"), QVariantMap { { QStringLiteral("bottom"), 300 * ratio } });
                settle(400);
            },
            QStringLiteral("itemEditPage") },
        { QStringLiteral("weight-dialog"), writeTouchSettings,
            [](ShotContext&) { openTouchSale({ QStringLiteral("6281000000010") }); },
            QStringLiteral("weightDialog"), true },
        { QStringLiteral("invoice-import"), plain,
            [](ShotContext&) {
                loadSampleData();
                const ControlContext home = homeContext();
                db::AppDatabase& data = AppScope::of(home.screen).db();
                const auto wait = [](auto future) {
                    while (!future.isFinished())
                        settle(20);
                    return future.result();
                };
                SheetData sheet;
                sheet.name = QStringLiteral("Invoice");
                sheet.otherSheets = { QStringLiteral("Notes") };
                // A supplier line comes first, so the titles are in row 2 and not in row 1. Below
                // them are a repeated item, a code no item has, a row without a price, a shortened
                // number and a negative quantity. Where a total is given it fits the row, as in 10
                // × 5,200 = 52,000.
                const QList<QStringList> cells { { QStringLiteral("Supplier Co."),
                                                     QStringLiteral("Damascus") },
                    { QStringLiteral("Barcode"), QStringLiteral("Item name"), QStringLiteral("Qty"),
                        QStringLiteral("Unit price"), QStringLiteral("Total") },
                    { QStringLiteral("6281000000001"), QStringLiteral("Sugar 1kg"), QStringLiteral("10"),
                        QStringLiteral("5200"), QStringLiteral("52000") },
                    { QStringLiteral("6281000000002"), QStringLiteral("Rice 5kg"), QStringLiteral("4"),
                        QStringLiteral("35000"), QStringLiteral("140000") },
                    { QStringLiteral("6281000000001"), QStringLiteral("Sugar 1kg"), QStringLiteral("5"),
                        QStringLiteral("5200"), QStringLiteral("26000") },
                    { QStringLiteral("6299999000017"), QStringLiteral("Dates 500g"), QStringLiteral("12"),
                        QStringLiteral("7500"), QStringLiteral("90000") },
                    { QStringLiteral("6281000000004"), QStringLiteral("Milk 1L"), QStringLiteral("24"),
                        QString(), QString() },
                    { QStringLiteral("6.28E+12"), QString(), QStringLiteral("3"), QStringLiteral("1000"),
                        QStringLiteral("3000") },
                    { QStringLiteral("6281000000003"), QStringLiteral("Oil 1.8L"), QStringLiteral("-2"),
                        QStringLiteral("15500"), QString() } };
                int number = 1;
                for (const QStringList& row : cells)
                    sheet.rows.append({ number++, row });
                InvoiceImportDialog::open(
                    home, sheet, wait(data.catalogue().allItems()), wait(data.catalogue().unitsList()));
            },
            QStringLiteral("invoiceImportDialog") },
        { QStringLiteral("supplier-balances"), plain,
            [](ShotContext&) {
                loadSampleData();
                // `openReport` loads nothing by itself, which is why the sample is loaded ahead of
                // it.
                openReport(QStringLiteral("rep.supplierBalances"));
                waitShown(QStringLiteral("debts.list"));
            },
            QStringLiteral("debtsPage") },
        { QStringLiteral("sale-returns-list"), plain,
            [](ShotContext&) { openDocList(QStringLiteral("dash.tile.saleReturn")); },
            QStringLiteral("docListAdd") },
        { QStringLiteral("purchases-list"), plain,
            [](ShotContext&) { openDocList(QStringLiteral("dash.tile.purchase")); },
            QStringLiteral("docListAdd") },
        { QStringLiteral("purchase-returns-list"), plain,
            [](ShotContext&) { openDocList(QStringLiteral("dash.tile.purchaseReturn")); },
            QStringLiteral("docListAdd") },
        { QStringLiteral("receipts-list"), plain,
            [](ShotContext&) { openDocList(QStringLiteral("dash.tile.receipt")); },
            QStringLiteral("docListAdd") },
        { QStringLiteral("payments-list"), plain,
            [](ShotContext&) { openDocList(QStringLiteral("dash.tile.payment")); },
            QStringLiteral("docListAdd") },
        { QStringLiteral("store-edit"), plain,
            [](ShotContext&) {
                openAddDialog(QStringLiteral("settings.stores"), QStringLiteral("stores.add"));
            },
            QStringLiteral("storeDialog") },
        { QStringLiteral("currency-edit"), plain,
            [](ShotContext&) {
                openAddDialog(QStringLiteral("settings.currencies"), QStringLiteral("currencies.add"));
            },
            QStringLiteral("currencyDialog") },
        { QStringLiteral("expense-kind-edit"), plain,
            [](ShotContext&) {
                openAddDialog(QStringLiteral("settings.expenses"), QStringLiteral("expenses.add"));
            },
            QStringLiteral("expenseDialog") },
        { QStringLiteral("pay-method-add"), plain,
            [](ShotContext&) {
                openAddDialog(QStringLiteral("settings.payMethods"), QStringLiteral("payMethods.add"));
            },
            QStringLiteral("payMethodDialog") },
        { QStringLiteral("attribute-edit"), plain,
            [](ShotContext&) {
                openAddDialog(QStringLiteral("settings.xcenter"), QStringLiteral("xCenter.add"));
            },
            QStringLiteral("xCenterDialog") },
        { QStringLiteral("group-edit"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.items"));
                click(QStringLiteral("dash.tile.items"));
                waitShown(QStringLiteral("items.groups"));
                click(QStringLiteral("items.groups"));
                waitShown(QStringLiteral("groups.add"));
                click(QStringLiteral("groups.add"));
            },
            QStringLiteral("groupDialog") },
        { QStringLiteral("count-drafts"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.stockCount"));
                waitShown(QStringLiteral("count.drafts"));
                click(QStringLiteral("count.drafts"));
            },
            QStringLiteral("countDraftsSheet") },
        { QStringLiteral("count-history"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.stockCount"));
                waitShown(QStringLiteral("count.history"));
                click(QStringLiteral("count.history"));
            },
            QStringLiteral("postedCountsSheet") },
        { QStringLiteral("damaged-view"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.damaged"));
                click(QStringLiteral("dash.tile.damaged"));
                waitShown(QStringLiteral("damaged.list"));
                auto* page = qobject_cast<DamagedListPage*>(findShown(QStringLiteral("damagedListPage")));
                if (!page)
                    qFatal("screenshots: the damaged goods list is not shown");
                QDeadlineTimer deadline(15000);
                // The rows arrive after the list has appeared, and the next step opens the first
                // of them. This waits until there is one, for 15 seconds at most.
                while (page->rows().empty() && !deadline.hasExpired())
                    settle(20);
                page->_openRow(0);
            },
            QStringLiteral("damagedViewPage") },
        { QStringLiteral("expense-pick"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.payment"));
                click(QStringLiteral("dash.tile.payment"));
                waitShown(QStringLiteral("docListAdd"));
                click(QStringLiteral("docListAdd"));
                waitShown(QStringLiteral("voucherPage"));
                settle(300);
                // The sheet is opened from the voucher page, which has had its pause to finish
                // loading, and not from home.
                pickExpense(findShown(QStringLiteral("voucherPage")));
            },
            QStringLiteral("expenseSheet") },
        { QStringLiteral("date-picker"), plain,
            [](ShotContext&) {
                loadSampleData();
                waitShown(QStringLiteral("dash.tile.receipt"));
                click(QStringLiteral("dash.tile.receipt"));
                waitShown(QStringLiteral("docListAdd"));
                click(QStringLiteral("docListAdd"));
                waitShown(QStringLiteral("dateButton"));
                click(QStringLiteral("dateButton"));
            },
            QStringLiteral("datePickerDialog") },
        { QStringLiteral("list-rate"), plain,
            [](ShotContext&) {
                for (const db::Currency& currency : loadSampleWithDollar()) {
                    // A rate belongs to a currency other than the main one, so the main one is
                    // passed over. The loop stops at the first that fits, as going on could open a
                    // second dialog over the first.
                    if (currency.isMain != 1) {
                        editListRate(findShown(QStringLiteral("dashboardPage")), currency);
                        break;
                    }
                }
            },
            QStringLiteral("listRateDialog") },
        { QStringLiteral("convert-amount"), plain,
            [](ShotContext&) {
                // Fetched while home is still showing and kept until the voucher page is up, where
                // the dialog needs them.
                const std::vector<db::Currency> currencies = loadSampleWithDollar();
                waitShown(QStringLiteral("dash.tile.receipt"));
                click(QStringLiteral("dash.tile.receipt"));
                waitShown(QStringLiteral("docListAdd"));
                click(QStringLiteral("docListAdd"));
                waitShown(QStringLiteral("voucherPage"));
                settle(300);
                convertAmount(findShown(QStringLiteral("voucherPage")), currencies, std::nullopt, 1.0);
            },
            QStringLiteral("convertDialog") },
        { QStringLiteral("opening-import"), plain,
            [](ShotContext&) {
                openSettingsEntry(QStringLiteral("settings.openingStock"));
                waitShown(QStringLiteral("opening.list"));
                QWidget* page = findShown(QStringLiteral("openingStockPage"));
                if (!page)
                    qFatal("screenshots: the opening stock is not shown");
                // This `ctx` is the control context of the page, with its texts and its dialog
                // host, and not the `ShotContext` that other steps call by that name.
                const ControlContext ctx = ContextX::control(page);
                db::AppDatabase& data = AppScope::of(page).db();
                // The inner wait gives the number of the main store, and the outer one then
                // fetches the items in that store. The plan below is checked against these items.
                const db::ItemViews items
                    = awaitShot(data.stock().allItemsIn(awaitShot(data.stock().mainStoreId())));
                auto* dialog = new OpeningImportDialog(
                    *ctx.l, CountImport::plan(sampleCountSheet().rows, items), page);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                ctx.host->showDialog(dialog);
            },
            QStringLiteral("openingImportDialog") },
        { QStringLiteral("print-dialog"), plain,
            [](ShotContext&) {
                waitShown(QStringLiteral("dashboardPage"));
                // The document is an empty byte array, which is enough because the dialog is
                // photographed and nothing is printed.
                WidgetPrintDialogs(homeContext())
                    .printWithDialog(QByteArray(), QStringLiteral("Tavlo"), PdfPageFormat::a4());
            },
            QStringLiteral("printDialog") },
        { QStringLiteral("pdf-save"), plain,
            [](ShotContext& ctx) {
                waitShown(QStringLiteral("dashboardPage"));
                const ControlContext home = homeContext();
                WidgetPrintDialogs(home).chooseSavePath(
                    HomeTexts::sale.of(*home.l) + QStringLiteral("-1.pdf"));
                // The call before this returns while the dialog is still open, so its folder can
                // be changed here before the picture is taken.
                showSupportFolder(QStringLiteral("saveDialog"), ctx);
            },
            QStringLiteral("saveDialog") },
        { QStringLiteral("table-save"), plain,
            [](ShotContext& ctx) {
                waitShown(QStringLiteral("dashboardPage"));
                const ControlContext home = homeContext();
                const QString title = HomeTexts::generalInventory.of(*home.l);
                WidgetTableSaveDialogs(home).chooseSavePath(
                    title, title + QStringLiteral(".csv"), QStringLiteral("csv"));
                showSupportFolder(QStringLiteral("tableSaveDialog"), ctx);
            },
            QStringLiteral("tableSaveDialog") },
        { QStringLiteral("receipt-roll"), plain, [](ShotContext&) { openSaleWithLines(); },
            QStringLiteral("invoiceCode"), false, [](const ShotContext&) { return saveAndDrawSale(); } },
        { QStringLiteral("invoice-a4"),
            [](const ShotContext& ctx) {
                QJsonObject values;
                // Together with the same sale as in `receipt-roll`, this setting alone makes the
                // drawn page an A4 invoice.
                values.insert(Settings::printPaperKey(), QStringLiteral("a4"));
                writeSettings(ctx, values);
            },
            [](ShotContext&) { openSaleWithLines(); }, QStringLiteral("invoiceCode"), false,
            [](const ShotContext&) { return saveAndDrawSale(); } },
        { QStringLiteral("count-import"), plain,
            [](ShotContext&) {
                loadSampleData();
                click(QStringLiteral("dash.tile.stockCount"));
                waitShown(QStringLiteral("count.groupedRows"));
                QWidget* page = findShown(QStringLiteral("stockCountPage"));
                if (!page)
                    qFatal("screenshots: the stock count is not shown");
                db::AppDatabase& data = AppScope::of(page).db();
                const db::ItemViews items
                    = awaitShot(data.stock().allItemsIn(awaitShot(data.stock().mainStoreId())));
                const SheetData sheet = sampleCountSheet();
                CountImportPlan plan = CountImport::plan(sheet.rows, items);
                // The count already holds the first item: a sum shows both numbers.
                std::map<qint64, double> existing;
                // Puts 6 pieces into the count for the item that the plan lists first, under that
                // item's number. A plan without lines leaves the map empty.
                if (!plan.lines.empty())
                    existing.emplace(plan.lines.front().item.mat.mid, 6.0);
                // The plan is moved away in this call, so the map, which reads the plan's first
                // line, has to be filled before it.
                CountImportDialog::ask(
                    ContextX::control(page), sheet, std::move(plan), std::move(existing), {});
            },
            QStringLiteral("countImportDialog") },
        { QStringLiteral("delete-transactions"), plain, [](ShotContext&) { openDeleteTransactions(false); },
            QStringLiteral("wipe.body") },
        { QStringLiteral("delete-transactions-undo"), plain,
            [](ShotContext&) { openDeleteTransactions(true); }, QStringLiteral("wipe.undo") },
        // The undo's question, under its own title.
        { QStringLiteral("delete-undo-question"), plain,
            [](ShotContext&) { openDeleteTransactions(true)->_undoLast(); },
            QStringLiteral("confirmDialog") },
        { QStringLiteral("delete-question"), plain,
            [](ShotContext&) { openDeleteTransactions(false)->_delete(db::WipeKind::sales); },
            QStringLiteral("wipeDialog") },
        { QStringLiteral("delete-items"), plain, [](ShotContext&) { openDeleteItems(); },
            QStringLiteral("pick.list") },
        { QStringLiteral("data-repair"), writeBrokenDatabase, [](ShotContext&) { openRepairOfBrokenStart(); },
            QStringLiteral("repairChoices") },
        { QStringLiteral("data-repair-last-work"), writeLogSetAside,
            [](ShotContext&) {
                // Here the program gets as far as its login page, so the repair is opened from
                // there and not from the start-failure page.
                waitShown(QStringLiteral("loginRepair"));
                click(QStringLiteral("loginRepair"));
                waitRepairIdle();
            },
            QStringLiteral("repairLastWork") },
        { QStringLiteral("data-repair-sound"), login,
            [](ShotContext&) {
                waitShown(QStringLiteral("loginRepair"));
                click(QStringLiteral("loginRepair"));
                waitRepairIdle();
            },
            QStringLiteral("dataRepair") },
        // The data check over the sample shop with a few faults of several kinds, one of them
        // longer than the rows a kind lists before "Show all".
        { QStringLiteral("maintenance"), plain,
            [](ShotContext&) {
                loadSampleData();
                QWidget* home = findShown(QStringLiteral("dashboardPage"));
                db::AppDatabase& data = AppScope::of(home).db();
                // The faults go in by plain SQL, past the catalogue's own save methods. Waiting
                // for the work to end puts them in place before the page runs its checks.
                waitFor(data.run([](db::DbContext& c) {
                    // Two spaces before and after the names of the first three items: a fault that
                    // can hardly be seen in a list.
                    c.execute(QStringLiteral("UPDATE tblMats SET ANa = '  ' || ANa || '  ' WHERE MID IN "
                                             "(SELECT MID FROM tblMats ORDER BY MID LIMIT 3)"));
                    // A space in front and ` 1` behind the codes of the last 34 items by number.
                    // This is the fault with the long list.
                    c.execute(QStringLiteral("UPDATE tblMats SET Code = ' ' || Code || ' 1' WHERE MID IN "
                                             "(SELECT MID FROM tblMats ORDER BY MID DESC LIMIT 34)"));
                    // The comma keeps `1,250` from being read as a number, so it stays a text in
                    // the price column of two items.
                    c.execute(QStringLiteral("UPDATE tblMatPrices SET Price1 = '1,250' WHERE MID IN "
                                             "(SELECT MID FROM tblMats ORDER BY MID LIMIT 2)"));
                }));
                Navigator* nav = Navigator::of(home);
                if (!nav)
                    qFatal("screenshots: no navigator above the dashboard");
                nav->push(new MaintenancePage(nav));
            },
            QStringLiteral("mntSummary") },
        { QStringLiteral("backup-open"), writeBrokenDatabase,
            [](ShotContext& ctx) {
                openRepairOfBrokenStart();
                click(QStringLiteral("repairPick"));
                // The picker was opened from the repair dialog by the click above and is now moved
                // to the run's own folder, so the picture does not depend on the machine's files.
                showSupportFolder(QStringLiteral("backupOpenDialog"), ctx);
            },
            QStringLiteral("backupOpenDialog") },
        { QStringLiteral("custdisplay-idle"), plain,
            [](ShotContext& ctx) { openCustomerDisplay(ctx, 0, false, 153); },
            QStringLiteral("customerDisplayApp") },
        // The idle picture, wider than the screen: it covers the body and is cropped at the sides.
        { QStringLiteral("custdisplay-idle-picture"),
            [](const ShotContext& ctx) {
                writeSettings(ctx);
                // Drawn here, so no image file has to be kept beside the tool. At 1600 by 700 it
                // is about 2.3 times as wide as it is high, more than the 1.8 of a usual wide
                // screen.
                QImage picture(1600, 700, QImage::Format_RGB32);
                QPainter painter(&picture);
                QLinearGradient sky(0, 0, 0, 700);
                sky.setColorAt(0, QColor(0x1D, 0x6F, 0xB8));
                sky.setColorAt(1, QColor(0xF5, 0xC2, 0x6B));
                painter.fillRect(picture.rect(), sky);
                painter.setBrush(QColor(0x2E, 0x7D, 0x32));
                painter.setPen(Qt::NoPen);
                // Both ellipses run past the lower edge, this one down to 450 + 500 = 950 in a
                // picture 700 high, so just their upper parts show, as hills. The small circle
                // drawn later is the sun.
                painter.drawEllipse(QRect(-200, 450, 1000, 500));
                painter.drawEllipse(QRect(700, 500, 1200, 500));
                painter.setBrush(QColor(0xFF, 0xF3, 0xC4));
                painter.drawEllipse(QRect(1180, 90, 160, 160));
                // The painter has to let go of the image before it is saved, so that all the
                // drawing is in it.
                painter.end();
                // The open step passes the same folder and file name on to the display, so the two
                // have to be changed together.
                picture.save(ctx.supportDir + QStringLiteral("/custdisp.jpg"), "jpeg", 85);
            },
            [](ShotContext& ctx) {
                // The path reaches the display inside its style, not through the settings, so the
                // prepare step writes no setting for it.
                openCustomerDisplay(ctx, 0, false, 153, ctx.supportDir + QStringLiteral("/custdisp.jpg"));
            },
            QStringLiteral("customerDisplayApp") },
        // Item, code, quantity, price, discount and total: the item column takes 6 shares.
        { QStringLiteral("custdisplay-cart"), plain,
            [](ShotContext& ctx) { openCustomerDisplay(ctx, 14, false, 1 | 2 | 8 | 16 | 32 | 128); },
            QStringLiteral("customerDisplayApp") },
        { QStringLiteral("custdisplay-live"), plain,
            [](ShotContext& ctx) { openCustomerDisplay(ctx, 3, true, 153); },
            QStringLiteral("customerDisplayApp") },
        { QStringLiteral("custdisplay-preview"), plain,
            [](ShotContext& ctx) {
                waitShown(QStringLiteral("dashboardPage"));
                CustDisplay& display = CustDisplay::instance();
                // The cart and the weighing are given to the shared display object before the page
                // opens, so the page has a running sale to show. Without one it shows its sample
                // cart, as in `settings-custdisplay-preview`.
                display.post(displayCart(ctx.lang, 5));
                display.setLive(displayLive(ctx.lang));
                CustomerDisplayPreviewPage::open(findShown(QStringLiteral("dashboardPage")));
            },
            QStringLiteral("custDisplayPreviewPage") },
        // The customer display's section: switched on, a welcome text and an idle picture; the
        // monitors of this machine as detected at its first showing.
        { QStringLiteral("settings-custdisplay"),
            [](const ShotContext& ctx) {
                QImage picture(480, 270, QImage::Format_RGB32);
                QPainter painter(&picture);
                QLinearGradient sky(0, 0, 0, 270);
                sky.setColorAt(0, QColor(0x1D, 0x6F, 0xB8));
                sky.setColorAt(1, QColor(0xF5, 0xC2, 0x6B));
                painter.fillRect(picture.rect(), sky);
                painter.end();
                // One variable serves the saving and the setting, so the path stored is the one
                // the file was written to.
                const QString path = ctx.supportDir + QStringLiteral("/custdisp.jpg");
                picture.save(path, "jpeg", 85);
                QJsonObject values;
                values.insert(Settings::custDispEnabledKey(), true);
                values.insert(Settings::custDispImagePathKey(), path);
                values.insert(Settings::custDispWelcomeKey(),
                    ctx.lang == QLatin1String("en") ? QStringLiteral("Welcome to our shop")
                                                    : QStringLiteral("أهلاً بكم في متجرنا"));
                writeSettings(ctx, values);
            },
            [](ShotContext&) { openSettingsSections({ QStringLiteral("custDisplay") }); },
            QStringLiteral("settingsPage") },
        // "Preview on this screen" with no sale running: the sample cart.
        { QStringLiteral("settings-custdisplay-preview"), plain,
            [](ShotContext&) {
                openSettingsSections({ QStringLiteral("custDisplay") });
                waitShown(QStringLiteral("custDispPreview"));
                click(QStringLiteral("custDispPreview"));
            },
            QStringLiteral("custDisplayPreviewPage") },
        { QStringLiteral("backup-save"), plain,
            [](ShotContext& ctx) {
                waitShown(QStringLiteral("dashboardPage"));
                const ControlContext home = homeContext();
                // The suggested file name is made from the shop name in the settings, so it
                // differs with the name this run was given.
                WidgetBackupDialogs(home).chooseSavePath(QStringLiteral("QUV Tavlo backup"),
                    BackupService::fileNameFor(AppScope::of(home.screen).settings().shopName()));
                showSupportFolder(QStringLiteral("backupSaveDialog"), ctx);
            },
            QStringLiteral("backupSaveDialog") },
        // The weighing-label patterns, their editor, and a stored list that could not be read.
        { QStringLiteral("scale-patterns"), plain, [](ShotContext&) { openScalePatterns(false); },
            QStringLiteral("scaleSettingsPage") },
        { QStringLiteral("scale-pattern-edit"), plain, [](ShotContext&) { openScalePatterns(true); },
            QStringLiteral("scalePatternDialog") },
        { QStringLiteral("scale-patterns-unreadable"),
            [](const ShotContext& ctx) {
                // The text is valid JSON, but `length` is a string where a pattern has a number.
                // The list can therefore be parsed and still not be read as patterns.
                writeSettings(ctx,
                    QJsonObject {
                        { Settings::scalePatternsKey(), QStringLiteral("[{\"length\":\"13\"}]") } });
            },
            [](ShotContext&) {
                // Does not use `openScalePatterns`, which would store its own three patterns over
                // the one prepared here.
                waitShown(QStringLiteral("dashboardPage"));
                ScaleSettingsPage::open(findShown(QStringLiteral("dashboardPage")));
            },
            QStringLiteral("scalePatterns.unreadable") },
    };
}

} // namespace

const QList<Shot>& allShots()
{
    // Built on the first call and kept until the process ends, so the reference, and any pointer
    // to an entry, stays valid throughout.
    static const QList<Shot> shots = makeShots();
    return shots;
}

} // namespace tavlo::shots
