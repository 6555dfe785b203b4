#pragma once

#include "serial_pty.h"
#include "tavlo/app_main.h"
#include "tavlo/devices/hw_probe.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonObject>
#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;

namespace tavlo::counter {

// The running program over a fresh support folder, with a pseudo-terminal as the cash drawer's
// port and the test CUPS queue as the receipt printer, and the steps a shop keeper takes on it.
class CounterDay : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings and starts the program in its window; waits for home.
    void start(QJsonObject values = {});
    // Starts the program in `window` (a plain main window when none) over the support folder as it
    // is, its settings file written with `values` first when given; `host` adds to what the
    // program is handed. Waits for home.
    void launch(const QJsonObject* values, std::unique_ptr<QMainWindow> window = {},
        const std::function<void(AppHost&)>& host = {});
    QMainWindow* window() const { return _window.get(); }
    // The serial ports the machine lists besides its own: the drawer's and those added here.
    void addPort(const QString& path)
    {
        const std::lock_guard lock(_probe.mutex);
        _probe.ports << path;
    }
    // The port leaves the machine's list, as an adapter unplugged does.
    void removePort(const QString& path)
    {
        const std::lock_guard lock(_probe.mutex);
        _probe.ports.removeAll(path);
    }
    // The machine's own ports are left out: only those of the test are tried.
    void ownPortsOnly() { _probe.ownOnly = true; }
    // The probe's clock runs this far ahead of the machine's, for checks that wait a minute.
    void advanceClock(qint64 ms) { _probe.aheadMs += ms; }
    // The receipts on the shared queue are told apart by it: each day that prints has its own.
    virtual QString shopName() const
    {
        return arabic() ? QStringLiteral("بقالة الحي") : QStringLiteral("Corner Grocery");
    }

    QString lang() const { return _lang; }
    bool arabic() const { return _lang == QLatin1String("ar"); }
    QString supportDir() const { return _support.path(); }

    // The visible widget with this name, failing the test when none shows within the time.
    QWidget* shown(const QString& name, int ms = 120000);
    template <typename W> W* shownAs(const QString& name, int ms = 120000)
    {
        auto* w = qobject_cast<W*>(shown(name, ms));
        EXPECT_NE(w, nullptr) << name.toStdString() << " is not a " << W::staticMetaObject.className();
        return w;
    }
    void tap(const QString& name);
    void type(const QString& name, const QString& text, bool enter = false);
    void settle(int ms = 200);
    // Taps the visible item tile whose text holds `name`.
    void tapTile(const QString& name);
    // The editor's paid row `row`: its amount, and its currency (by symbol) when given.
    void pay(int row, const QString& amount, const QString& currency = {});
    // The visible widgets of that name under `parent`, in their order.
    static QList<QWidget*> shownAll(QWidget* parent, const QString& name);
    // The text of the `count`-th job the receipt queue has written (waits for it), through pdftotext.
    QString printedText(int count);
    // The text of a PDF job; empty when the job is no PDF.
    static QString pdfText(const QString& file);
    // The rows of a query on the shop's database file, read beside the running program: each row
    // its cells as text joined by "|" (NULL as an empty text).
    std::vector<std::string> rows(const QString& sql) const;
    // The first cell of the first row.
    QString cell(const QString& sql) const;
    // The shown document list's first day: its total text and its number of documents.
    QString dayTotal();
    int dayCount();
    QString customer() const { return arabic() ? QStringLiteral("أبو سامر") : QStringLiteral("Sam Haddad"); }
    // In the open search sheet: types `text` and taps the first row that shows it.
    void pickInSheet(const QString& text);
    // The editor's shown line cards once there are at least `atLeast` (or after 15 s).
    QList<QWidget*> lineCards(int atLeast);
    // The line editor of the editor's line `row`, its Delete pressed.
    void removeLine(int row);
    // The snack bar's text while it shows, else empty.
    QString snack() const;
    // The party's balance as the program reckons it.
    double partyBalance(qint64 mid) const;
    // Back through the pages until home shows.
    void backHome();
    // Clicks the middle of the widget.
    void click(QWidget* w);
    // On the editor's code field: a code no item has, the offer to create it, the card filled and
    // saved; the editor adds the new item's line.
    void createItem(
        const QString& code, const QString& name, const QString& sale, const QString& buy, bool weighed);
    // The line editor of the editor's line `row`, its quantity (and price when given) typed and kept.
    void editLine(int row, const QString& qty, const QString& price = {});
    QString sugar() const { return arabic() ? QStringLiteral("سكر ناعم") : QStringLiteral("Fine sugar"); }
    QString cheese() const
    {
        return arabic() ? QStringLiteral("جبنة بيضاء") : QStringLiteral("White cheese");
    }

    // The window (with its dialogs) as a PNG among the test's artefacts.
    void shot(const QString& step);
    // Prints the object names of every visible widget (for writing a step).
    void dumpShown() const;

    std::unique_ptr<test::SerialPty> drawer;
    QString printerQueue;
    QString printerOut;

private:
    // The machine's serial ports with the drawer's terminal among them, as a USB adapter is
    // listed while it is plugged in, so that the device watcher finds the drawer there.
    class Probe : public RealHwProbe {
    public:
        // Read by the lookups on their worker.
        mutable std::mutex mutex;
        QStringList ports;
        std::atomic<qint64> aheadMs = 0;
        bool ownOnly = false;
        QDateTime now() const override { return RealHwProbe::now().addMSecs(aheadMs); }

    protected:
        QStringList listPorts() const override
        {
            QStringList listed = ownOnly ? QStringList() : RealHwProbe::listPorts();
            const std::lock_guard lock(mutex);
            return listed << ports;
        }
    };

    QString _lang;
    QDateTime _started;
    Probe _probe;
    std::unique_ptr<HwProbeOverride> _probeOverride;
    QTemporaryDir _support;
    std::unique_ptr<QMainWindow> _window;
    int _shots = 0;
};

} // namespace tavlo::counter
