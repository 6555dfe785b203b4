/*
 * Runs the whole program inside the test process and works it as a user would: widgets are found
 * by object name, clicked and typed into, and the outcome is read from the screen, the printed
 * PDFs and the database file. SetUp prepares the support folder, the drawer port and the printer
 * names; start writes them into the settings, and launch hands the window to appMain. Program and
 * test share one thread, so each wait has to run events through settle, or the program could not
 * go on. Helpers that look for a widget report a failure themselves and return null or an empty
 * value.
 */
#include "counter_drive.h"

#include "shot.h"
#include "shot_steps.h"
#include "tavlo/app_main.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/services/scale.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/doc_list/doc_list_model.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>

namespace tavlo::counter {

namespace {

// Key presses as a keyboard sends them; letters beyond ASCII (Arabic names) come as text of their
// own, as an input method delivers them.
void typeText(QWidget* target, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(target, char(ch.unicode()));
            continue;
        }
        // The key code stays unknown because the letter travels in the event's text, which is what
        // a text field inserts. sendEvent delivers at once and takes no ownership, so both events
        // can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

} // namespace

// The drawer has to be open before the rest, since its path is registered as a port here and
// written into the settings by start.
void CounterDay::SetUp()
{
    // printedText drops jobs older than this. The second of slack keeps a file time in whole
    // seconds from looking too old: with a start at 10:00:05.7 the limit is 10:00:04.7, and a job
    // stamped 10:00:05 still counts.
    _started = QDateTime::currentDateTime().addSecs(-1);
    // Arabic when the variable is not set; a variable set to anything but "ar" or "en", even to
    // nothing, fails the test.
    _lang = qEnvironmentVariable("TAVLO_COUNTER_LANG", QStringLiteral("ar"));
    ASSERT_TRUE(_lang == QLatin1String("ar") || _lang == QLatin1String("en")) << _lang.toStdString();
    ASSERT_TRUE(_support.isValid());
    drawer = std::make_unique<test::SerialPty>();
    ASSERT_TRUE(drawer->ok());
    addPort(drawer->path());
    RealHwProbe::resetPortCache();
    _probeOverride = std::make_unique<HwProbeOverride>(_probe);
    printerQueue = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    printerOut = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
    ASSERT_FALSE(printerQueue.isEmpty() || printerOut.isEmpty())
        << "TAVLO_TEST_PRINTER and TAVLO_TEST_PRINTER_OUT come from scripts/test-printers.sh";
    db::AppDirs::setSupportDir(_support.path());
}

// The window is closed and given time to handle that before it is destroyed, and the probe
// override goes last, after the remaining events have run. A test that failed before launch has no
// window to close.
void CounterDay::TearDown()
{
    if (_window) {
        _window->close();
        settle(300);
        _window.reset();
    }
    settle(100);
    _probeOverride.reset();
}

// The keys inserted here replace the caller's values of the same name; other values pass through
// unchanged.
void CounterDay::start(QJsonObject values)
{
    values.insert(Settings::invoiceStyleKey(), QStringLiteral("touch"));
    values.insert(Settings::scaleModeKey(), QStringLiteral("label"));
    // With this pattern a scanned label carries both item and weight: 2120001012500 becomes item
    // 20001 at 1.250 kg.
    values.insert(Settings::scalePatternsKey(),
        ScalePattern::encodeList(
            { ScalePattern::weightPreset(arabic() ? QStringLiteral("ميزان") : QStringLiteral("Scale")) }));
    values.insert(Settings::drawerModeKey(), QStringLiteral("serial"));
    values.insert(Settings::drawerPortKey(), drawer->path());
    values.insert(Settings::printPaperKey(), QStringLiteral("thermal"));
    values.insert(QStringLiteral("receiptPrinterUrl"), printerQueue);
    values.insert(QStringLiteral("receiptPrinterName"), QStringLiteral("Counter receipts"));
    values.insert(Settings::shopNameKey(), shopName());
    launch(&values);
}

// Null values leave the settings in the support folder as they are, so a further launch can go on
// from what an earlier one left. Without a window of the caller's a plain one is made. The host
// callback runs after the window is filled in and before appMain, the last moment to change what
// the program is handed.
void CounterDay::launch(
    const QJsonObject* values, std::unique_ptr<QMainWindow> window, const std::function<void(AppHost&)>& host)
{
    _window = window ? std::move(window) : std::make_unique<QMainWindow>();
    if (values) {
        // Written before appMain runs, so that the program finds them as it starts.
        shots::ShotContext ctx { _support.path(), _lang, _window.get() };
        shots::writeSettings(ctx, *values);
    }
    _window->setGeometry(QRect(0, 0, 1280, 900));
    AppHost handed;
    handed.window = _window.get();
    if (host)
        host(handed);
    ASSERT_EQ(appMain(handed), 0);
    _window->show();
    shown(QStringLiteral("dashboardPage"));
    settle(300);
}

// Waits up to `ms` for the widget. When it does not come, the names that are visible go to stderr,
// the test is marked failed and null is returned, but the test runs on, so callers have to check
// the result.
QWidget* CounterDay::shown(const QString& name, int ms)
{
    if (!shots::waitShown(name, ms)) {
        dumpShown();
        ADD_FAILURE() << "never shown: " << name.toStdString();
        return nullptr;
    }
    return shots::findShown(name);
}

// A failed ASSERT leaves only this helper, not the test that called it; that is why tests check
// for the expected page themselves after a step that changes pages.
void CounterDay::tap(const QString& name)
{
    ASSERT_NE(shown(name), nullptr);
    ASSERT_TRUE(shots::click(name)) << "not a button: " << name.toStdString();
    settle(150);
}

void CounterDay::type(const QString& name, const QString& text, bool enter)
{
    QWidget* w = shown(name);
    ASSERT_NE(w, nullptr);
    auto* field = qobject_cast<QLineEdit*>(w);
    // The name may belong to a compound widget; its inner line edit is then the one typed into.
    if (!field)
        field = w->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr) << "no text field in " << name.toStdString();
    field->setFocus();
    // With everything selected the first key replaces the old content. An empty text sends no such
    // key and leaves the content as it was.
    field->selectAll();
    typeText(field, text);
    if (enter)
        QTest::keyClick(field, Qt::Key_Return);
    settle(150);
}

void CounterDay::tapTile(const QString& name)
{
    // The tiles come from the database worker: on a busy machine the grid may still be empty when
    // the page shows, so wait for the tile itself.
    QAbstractItemView* grid = nullptr;
    // A plain index can go stale when the model changes. No events are run between finding this
    // one and using it, as settle is called only while there is none.
    QModelIndex tile;
    const QDeadlineTimer deadline(120000);
    while (!tile.isValid() && !deadline.hasExpired()) {
        // Pages that are hidden may hold a grid of the same name, so only a visible one is taken,
        // and the search is repeated on each pass.
        for (QAbstractItemView* view :
            _window->findChildren<QAbstractItemView*>(QStringLiteral("tileGrid"))) {
            if (view->isVisible())
                grid = view;
        }
        QAbstractItemModel* model = grid ? grid->model() : nullptr;
        // The name may stand in the display, accessible or tooltip text. The first tile containing
        // it wins, so a name that is part of another one can match the wrong tile.
        for (int row = 0; model && row < model->rowCount() && !tile.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString text = model->data(index, Qt::DisplayRole).toString() + u' '
                + model->data(index, Qt::AccessibleTextRole).toString() + u' '
                + model->data(index, Qt::ToolTipRole).toString();
            if (text.contains(name))
                tile = index;
        }
        if (!tile.isValid())
            settle(20);
    }
    ASSERT_NE(grid, nullptr) << "no tile grid";
    ASSERT_TRUE(tile.isValid()) << "no tile of " << name.toStdString();
    // visualRect is relative to the viewport; without scrolling first, the centre of a tile
    // further down would lie outside it and the click would miss.
    grid->scrollTo(tile);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tile).center());
    settle(200);
}

// A null parent gives an empty list, so after a failed lookup the caller ends in its own size
// check instead of a crash.
QList<QWidget*> CounterDay::shownAll(QWidget* parent, const QString& name)
{
    QList<QWidget*> found;
    if (!parent)
        return found;
    for (QWidget* w : parent->findChildren<QWidget*>(name)) {
        if (w->isVisible())
            found << w;
    }
    return found;
}

// Rows count from 0, and amounts and currencies are matched by position among the visible widgets.
// The currency is chosen before the amount is typed; an empty one keeps what the row has. pay(1,
// "0.5", "USD") sets the second row to dollars and then enters 0.5.
void CounterDay::pay(int row, const QString& amount, const QString& currency)
{
    QWidget* rows = shown(QStringLiteral("paidRows"));
    const QList<QWidget*> amounts = shownAll(rows, QStringLiteral("paidAmount"));
    const QList<QWidget*> currencies = shownAll(rows, QStringLiteral("paidCurrency"));
    ASSERT_GT(amounts.size(), row);
    ASSERT_GT(currencies.size(), row);
    if (!currency.isEmpty()) {
        auto* box = currencies.at(row)->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        const int at = box->findText(currency, Qt::MatchContains);
        ASSERT_GE(at, 0) << "no currency " << currency.toStdString();
        // As a pick from the open list: the row listens to the user's choice, not to any change.
        box->setCurrentIndex(at);
        emit box->activated(at);
        settle(150);
    }
    auto* field = amounts.at(row)->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    typeText(field, amount);
    settle(150);
}

// Returns the text of this shop's receipt number `count`, counted from 1 since the test began and
// not since the last call: after a second printed sale ask for 2. Too few receipts within 20
// seconds fail the test and give an empty text.
QString CounterDay::printedText(int count)
{
    // Other tests print to the same queue at the same time: this day's receipts are those that
    // carry its shop's name.
    const QString shop = shopName();
    QStringList ours;
    // The folder is listed anew on each pass; remembering the names keeps one job from counting as
    // two receipts.
    QSet<QString> read;
    QDeadlineTimer deadline(20000);
    while (ours.size() < count && !deadline.hasExpired()) {
        // Time order reversed puts the oldest first, so receipts are collected in the order of
        // their file times.
        const QFileInfoList jobs
            = QDir(printerOut)
                  .entryInfoList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo& job : jobs) {
            // Jobs of an earlier run on the same queue are no receipts of this one.
            if (read.contains(job.fileName()) || job.lastModified() < _started)
                continue;
            read.insert(job.fileName());
            const QString text = pdfText(job.absoluteFilePath());
            if (text.contains(shop))
                ours << text;
        }
        if (ours.size() < count)
            settle(100);
    }
    if (ours.size() < count) {
        ADD_FAILURE() << "the queue holds " << ours.size() << " receipts of this shop, not " << count;
        return {};
    }
    return ours.at(count - 1);
}

// Needs pdftotext on the path; "-" makes it write to standard output. The compatibility
// normalization turns shaped letters back into plain ones, such as U+FE8D into U+0627, so that
// names can be compared with what was typed.
QString CounterDay::pdfText(const QString& file)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
    // Other tests' jobs in the queue need not be PDF (raw printer bytes): such a job is simply
    // not one of this day's receipts.
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        return {};
    // Arabic comes out in its shaped presentation forms, between direction marks.
    QString plain = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // The marks survive the normalization and would break up a name that a test looks for with
    // contains().
    plain.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return plain;
}

// Reads through a read-only connection of its own, so it sees what the program has committed. Each
// row becomes one string with its columns joined by '|', reals keeping their decimal point: a cash
// sale of 40 reads "22|40.0|1". An error fails the test and returns no rows if the file does not
// open or the query does not compile.
std::vector<std::string> CounterDay::rows(const QString& sql) const
{
    std::vector<std::string> out;
    sqlite3* handle = nullptr;
    const QByteArray file = QDir(supportDir()).filePath(QStringLiteral("tavlo.sqlite")).toUtf8();
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        // SQLite usually hands out a handle even when opening fails, and it has to be closed as
        // well; closing null does nothing.
        sqlite3_close(handle);
        return out;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(handle) << " in " << text.toStdString();
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* cellText = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                // SQL NULL comes as a null pointer and turns into an empty column. The text
                // belongs to the statement and lasts only until its next step, hence the copy.
                row << (cellText ? QString::fromUtf8(cellText) : QString());
            }
            out.push_back(row.join(QLatin1Char('|')).toStdString());
        }
    }
    // The statement goes before the connection, since sqlite3_close refuses while one is open.
    // After a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return out;
}

// No row and a NULL in the first column both give an empty string, so callers check for that
// before using the value.
QString CounterDay::cell(const QString& sql) const
{
    const std::vector<std::string> found = rows(sql);
    return found.empty() ? QString() : QString::fromStdString(found.front()).section(QLatin1Char('|'), 0, 0);
}

namespace {

// Finds the first row whose key marks it as a day heading. Without one the index is invalid, and
// reading from it gives an empty total and a count of 0.
QModelIndex firstDayOf(QAbstractItemView* list)
{
    if (!list || !list->model())
        return {};
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data(DocListModel::KeyRole).toString().startsWith(QLatin1String("day:")))
            return index;
    }
    return {};
}

} // namespace

QString CounterDay::dayTotal()
{
    auto* list = shownAs<QAbstractItemView>(QStringLiteral("docList"));
    // Gives the list time to load its rows before the heading is looked for.
    shots::settle(300);
    return firstDayOf(list).data(DocListModel::TotalRole).toString();
}

// Reads at once, without the pause dayTotal makes, so ask for the total first while the list may
// still be loading.
int CounterDay::dayCount()
{
    auto* list = shownAs<QAbstractItemView>(QStringLiteral("docList"));
    return firstDayOf(list).data(DocListModel::CountRole).toInt();
}

// Types the text into the sheet's search and clicks the first row that contains it.
void CounterDay::pickInSheet(const QString& text)
{
    ASSERT_NE(shown(QStringLiteral("searchSheet")), nullptr);
    type(QStringLiteral("searchInput"), text);
    auto* list = shownAs<QAbstractItemView>(QStringLiteral("searchList"));
    ASSERT_NE(list, nullptr);
    QModelIndex found;
    QDeadlineTimer deadline(10000);
    while (!found.isValid() && !deadline.hasExpired()) {
        // The rows may arrive after the typing, so the list is gone through again on each pass
        // until one matches or ten seconds are over.
        for (int row = 0; list->model() && row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString().contains(text)) {
                found = index;
                break;
            }
        }
        if (!found.isValid())
            settle(100);
    }
    ASSERT_TRUE(found.isValid()) << "the sheet shows no " << text.toStdString();
    list->scrollTo(found);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found).center());
    settle(300);
}

// Waits until at least that many cards are visible. At the deadline it returns those there are,
// perhaps fewer, so callers check the size before taking one by position.
QList<QWidget*> CounterDay::lineCards(int atLeast)
{
    QWidget* lines = shown(QStringLiteral("invoiceLines"));
    if (!lines)
        return {};
    // A line is added once the item behind its code has come back from the database.
    QList<QWidget*> cards = shownAll(lines, QStringLiteral("lineCardFace"));
    QDeadlineTimer deadline(120000);
    while (cards.size() < atLeast && !deadline.hasExpired()) {
        settle(20);
        cards = shownAll(lines, QStringLiteral("lineCardFace"));
    }
    return cards;
}

// Rows count from 0: removeLine(1) waits for two cards, opens the second in the line editor and
// deletes it there.
void CounterDay::removeLine(int row)
{
    const QList<QWidget*> cards = lineCards(row + 1);
    ASSERT_GT(cards.size(), row);
    click(cards.at(row));
    ASSERT_NE(shown(QStringLiteral("lineEditor")), nullptr);
    tap(QStringLiteral("deleteButton"));
    settle(200);
}

// Does not wait: when no message is on screen the text is empty, which is no failure by itself.
QString CounterDay::snack() const
{
    auto* text = qobject_cast<QLabel*>(shots::findShown(QStringLiteral("snackText")));
    return text ? text->text() : QString();
}

// Home has to be on screen, because the program's database is reached through that widget's scope.
double CounterDay::partyBalance(qint64 mid) const
{
    QWidget* home = shots::findShown(QStringLiteral("dashboardPage"));
    if (!home) {
        ADD_FAILURE() << "home is not shown";
        return 0;
    }
    QFuture<double> balance = AppScope::of(home).db().ledger().partyBalance(mid);
    QDeadlineTimer deadline(10000);
    // The answer is awaited by running events; calling result() before it is finished would block
    // this thread.
    while (!balance.isFinished() && !deadline.hasExpired())
        shots::settle(20);
    return balance.isFinished() ? balance.result() : 0;
}

void CounterDay::backHome()
{
    // Goes back one page at a time, at most eight, and does nothing when home is already shown.
    // The limit ends the loop if going back never leads there.
    for (int i = 0; i < 8 && !shots::findShown(QStringLiteral("dashboardPage")); ++i) {
        QWidget* back = shots::findShown(QStringLiteral("quvBack"));
        ASSERT_NE(back, nullptr) << "no way back to home";
        ASSERT_TRUE(shots::click(QStringLiteral("quvBack")));
        settle(250);
    }
    ASSERT_NE(shown(QStringLiteral("dashboardPage")), nullptr);
}

void CounterDay::click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle(150);
}

// Expects an open invoice editor and ends there again. For a weighed item the program then asks
// for the weight, which is left to the caller.
void CounterDay::createItem(
    const QString& code, const QString& name, const QString& sale, const QString& buy, bool weighed)
{
    type(QStringLiteral("invoiceCode"), code, true);
    tap(QStringLiteral("createItemButton"));
    ASSERT_NE(shown(QStringLiteral("itemEditPage")), nullptr);
    auto* codeField = shownAs<QLineEdit>(QStringLiteral("item.code"));
    ASSERT_NE(codeField, nullptr);
    // The card has to open with the code that was typed in the editor.
    EXPECT_EQ(codeField->text(), code);
    type(QStringLiteral("item.aNa"), name);
    type(QStringLiteral("item.sale"), sale);
    type(QStringLiteral("item.buy"), buy);
    if (weighed) {
        auto* scale = shownAs<QCheckBox>(QStringLiteral("item.scale"));
        ASSERT_NE(scale, nullptr);
        // A click toggles the box, so one that is already checked is left alone.
        if (!scale->isChecked())
            scale->click();
        settle(100);
    }
    shot(QStringLiteral("item-") + code);
    tap(QStringLiteral("item.save"));
    ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
    settle(300);
}

void CounterDay::editLine(int row, const QString& qty, const QString& price)
{
    const QList<QWidget*> cards = lineCards(row + 1);
    ASSERT_GT(cards.size(), row);
    click(cards.at(row));
    ASSERT_NE(shown(QStringLiteral("lineEditor")), nullptr);
    type(QStringLiteral("qtyField"), qty);
    // An empty price keeps the one the line already has.
    if (!price.isEmpty())
        type(QStringLiteral("priceField"), price);
    tap(QStringLiteral("okButton"));
    settle(200);
}

void CounterDay::settle(int ms)
{
    shots::settle(ms);
}

// Saves a numbered picture of the window with its open dialogs; before launch there is no window
// and nothing is saved.
void CounterDay::shot(const QString& step)
{
    if (!_window)
        return;
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    QImage image = _window->grab().toImage();
    QPainter painter(&image);
    // Dialogs are windows of their own and missing from the main window's picture, so each is
    // drawn in at its offset: with the window at (100, 50), a dialog at (400, 250) lands at (300,
    // 200).
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != _window.get() && top->isVisible() && qobject_cast<QDialog*>(top))
            painter.drawImage(
                top->geometry().topLeft() - _window->geometry().topLeft(), top->grab().toImage());
    }
    painter.end();
    // The number is padded to two digits so that files sort in the order of the steps: a third
    // shot "sold" in English is counter-en-03-sold.png.
    image.save(QStringLiteral("%1/counter-%2-%3-%4.png")
                   .arg(folder, _lang)
                   .arg(++_shots, 2, 10, QLatin1Char('0'))
                   .arg(step));
}

// Called when a widget was not found, to show which names were there instead. Each visible
// top-level window gets one line; names starting with "qt_" are left out, as Qt gives them to its
// internal widgets.
void CounterDay::dumpShown() const
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QStringList names;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (w->isVisible() && !w->objectName().isEmpty()
                && !w->objectName().startsWith(QLatin1String("qt_")))
                names << QStringLiteral("%1<%2>").arg(
                    w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        }
        std::fprintf(stderr, "[shown] %s %s: %s\n", top->metaObject()->className(),
            qPrintable(top->objectName()), qPrintable(names.join(QLatin1Char(' '))));
    }
}

} // namespace tavlo::counter
