// A shop's day with its devices, driven only through the program's screens: the shop keeper sets
// the shop up on the settings page (printer, drawer, scale, label pattern, customer display, pole
// display), sells at the touch screen with the live scale, unplugs the scale mid-sale, sells by a
// scale label, uses the data tools (an items sheet from the template among them) and starts the
// program a second time; a second, fresh shop takes a file from the ERP as its first import and
// undoes it. The program runs in the runner's own main window with its customer display host, on
// two offscreen screens, over a fresh support folder; the scale, the pole display and the drawer
// are pseudo-terminals played here.
//
// The day is a list of named steps; a failure names its step.
#include "counter_drive.h"
#include "fake_scale.h"
#include "shot_steps.h"

#include "aclas_frames.h"
#include "runner/customer_display_host.h"
#include "runner/main_window.h"
#include "runner/single_instance.h"
#include "tavlo/db/wipe/wipe_kind.h"
#include "tavlo/db/wipe/wipe_types.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_check_types.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/pole_finder.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/services/backup_dialogs.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/hardware/hardware_check_page.h"
#include "tavlo/ui/hardware/hw_state_chip.h"
#include "tavlo/ui/hardware/pole_finder_dialog.h"
#include "tavlo/ui/maintenance/maintenance_page.h"
#include "tavlo/ui/sale/scale_chip.h"
#include "tavlo/ui/settings/backup_folder_section.h"
#include "tavlo/ui/settings/backup_section.h"
#include "tavlo/ui/settings/delete_section.h"
#include "tavlo/ui/settings/folder_picker.h"
#include "tavlo/ui/settings/items_import_dialog.h"
#include "tavlo/ui/settings/items_import_section.h"
#include "tavlo/ui/settings/maintenance_section.h"
#include "tavlo/ui/settings/olvane_import_dialog.h"
#include "tavlo/ui/settings/olvane_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace tavlo::counter {

namespace {

using Rows = std::vector<std::string>;
using runner::CustomerDisplayHost;

// Long enough for a loaded machine; every wait ends as soon as its state holds.
constexpr int longWait = 120000;

bool waitFor(const std::function<bool()>& done, int ms = longWait)
{
    return shots::waitUntil(done, ms);
}

// The stable reading the live scale broadcasts: ACLAS frames of 0.750 kg.
QByteArray aclasStable()
{
    return test::aclasFrame('S', '+', "00.750", "kg");
}

// The shop keeper's answers to the settings page's folder and file choosers: always the folder or
// file named here (the suggested name, in the folder of saved files).
class PickedFolder : public FolderPicker {
public:
    explicit PickedFolder(QString path)
        : _path(std::move(path))
    {
    }
    QFuture<std::optional<QString>> chooseFolder(const QString&) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>(_path));
    }

private:
    QString _path;
};
class PickedBackupFile : public BackupDialogs {
public:
    explicit PickedBackupFile(QString path)
        : _path(std::move(path))
    {
    }
    QFuture<std::optional<QString>> chooseSavePath(const QString&, const QString&) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>(_path));
    }
    QFuture<std::optional<QString>> chooseOpenPath() override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }

private:
    QString _path;
};
class SavedInFolder : public TableSaveDialogs {
public:
    explicit SavedInFolder(QString folder)
        : _folder(std::move(folder))
    {
    }
    QFuture<std::optional<QString>> chooseSavePath(
        const QString&, const QString& suggestedName, const QString& suffix) override
    {
        QString name = suggestedName;
        if (!suffix.isEmpty() && !name.endsWith(QLatin1Char('.') + suffix))
            name += QLatin1Char('.') + suffix;
        return QtFuture::makeReadyFuture(std::optional<QString>(QDir(_folder).filePath(name)));
    }
    QFuture<bool> confirmReplace(const QString&) override { return QtFuture::makeReadyFuture(true); }

private:
    QString _folder;
};

} // namespace

class ShopDay : public CounterDay {
protected:
    // Not the counter day's: both print to the same queue, at the same time in a parallel run.
    QString shopName() const override
    {
        return arabic() ? QStringLiteral("سوق الحارة") : QStringLiteral("Market Corner");
    }

    void SetUp() override
    {
        CounterDay::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(_links.isValid());
        scalePty = std::make_unique<test::SerialPty>();
        polePty = std::make_unique<test::SerialPty>();
        ASSERT_TRUE(scalePty->ok() && polePty->ok());
        // The scale's port is a name of the test's own, so that a replugged scale comes back
        // under it as a USB adapter does.
        scalePort = _links.filePath(QStringLiteral("scale"));
        ASSERT_TRUE(QFile::link(scalePty->path(), scalePort));
        addPort(scalePort);
        addPort(polePty->path());
        ownPortsOnly();
        RealHwProbe::resetPortCache();
        // The claim a running copy holds, in the test's own runtime folder.
        instance = std::make_unique<runner::SingleInstance>();
        ASSERT_TRUE(instance->isFirst()) << instance->problem().toStdString();
        ASSERT_TRUE(_files.isValid());
        ASSERT_TRUE(QDir().mkpath(backupFolder()) && QDir().mkpath(savedFiles()));
    }
    void TearDown() override
    {
        scale.reset();
        CounterDay::TearDown();
        instance.reset();
    }

    // Runs a named step: each failure inside carries the step's name, and the window is
    // photographed once it is done. False once a fatal failure has happened (here or before).
    bool step(const QString& name, const std::function<void()>& body)
    {
        if (HasFatalFailure())
            return false;
        QElapsedTimer took;
        took.start();
        {
            SCOPED_TRACE(("step " + name).toStdString());
            body();
        }
        std::fprintf(stderr, "[shop day] %s: %lld ms\n", qPrintable(name), took.elapsed());
        shot(name);
        return !HasFatalFailure();
    }

    // The runner's main window with its display host, the program in it, and later starts served;
    // the settings file written with `values` first when given.
    void startShop(const QJsonObject* values = nullptr)
    {
        auto window = std::make_unique<runner::MainWindow>();
        auto [appEnd, runnerEnd] = MessageChannel::pair(CustomerDisplayHost::channelName());
        window->setCustomerDisplayHost(std::make_unique<CustomerDisplayHost>(
            runnerEnd, [](const AppHost& display) { return appMain(display) == 0; }));
        main = window.get();
        launch(values, std::move(window), [end = appEnd](AppHost& host) { host.displayChannel = end; });
        ASSERT_TRUE(instance->serve(main, [this] {
            ++raises;
            main->bringForward();
        })) << instance->problem().toStdString();
    }

    // The settings page from home, once it shows.
    void openSettings()
    {
        backHome();
        tap(QStringLiteral("dash.tile.settings"));
        auto* page = qobject_cast<SettingsPage*>(shown(QStringLiteral("settingsPage")));
        ASSERT_NE(page, nullptr);
        // The page lists the machine's serial devices; the test's terminals stand among them as
        // plugged-in USB adapters do.
        page->setPortLister([this] { return QStringList { drawer->path(), scalePort, polePty->path() }; });
        page->setFolderPicker(std::make_shared<PickedFolder>(backupFolder()));
        page->setBackupDialogs(std::make_shared<PickedBackupFile>(backupFile()));
        page->setSaveDialogs(std::make_shared<SavedInFolder>(savedFiles()));
        ASSERT_TRUE(shots::waitLayoutStill(150, longWait));
    }
    // The shown settings page's section `key` scrolled to and opened.
    void unfold(const QString& key)
    {
        ASSERT_NE(shown(QStringLiteral("settingsPage")), nullptr);
        auto* section = qobject_cast<FoldSection*>(shown(QStringLiteral("fold:") + key));
        ASSERT_NE(section, nullptr) << "no section " << key.toStdString();
        if (auto* scroll = shownAs<QScrollArea>(QStringLiteral("settingsScroll")))
            scroll->ensureWidgetVisible(section->header(), 0, 0);
        // A section decides its fold state once shown: it opens under the tap once it has.
        ASSERT_TRUE(waitFor([section] {
            if (section->animating())
                return false;
            if (!section->shownOpen()) {
                QTest::mouseClick(section->header(), Qt::LeftButton, {}, section->header()->rect().center());
                return false;
            }
            const QList<QWidget*> body = section->bodyWidgets();
            return !body.isEmpty() && body.front()->isVisible();
        })) << key.toStdString()
            << " stays shut; open " << section->open().value_or(false) << ", at the header's middle "
            << qPrintable(whatIsAt(section->header()));
        settle(300);
        if (auto* scroll = shownAs<QScrollArea>(QStringLiteral("settingsScroll")))
            scroll->ensureWidgetVisible(section, 0, 0);
        settle(100);
    }

    // The widget a click on the middle of `w` reaches, for messages.
    QString whatIsAt(QWidget* w) const
    {
        QWidget* top = w->window();
        QWidget* at = top->childAt(w->mapTo(top, w->rect().center()));
        return QStringLiteral("%1<%2> in %3 (window %4, %5 shown)")
            .arg(at ? at->objectName() : QStringLiteral("nothing"),
                at ? QString::fromLatin1(at->metaObject()->className()) : QString(), top->objectName())
            .arg(top->geometry().width())
            .arg(w->isVisible());
    }

    // A pick from the open list of the combo box `name` (of a picker, its box): the first entry
    // that `wanted` accepts; the box listens to the user's choice, not to any change.
    void choose(
        const QString& name, const std::function<bool(const QString& text, const QVariant& data)>& wanted)
    {
        QWidget* w = shown(name);
        ASSERT_NE(w, nullptr);
        auto* box = qobject_cast<QComboBox*>(w);
        if (!box)
            box = w->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr) << name.toStdString() << " has no list";
        int at = -1;
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; i < box->count() && at < 0; ++i) {
                if (wanted(box->itemText(i), box->itemData(i)))
                    at = i;
            }
            return at >= 0;
        })) << name.toStdString()
            << " offers no such entry among " << box->count();
        box->setCurrentIndex(at);
        emit box->activated(at);
        settle(200);
    }
    void chooseData(const QString& name, const QVariant& data)
    {
        choose(name, [data](const QString&, const QVariant& d) { return d == data; });
    }
    void chooseText(const QString& name, const QString& text)
    {
        choose(name, [text](const QString& t, const QVariant&) { return t.contains(text); });
    }
    // A switch turned on from the keyboard (focus and Space), unless it is on.
    void switchOn(const QString& name)
    {
        auto* box = shownAs<QCheckBox>(name);
        ASSERT_NE(box, nullptr);
        if (!box->isChecked()) {
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Space);
            settle(200);
        }
        ASSERT_TRUE(box->isChecked()) << name.toStdString();
    }
    // Presses the tool button `button`, whose menu opens at once, and picks its action `action`.
    void pickFromMenu(const QString& button, const QString& action)
    {
        auto* tool = shownAs<QToolButton>(button);
        ASSERT_NE(tool, nullptr);
        bool picked = false;
        // The menu runs its own loop while it is open: the pick comes from inside it.
        auto* poll = new QTimer(tool);
        QObject::connect(poll, &QTimer::timeout, poll, [tool, action, poll, &picked] {
            QMenu* menu = tool->menu();
            if (!menu || !menu->isVisible())
                return;
            for (QAction* a : menu->actions()) {
                if (a->objectName() == action) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    picked = true;
                }
            }
            poll->stop();
            poll->deleteLater();
        });
        poll->start(50);
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->rect().center());
        ASSERT_TRUE(waitFor([&picked] { return picked; })) << "no " << action.toStdString() << " in the menu";
        settle(300);
    }

    AppScope& scope() const
    {
        return AppScope::of(main->findChild<QWidget*>(QStringLiteral("rootNavigator")));
    }
    Settings& settings() const { return scope().settings(); }
    ScaleLive& scaleLive() const { return scope().devices().scaleLive(); }
    CustomerDisplayHost* displayHost() const { return main->customerDisplayHost(); }
    CustomerDisplayApp* displayScreen() const
    {
        CustomerDisplayHost* host = displayHost();
        return host && host->popup() ? qobject_cast<CustomerDisplayApp*>(host->popup()->centralWidget())
                                     : nullptr;
    }
    ScaleChip* chip() const
    {
        return qobject_cast<ScaleChip*>(shots::findShown(QStringLiteral("scaleChip")));
    }
    QString poleFrame() const
    {
        return QString::fromLatin1(PoleDisplay::instance().encode(
            PoleDisplay::instance().line1(), PoleDisplay::instance().line2(), false));
    }
    // Reads the pole's terminal until what came holds `frame`; everything read is kept.
    bool poleShows(const QByteArray& frame)
    {
        return waitFor([&] {
            poleBytes += polePty->drain();
            return poleBytes.contains(frame);
        });
    }
    // The drawer's bytes so far, read until `count` have come (or the long wait is over).
    QByteArray drawerBytes(int count)
    {
        waitFor([&] {
            _drawerSeen += drawer->drain();
            return _drawerSeen.size() >= count;
        });
        settle(300);
        _drawerSeen += drawer->drain();
        return _drawerSeen;
    }
    // The scale speaks again on a fresh terminal under its old port name.
    void plugScaleBack()
    {
        scalePty = std::make_unique<test::SerialPty>();
        ASSERT_TRUE(scalePty->ok());
        QFile::remove(scalePort);
        ASSERT_TRUE(QFile::link(scalePty->path(), scalePort));
        addPort(scalePort);
        RealHwProbe::resetPortCache();
        scale = std::make_unique<test::FakeScale>(*scalePty, QList<QByteArray> { aclasStable() }, 50);
    }
    QString weighedName() const { return cheese(); }
    // Where the shop keeper keeps the automatic backups, the one made by hand and saved files.
    QString backupFolder() const { return _files.filePath(QStringLiteral("backups")); }
    QString backupFile() const { return _files.filePath(QStringLiteral("by-hand.sqlite")); }
    QString savedFiles() const { return _files.filePath(QStringLiteral("saved")); }
    // The shown settings section `key`, as its class.
    template <typename S> S* section(const QString& key)
    {
        auto* s = qobject_cast<S*>(shown(QStringLiteral("section.") + key));
        EXPECT_NE(s, nullptr) << "no section " << key.toStdString();
        return s;
    }
    // A tap on `button`, scrolled into the settings page's view first.
    void tapInSettings(QWidget* button)
    {
        ASSERT_NE(button, nullptr);
        if (auto* scroll = shownAs<QScrollArea>(QStringLiteral("settingsScroll")))
            scroll->ensureWidgetVisible(button, 8, 60);
        settle(100);
        ASSERT_TRUE(waitFor([button] { return button->isVisible() && button->isEnabled(); }))
            << button->objectName().toStdString() << " is not there to tap";
        click(button);
    }
    // The button `button` of the shown dialog `dialog`, tapped.
    void pressIn(const QString& dialog, const QString& button)
    {
        QWidget* d = shown(dialog);
        ASSERT_NE(d, nullptr) << "no " << dialog.toStdString();
        QAbstractButton* b = nullptr;
        ASSERT_TRUE(waitFor([&] {
            b = d->findChild<QAbstractButton*>(button);
            return b && b->isVisible() && b->isEnabled();
        })) << dialog.toStdString()
            << " has no " << button.toStdString() << " to tap";
        click(b);
    }
    // The open dialog `dialog` answered as the shop keeper does: the file's whole path typed into
    // its name field, and Enter. (QFileDialog::selectFile leaves the name field alone while that
    // has the focus, as it has once the dialog shows: the dialog would then accept nothing.)
    void pickFile(const QString& dialog, const QString& path)
    {
        auto* files = qobject_cast<QFileDialog*>(shown(dialog));
        ASSERT_NE(files, nullptr) << "no " << dialog.toStdString();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr) << dialog.toStdString() << " has no name field";
        type(name->objectName(), path, true);
        ASSERT_TRUE(shots::waitGone(dialog, longWait))
            << dialog.toStdString() << " stays open with " << name->text().toStdString();
        // The name field's completion list goes with the dialog, once that is deleted: until then
        // it would take the next click for itself.
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }))
            << "a list stays open over the screen after " << dialog.toStdString();
        settle(100);
    }
    // The saved items template with its sample rows replaced by three of the shop's items, in
    // the template's language, as a spreadsheet program saves it.
    bool fillTemplate(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray saved = file.readAll();
        file.close();
        const qsizetype headerEnd = saved.indexOf("\r\n");
        if (headerEnd < 0)
            return false;
        const QStringList rows = arabic()
            ? QStringList { QStringLiteral("6290000000017,أرز طويل,Long rice,كيس,مواد غذائية,12,9,24,"),
                  QStringLiteral("6290000000024,شاي أسود,Black tea,علبة,مواد غذائية,4.5,3.6,20,"),
                  QStringLiteral("6290000000031,خيار,Cucumbers,كغ,خضار وفواكه,2.5,1.8,15,نعم") }
            : QStringList { QStringLiteral("6290000000017,Long rice,,bag,Groceries,12,9,24,"),
                  QStringLiteral("6290000000024,Black tea,,box,Groceries,4.5,3.6,20,"),
                  QStringLiteral("6290000000031,Cucumbers,,kg,Vegetables,2.5,1.8,15,yes") };
        const QByteArray filled
            = saved.left(headerEnd + 2) + rows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(filled) == filled.size();
    }
    // The snack bar shows `message` (or the long wait is over) and the page's action has ended.
    void expectSaid(const QString& message)
    {
        QString said;
        EXPECT_TRUE(waitFor([&] {
            if (const QString now = snack(); !now.isEmpty())
                said = now;
            return said == message;
        }) && settingsIdle())
            << "the page says " << said.toStdString() << " instead of " << message.toStdString();
    }
    // The second shop's file from the ERP: a main currency, a unit, a group, two items with their
    // opening stock and a customer, under the ERP store's link.
    static bool writeErpFile(const QString& path)
    {
        const char* json = R"({
          "app": "olvane", "schemaVersion": 4, "asOf": "2026-12-01T07:30:00.000",
          "link": { "key": "olvane-second-street", "company": "Olvane Trading", "storeName": "Second Street",
                    "branchName": "Riyadh", "asOf": "", "importedAt": "", "boxGuid": null },
          "tblCList": [ { "GUID": "olv-cur", "ANa": "ريال", "ENa": "Riyal", "Code": "SAR", "IsMain": 1,
                          "SubCnt": 0 } ],
          "tblUnits": [ { "GUID": "olv-u-piece", "UNo": "1", "ANa": "قطعة", "ENa": "Piece" } ],
          "tblMatCategory": [ { "GUID": "olv-g-food", "CATNum": "10", "ANa": "أغذية", "ENa": "Food" } ],
          "tblMats": [
            { "GUID": "olv-m-dates", "Code": "3001", "ANa": "تمر", "ENa": "Dates", "UnitGuid": "olv-u-piece",
              "CatGuid": "olv-g-food", "FBalance": 30, "Price1": 18, "Price4": 25 },
            { "GUID": "olv-m-coffee", "Code": "3002", "ANa": "قهوة", "ENa": "Coffee", "UnitGuid": "olv-u-piece",
              "CatGuid": "olv-g-food", "FBalance": 12, "Price1": 30, "Price4": 42 }
          ],
          "tblCustSupp": [ { "GUID": "olv-p-omar", "MType": 1, "ANa": "عمر", "ENa": "Omar", "FBalance": 150 } ]
        })";
        const QByteArray packed = TavloFile::pack(QString::fromUtf8(json));
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(packed) == packed.size();
    }
    // The settings page once its long action is over.
    bool settingsIdle()
    {
        return waitFor([this] {
            auto* page = qobject_cast<SettingsPage*>(shots::findShown(QStringLiteral("settingsPage")));
            return page && !page->busy();
        });
    }
    // The checkout's paid amount in the shop's one currency.
    void payCash(const QString& amount)
    {
        QWidget* rows = shown(QStringLiteral("paidRows"));
        ASSERT_NE(rows, nullptr);
        const QList<QWidget*> amounts = shownAll(rows, QStringLiteral("paidAmount"));
        ASSERT_FALSE(amounts.isEmpty());
        type(QStringLiteral("paidAmount"), amount);
    }

    std::unique_ptr<runner::SingleInstance> instance;
    runner::MainWindow* main = nullptr;
    int raises = 0;
    std::unique_ptr<test::SerialPty> scalePty;
    std::unique_ptr<test::SerialPty> polePty;
    std::unique_ptr<test::FakeScale> scale;
    QString scalePort;
    QByteArray poleBytes;
    std::vector<std::pair<QString, QString>> poleScreens;

private:
    QTemporaryDir _links;
    QTemporaryDir _files;
    QByteArray _drawerSeen;
};

TEST_F(ShopDay, AShopsDayWithItsDevices)
{
    const QByteArray pulse = CashDrawer::pulse(0);

    ASSERT_TRUE(step(QStringLiteral("start"), [&] {
        startShop();
        ASSERT_NE(shown(QStringLiteral("dashboardPage")), nullptr);
    }));

    // The morning's purchase brings both items in, created on the item card the editor offers.
    ASSERT_TRUE(step(QStringLiteral("purchase"), [&] {
        tap(QStringLiteral("dash.tile.purchase"));
        tap(QStringLiteral("docListAdd"));
        createItem(QStringLiteral("1001"), sugar(), QStringLiteral("5"), QStringLiteral("4"), false);
        editLine(0, QStringLiteral("10"));
        createItem(QStringLiteral("20001"), cheese(), QStringLiteral("20"), QStringLiteral("12"), true);
        type(QStringLiteral("weightField"), QStringLiteral("5"));
        tap(QStringLiteral("okButton"));
        ASSERT_GE(lineCards(2).size(), 2);
        tap(QStringLiteral("saveButton"));
        ASSERT_NE(shown(QStringLiteral("docListPage")), nullptr);
        backHome();
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-shop"), [&] {
        openSettings();
        unfold(QStringLiteral("shop"));
        type(QStringLiteral("set.shopName"), shopName(), true);
        chooseData(QStringLiteral("set.language"), lang());
        // The whole program follows its language; the settings page is opened anew in it.
        ASSERT_TRUE(waitFor([&] { return settings().locale() == lang(); }));
        openSettings();
        EXPECT_EQ(settings().locale(), lang());
        EXPECT_EQ(settings().shopName(), shopName());
        EXPECT_EQ(QApplication::layoutDirection(), arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-touch"), [&] {
        unfold(QStringLiteral("invoiceStyle"));
        tap(QStringLiteral("set.styleTouch"));
        EXPECT_EQ(settings().invoiceStyle(), QStringLiteral("touch"));
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-printer"), [&] {
        unfold(QStringLiteral("winPrinters"));
        tap(QStringLiteral("receiptPrinterSelect"));
        auto* list = shownAs<QListWidget>(QStringLiteral("printerChoices"));
        ASSERT_NE(list, nullptr);
        QListWidgetItem* queue = nullptr;
        ASSERT_TRUE(waitFor([&] {
            const QList<QListWidgetItem*> found = list->findItems(printerQueue, Qt::MatchContains);
            queue = found.isEmpty() ? nullptr : found.front();
            return queue != nullptr;
        })) << "the printer list has no "
            << printerQueue.toStdString();
        list->scrollToItem(queue);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(queue).center());
        ASSERT_TRUE(shots::waitGone(QStringLiteral("printerChoiceDialog"), longWait));
        settle(200);
        EXPECT_EQ(settings().receiptPrinterUrl(), printerQueue);
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-drawer"), [&] {
        unfold(QStringLiteral("cashDrawer"));
        chooseData(QStringLiteral("drawerMode"), QStringLiteral("serial"));
        // The list is read again as after plugging the drawer in.
        tap(QStringLiteral("drawerPortRefresh"));
        chooseText(QStringLiteral("drawerPort"), drawer->path());
        EXPECT_EQ(settings().drawerPort(), drawer->path());
    }));

    // A label pattern from the preset, while the scale prints labels; then the scale at the
    // counter, answering a read in protocol 0.
    ASSERT_TRUE(step(QStringLiteral("settings-label-pattern"), [&] {
        unfold(QStringLiteral("scale"));
        tap(QStringLiteral("set.scaleLabel"));
        tap(QStringLiteral("set.scalePatterns"));
        ASSERT_NE(shown(QStringLiteral("scaleSettingsPage")), nullptr);
        pickFromMenu(QStringLiteral("scalePatterns.add"), QStringLiteral("scalePatterns.addWeight"));
        ASSERT_TRUE(waitFor([&] { return !settings().scalePatterns().isEmpty(); }));
        EXPECT_EQ(ScalePattern::decodeList(settings().scalePatterns()).size(), 1u);
        shot(QStringLiteral("label-pattern-page"));
        tap(QStringLiteral("quvBack"));
        ASSERT_NE(shown(QStringLiteral("settingsPage")), nullptr);
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-scale"), [&] {
        unfold(QStringLiteral("scale"));
        tap(QStringLiteral("set.scaleDevice"));
        chooseData(QStringLiteral("scaleModel"), QStringLiteral("nci"));
        tap(QStringLiteral("scalePortRefresh"));
        chooseText(QStringLiteral("scalePort"), scalePort);
        EXPECT_EQ(settings().scalePort(), scalePort);
        EXPECT_EQ(settings().scaleProtocol(), 0);
        {
            test::FakeScale nci(*scalePty, ScaleDeviceConfig::fromSettings(settings()).request(),
                QList<QByteArray>(50, QByteArray("\x02ST,GS,+001.250kg\x03\r\n")));
            tap(QStringLiteral("readScale"));
            // The reply shows once there is one.
            QString reply;
            ASSERT_TRUE(waitFor([&] {
                auto* label = qobject_cast<QLabel*>(shots::findShown(QStringLiteral("scaleReply")));
                reply = label ? label->text() : QString();
                return reply.startsWith(QStringLiteral("1.250 (kg)"));
            })) << "Read scale shows "
                << reply.toStdString();
        }
        // The counter's scale is an ACLAS one: its binary frames from now on.
        chooseData(QStringLiteral("scaleModel"), QStringLiteral("aclas"));
        EXPECT_EQ(settings().scaleProtocol(), 4);
        scale = std::make_unique<test::FakeScale>(*scalePty, QList<QByteArray> { aclasStable() }, 50);
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-customer-display"), [&] {
        unfold(QStringLiteral("custDisplay"));
        chooseData(QStringLiteral("custDispScreen"), QStringLiteral("DISPLAY2"));
        switchOn(QStringLiteral("custDispEnabled"));
        EXPECT_EQ(settings().custDispScreen(), QStringLiteral("DISPLAY2"));
        EXPECT_TRUE(settings().custDispEnabled());
    }));

    // The pole display is found by its number: every free port shows one and the shop keeper taps
    // the one the pole shows. No screen opens the finder yet but the device check; it is opened
    // over the settings page here.
    ASSERT_TRUE(step(QStringLiteral("settings-pole-finder"), [&] {
        unfold(QStringLiteral("poleDisplay"));
        QWidget* page = shown(QStringLiteral("settingsPage"));
        ASSERT_NE(page, nullptr);
        QFuture<bool> found = PoleFinderDialog::open(page);
        auto* finder = qobject_cast<PoleFinderDialog*>(shown(QStringLiteral("hwFinder")));
        ASSERT_NE(finder, nullptr);
        ASSERT_TRUE(waitFor([&] { return finder->_candidates.has_value(); }));
        int number = -1;
        for (const PoleCandidate& c : *finder->_candidates) {
            if (c.port == polePty->path())
                number = c.number;
        }
        ASSERT_GE(number, 0) << "the pole's port is not among the free ports";
        tap(QStringLiteral("hwFindStart"));
        const QString button = QStringLiteral("hwFindNum-%1").arg(number);
        ASSERT_NE(shown(button), nullptr);
        ASSERT_TRUE(waitFor([&] {
            auto* b = qobject_cast<QAbstractButton*>(shots::findShown(button));
            poleBytes += polePty->drain();
            return b && b->isEnabled() && poleBytes.contains(QByteArray::number(number));
        })) << "the pole never showed its number "
            << number;
        shot(QStringLiteral("pole-finder"));
        tap(button);
        ASSERT_NE(shown(QStringLiteral("hwFindDone")), nullptr);
        tap(QStringLiteral("hwFindClose"));
        ASSERT_TRUE(waitFor([&] { return found.isFinished(); }));
        EXPECT_TRUE(found.result());
        EXPECT_EQ(settings().polePort(), polePty->path());
        EXPECT_TRUE(settings().poleEnabled());
        poleBytes.clear();
        polePty->drain();
    }));

    ASSERT_TRUE(step(QStringLiteral("settings-backup-folder"), [&] {
        unfold(QStringLiteral("backupFolder"));
        auto* folder = section<BackupFolderSection>(QStringLiteral("backupFolder"));
        ASSERT_NE(folder, nullptr);
        tapInSettings(folder->chooseButton());
        ASSERT_TRUE(waitFor([&] { return settings().backupDir() == backupFolder(); }))
            << "the backup folder is " << settings().backupDir().toStdString();
    }));

    // Every device set up above, checked from the settings page's device check.
    ASSERT_TRUE(step(QStringLiteral("device-check"), [&] {
        unfold(QStringLiteral("hardwareCheck"));
        tap(QStringLiteral("openHwCheck"));
        auto* check = qobject_cast<HardwareCheckPage*>(shown(QStringLiteral("hardwareCheckPage")));
        ASSERT_NE(check, nullptr);
        const auto stateOf = [check](HwDevice d) {
            auto* chip = check->findChild<HwStateChip*>(QStringLiteral("hwState-") + hwDeviceName(d));
            return chip ? chip->state() : HwState::checking;
        };
        const std::vector<HwDevice> configured { HwDevice::receiptPrinter, HwDevice::custDisplay,
            HwDevice::pole, HwDevice::scale, HwDevice::drawer, HwDevice::backupFolder };
        // Check all starts by itself once the page shows.
        ASSERT_TRUE(waitFor([&] {
            if (check->_running || !check->checkAllButton()->isEnabled())
                return false;
            for (HwDevice d : configured) {
                if (stateOf(d) == HwState::checking)
                    return false;
            }
            return true;
        })) << "Check all never ended";
        for (HwDevice d : configured) {
            const HwState state = stateOf(d);
            EXPECT_TRUE(state == HwState::ok || state == HwState::reachable)
                << hwDeviceName(d).toStdString() << " shows " << hwStateName(state).toStdString() << ": "
                << check->summaryLabel()->text().toStdString();
        }
        // The pole's test, seen on the pole and answered yes.
        const QString test = QStringLiteral("hw-pole-test");
        ASSERT_NE(shown(test), nullptr) << "the pole has no test";
        check->list()->ensureWidgetVisible(shown(test), 8, 60);
        settle(100);
        tap(test);
        pressIn(QStringLiteral("hwAsk"), QStringLiteral("hwAskYes"));
        ASSERT_TRUE(shots::waitGone(QStringLiteral("hwAsk"), longWait));
        EXPECT_NE(shown(QStringLiteral("hwConfirmed-pole")), nullptr) << "the pole's test is not confirmed";
        // The report, copied for a message.
        QGuiApplication::clipboard()->clear();
        check->list()->ensureWidgetVisible(check->copyButton(), 8, 60);
        tap(QStringLiteral("hwCopy"));
        ASSERT_TRUE(waitFor([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }))
            << "nothing reached the clipboard";
        EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(shopName()))
            << QGuiApplication::clipboard()->text().toStdString();
        polePty->drain();
    }));

    // A touch sale: a bag by its tile and the cheese weighed on the live scale.
    ASSERT_TRUE(step(QStringLiteral("sale-tile-and-weighed"), [&] {
        backHome();
        tap(QStringLiteral("dash.tile.touchSale"));
        ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
        ASSERT_TRUE(waitFor([&] { return chip() && chip()->look().text.contains(QStringLiteral("0.750")); }))
            << "the scale chip shows " << (chip() ? chip()->look().text.toStdString() : "nothing");
        ASSERT_TRUE(waitFor([&] { return displayHost()->isOpen() && displayScreen(); }))
            << "the customer display did not open";
        EXPECT_EQ(displayHost()->currentMonitor(), QStringLiteral("DISPLAY2"));
        tapTile(sugar());
        // The weighed item takes the weight the live scale holds steady, without asking.
        tapTile(weighedName());
        ASSERT_TRUE(waitFor([&] { return displayScreen()->cart().lines.size() == 2; }))
            << "the display shows " << displayScreen()->cart().lines.size() << " lines";
        EXPECT_EQ(displayScreen()->cart().net, QStringLiteral("20.00"));
        // Weighed again from its chip: the dialog follows the scale, and so does the second window.
        QWidget* weighedChip = shown(QStringLiteral("touchChip1"));
        ASSERT_NE(weighedChip, nullptr);
        ASSERT_NE(weighedChip->findChild<QWidget*>(QStringLiteral("touchChipWeighed")), nullptr)
            << "the second chip is not the weighed line";
        auto* chipText = weighedChip->findChild<QLabel*>();
        ASSERT_NE(chipText, nullptr);
        QTest::mouseClick(weighedChip, Qt::LeftButton, {}, chipText->geometry().center());
        ASSERT_NE(shown(QStringLiteral("weightDialog")), nullptr);
        EXPECT_TRUE(waitFor([&] {
            return displayScreen()->live()
                && displayScreen()->live()->weight.contains(QStringLiteral("0.750"));
        })) << "the display shows no live weight";
        shot(QStringLiteral("weighing"));
        QWidget* weightField = shown(QStringLiteral("weightField"));
        ASSERT_NE(weightField, nullptr);
        auto* weight = weightField->findChild<QLineEdit*>();
        ASSERT_NE(weight, nullptr);
        ASSERT_TRUE(waitFor([&] {
            return !shots::findShown(QStringLiteral("weightDialog"))
                || weight->text().contains(QStringLiteral("0.75"));
        })) << "the stable weight never reached the dialog: "
            << weight->text().toStdString();
        if (shots::findShown(QStringLiteral("weightDialog")))
            tap(QStringLiteral("okButton"));
        ASSERT_TRUE(shots::waitGone(QStringLiteral("weightDialog"), longWait));
        ASSERT_TRUE(waitFor([&] { return !displayScreen()->live(); }))
            << "the live line stays on the display";
        EXPECT_EQ(displayScreen()->cart().lines.size(), 2u);
        EXPECT_EQ(displayScreen()->cart().net, QStringLiteral("20.00"));
        // The pole shows the last line it was given, as its frame.
        // The pole shows the weighed line and the total.
        ASSERT_TRUE(waitFor([&] {
            return PoleDisplay::instance().line1().contains(QStringLiteral("15.00"))
                && PoleDisplay::instance().line2().contains(QStringLiteral("20.00"));
        })) << "the pole's lines: "
            << PoleDisplay::instance().line1().toStdString() << " / "
            << PoleDisplay::instance().line2().toStdString();
        EXPECT_TRUE(poleShows(poleFrame().toLatin1()))
            << "the pole's terminal got " << poleBytes.toHex().toStdString();
    }));

    // The scale's cable comes out mid-sale and goes back in.
    ASSERT_TRUE(step(QStringLiteral("scale-unplugged"), [&] {
        scale.reset();
        scalePty->vanish();
        QFile::remove(scalePort);
        removePort(scalePort);
        RealHwProbe::resetPortCache();
        // A broadcasting scale falls silent: the chip says so in place of the weight.
        ASSERT_TRUE(waitFor([&] {
            return chip()
                && (chip()->look().icon == ScaleChipLook::errorIcon
                    || chip()->look().icon == ScaleChipLook::warningIcon);
        })) << "the chip shows "
            << (chip() ? chip()->look().text.toStdString() : "nothing");
        // The checkout screen checks the sale's devices again, a minute after the last check.
        advanceClock(HwWatch::saleGapMs + 1000);
        tap(QStringLiteral("touchCheckout"));
        ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
        ASSERT_NE(shown(QStringLiteral("noticeAction")), nullptr) << "no device notice";
        auto* bar = shownAs<QLabel>(QStringLiteral("errorBarText"));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->text().isEmpty());
        EXPECT_EQ(shownAll(shown(QStringLiteral("errorBar")), QStringLiteral("noticeAction")).size(), 1);
        // The notice's action opens the device check; back to the sale from there.
        tap(QStringLiteral("noticeAction"));
        ASSERT_NE(shown(QStringLiteral("hardwareCheckPage")), nullptr) << "the notice opens no device check";
        shot(QStringLiteral("device-check-from-notice"));
        tap(QStringLiteral("quvBack"));
        ASSERT_TRUE(shots::waitGone(QStringLiteral("hardwareCheckPage"), longWait));
        ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr) << "the sale is not back";
    }));

    // The scale goes back in, on the same path.
    ASSERT_TRUE(step(QStringLiteral("scale-replugged"), [&] {
        // The scale's one notice was followed to the device check in the step before.
        plugScaleBack();
        ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
        // The live reader opens the port again by itself and weighs once more.
        ASSERT_TRUE(waitFor([&] { return ScaleLive::instance().state() == QLatin1String("live"); }))
            << "the live scale stays " << ScaleLive::instance().state().toStdString();
    }));

    ASSERT_TRUE(step(QStringLiteral("sale-saved"), [&] {
        std::pair<QString, QString> thanks;
        PoleDisplay::instance().listen(main, [this] {
            poleScreens.push_back({ PoleDisplay::instance().line1(), PoleDisplay::instance().line2() });
        });
        ASSERT_GE(lineCards(2).size(), 2);
        payCash(QStringLiteral("20"));
        tap(QStringLiteral("savePrintButton"));
        ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
        // The pole thanks the customer with the total paid, for a few seconds: every screen it
        // showed is noted.
        ASSERT_TRUE(waitFor([&] {
            for (const auto& [one, two] : poleScreens) {
                if (one.contains(QStringLiteral("THANK YOU"))) {
                    thanks = { one, two };
                    return true;
                }
            }
            return false;
        })) << "the pole's lines: "
            << PoleDisplay::instance().line1().toStdString() << " / "
            << PoleDisplay::instance().line2().toStdString();
        EXPECT_TRUE(thanks.second.contains(QStringLiteral("20.00"))) << thanks.second.toStdString();
        EXPECT_TRUE(poleShows(PoleDisplay::instance().encode(thanks.first, thanks.second, false)))
            << "the pole's terminal got " << poleBytes.toHex().toStdString();
        EXPECT_EQ(drawerBytes(int(pulse.size())), pulse) << "one pulse for the cash sale";
        const QString receipt = printedText(1);
        EXPECT_TRUE(receipt.contains(sugar())) << receipt.toStdString();
        EXPECT_TRUE(receipt.contains(cheese())) << receipt.toStdString();
        EXPECT_TRUE(receipt.contains(QStringLiteral("20.00"))) << receipt.toStdString();
        backHome();
    }));

    // Labels are read while the scale prints them: the next customer's cheese comes labelled.
    ASSERT_TRUE(step(QStringLiteral("sale-label"), [&] {
        openSettings();
        unfold(QStringLiteral("scale"));
        tap(QStringLiteral("set.scaleLabel"));
        backHome();
        tap(QStringLiteral("dash.tile.touchSale"));
        ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
        tapTile(sugar());
        tap(QStringLiteral("touchCheckout"));
        ASSERT_NE(shown(QStringLiteral("invoicePage")), nullptr);
        type(QStringLiteral("invoiceCode"), QStringLiteral("2120001012500"), true);
        ASSERT_GE(lineCards(2).size(), 2);
        payCash(QStringLiteral("30"));
        tap(QStringLiteral("savePrintButton"));
        ASSERT_NE(shown(QStringLiteral("touchSalePage")), nullptr);
        EXPECT_EQ(drawerBytes(int(pulse.size()) * 2), pulse + pulse) << "one pulse for each cash sale";
        EXPECT_TRUE(printedText(2).contains(QStringLiteral("30.00")));
        backHome();
    }));

    // The data tools, each from its settings section.
    ASSERT_TRUE(step(QStringLiteral("backup-now"), [&] {
        openSettings();
        unfold(QStringLiteral("backup"));
        auto* backup = section<BackupSection>(QStringLiteral("backup"));
        ASSERT_NE(backup, nullptr);
        tapInSettings(backup->backupButton());
        ASSERT_TRUE(waitFor([&] { return QFileInfo(backupFile()).size() > 0; }) && settingsIdle())
            << "no backup was written";
        EXPECT_FALSE(QFileInfo::exists(backupFile() + QStringLiteral(".part")));
    }));
    ASSERT_TRUE(step(QStringLiteral("data-check"), [&] {
        unfold(QStringLiteral("maintenance"));
        auto* tile = section<MaintenanceSection>(QStringLiteral("maintenance"));
        ASSERT_NE(tile, nullptr);
        tapInSettings(tile->tile());
        auto* check = qobject_cast<MaintenancePage*>(shown(QStringLiteral("maintenancePage")));
        ASSERT_NE(check, nullptr) << "the maintenance tile opens no data check";
        ASSERT_TRUE(waitFor([&] { return check->report().has_value() && !check->busy(); }))
            << "the data check never ended";
        EXPECT_TRUE(check->report()->issues.empty()) << check->report()->issues.size() << " findings";
        tap(QStringLiteral("quvBack"));
        ASSERT_NE(shown(QStringLiteral("settingsPage")), nullptr);
    }));
    ASSERT_TRUE(step(QStringLiteral("items-import"), [&] {
        unfold(QStringLiteral("importItems"));
        auto* items = section<ItemsImportSection>(QStringLiteral("importItems"));
        ASSERT_NE(items, nullptr);
        const QString sheet = QDir(savedFiles()).filePath(QStringLiteral("tavlo-items.csv"));
        tapInSettings(items->templateButton());
        ASSERT_TRUE(waitFor([&] { return QFileInfo(sheet).size() > 0; }) && settingsIdle())
            << "the template was not saved";
        // The shop keeper fills the template in a spreadsheet: the sample rows make way for the
        // shop's own.
        ASSERT_TRUE(fillTemplate(sheet)) << "the template cannot be filled in";
        tapInSettings(items->importButton());
        pickFile(QStringLiteral("sheetFileDialog"), sheet);
        auto* preview = qobject_cast<ItemsImportDialog*>(shown(QStringLiteral("itemsImportDialog")));
        ASSERT_NE(preview, nullptr) << "no preview of the sheet";
        EXPECT_EQ(preview->countsLine()->text(),
            arabic() ? QStringLiteral("3 جديد، 0 تحديث، 0 سطر فيه خطأ")
                     : QStringLiteral("3 new, 0 updated, 0 rows with errors"));
        shot(QStringLiteral("items-preview"));
        click(preview->importButton());
        expectSaid(arabic() ? QStringLiteral("تم: 3 جديد، 0 تحديث، 3 وحدة  ·  أُنشئت 2 مجموعات")
                            : QStringLiteral("Done: 3 new, 0 updated, 3 units  ·  2 groups created"));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT m.Code, m.ANa, m.ScaleItem, p.Price4, m.FBalance FROM tblMats m "
                                "JOIN tblMatPrices p ON p.MID = m.MID WHERE m.IsDelete = 0 "
                                "AND m.Code LIKE '629%' ORDER BY m.Code")),
            arabic() ? Rows({ "6290000000017|أرز طويل|0|12.0|24.0", "6290000000024|شاي أسود|0|4.5|20.0",
                "6290000000031|خيار|1|2.5|15.0" })
                     : Rows({ "6290000000017|Long rice|0|12.0|24.0", "6290000000024|Black tea|0|4.5|20.0",
                         "6290000000031|Cucumbers|1|2.5|15.0" }));
    }));
    ASSERT_TRUE(step(QStringLiteral("erp-export"), [&] {
        unfold(QStringLiteral("olvaneData"));
        auto* erp = section<OlvaneSection>(QStringLiteral("olvaneData"));
        ASSERT_NE(erp, nullptr);
        const QStringList before = QDir(savedFiles()).entryList(QDir::Files);
        tapInSettings(erp->exportButton());
        ASSERT_TRUE(waitFor([&] { return QDir(savedFiles()).entryList(QDir::Files).size() > before.size(); })
            && settingsIdle())
            << "no exchange file was saved";
    }));
    // The sales deleted in bulk, behind the admin password set up on the way, and undone.
    ASSERT_TRUE(step(QStringLiteral("bulk-delete"), [&] {
        unfold(QStringLiteral("deleteItems"));
        auto* remove = section<DeleteSection>(QStringLiteral("deleteItems"));
        ASSERT_NE(remove, nullptr);
        tapInSettings(remove->deleteButton());
        pressIn(QStringLiteral("deleteGateDialog"), QStringLiteral("okButton"));
        ASSERT_NE(shown(QStringLiteral("setAdminDialog")), nullptr);
        type(QStringLiteral("adminPassword"), QStringLiteral("boss1"));
        type(QStringLiteral("adminConfirm"), QStringLiteral("boss1"));
        pressIn(QStringLiteral("setAdminDialog"), QStringLiteral("okButton"));
        pressIn(QStringLiteral("recoveryCodeDialog"), QStringLiteral("okButton"));
        pressIn(QStringLiteral("pickLocksDialog"), QStringLiteral("okButton"));
        auto* wipe = qobject_cast<DeleteTransactionsPage*>(shown(QStringLiteral("deleteTransactionsPage")));
        ASSERT_NE(wipe, nullptr) << "the delete section opens no bulk delete";
        ASSERT_TRUE(waitFor([&] { return wipe->counts() && wipe->counts()->sales == 2; }))
            << "the page does not count the day's two sales";
        QPushButton* sales = wipe->deleteButton(db::WipeKind::sales);
        ASSERT_TRUE(waitFor([&] { return sales->isEnabled(); }));
        click(sales);
        pressIn(QStringLiteral("wipeDialog"), QStringLiteral("okButton"));
        ASSERT_TRUE(waitFor([&] { return wipe->undoButton()->isVisible() && !wipe->busy(); }))
            << "no undo after the delete";
        EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice WHERE IsDelete = 0")),
            QStringLiteral("0"));
        shot(QStringLiteral("bulk-deleted"));
        click(wipe->undoButton());
        pressIn(QStringLiteral("confirmDialog"), QStringLiteral("okButton"));
        ASSERT_TRUE(waitFor([&] {
            auto* page = qobject_cast<DeleteTransactionsPage*>(
                shots::findShown(QStringLiteral("deleteTransactionsPage")));
            return page && !page->busy() && page->counts() && page->counts()->sales == 2
                && !page->undoButton()->isVisible();
        })) << "the undo did not bring the sales back";
        EXPECT_TRUE(settings().deleteUndoPath().isEmpty());
        backHome();
    }));
    // A file from the ERP opens a second, fresh shop as its first import, undone there again.
    ASSERT_TRUE(step(QStringLiteral("erp-second-shop"), [&] {
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=ShopDay.DISABLED_SecondShopTakesTheErpFile") });
        ASSERT_TRUE(second.waitForStarted(longWait)) << second.errorString().toStdString();
        QByteArray said;
        // Each wait of the second shop's has the long limit of its own.
        const bool ended = waitFor(
            [&] {
                said += second.readAll();
                return second.state() == QProcess::NotRunning;
            },
            10 * longWait);
        said += second.readAll();
        QStringList told;
        for (const QByteArray& line : said.split('\n')) {
            if (!line.startsWith("This plugin does not support"))
                told << QStringLiteral("[second shop] ") + QString::fromUtf8(line);
        }
        std::fprintf(stderr, "%s\n", qPrintable(told.join(u'\n')));
        ASSERT_TRUE(ended) << "the second shop never ended";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << "the second shop crashed";
        EXPECT_EQ(second.exitCode(), 0) << "the second shop failed: see its lines above";
    }));

    ASSERT_TRUE(step(QStringLiteral("second-start"), [&] {
        QProcess later;
        later.setProcessChannelMode(QProcess::MergedChannels);
        later.start(QStringLiteral(TAVLO_PROGRAM), {});
        ASSERT_TRUE(later.waitForStarted(longWait));
        ASSERT_TRUE(waitFor([&] { return later.state() == QProcess::NotRunning; }))
            << "the second start never ended";
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 0) << later.readAll().toStdString();
        ASSERT_TRUE(waitFor([&] { return raises == 1; })) << "the running copy was not asked to come forward";
        EXPECT_TRUE(main->isVisible());
    }));

    // What the day wrote.
    ASSERT_TRUE(step(QStringLiteral("database"), [&] {
        EXPECT_EQ(rows(QStringLiteral("SELECT IType, Total, HowBill FROM tblBayInvoice WHERE IsDelete = 0")),
            Rows({ "20|100.0|1" }));
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT IType, Total, HowBill FROM tblSaleInvoice WHERE IsDelete = 0 ORDER BY IID")),
            Rows({ "22|20.0|1", "22|30.0|1" }));
        EXPECT_EQ(rows(QStringLiteral("SELECT m.Code, s.WID, SUM(s.Quant * s.Mode) FROM tblMatMoves s "
                                      "JOIN tblMats m ON m.MID = s.MID WHERE s.IsDelete = 0 "
                                      "GROUP BY m.Code, s.WID ORDER BY m.Code")),
            Rows({ "1001|1|8.0", "20001|1|3.0" }));
        EXPECT_EQ(rows(QStringLiteral("SELECT m.Code, s.Quant, s.Price, s.Price1 FROM tblMatMoves s "
                                      "JOIN tblMats m ON m.MID = s.MID WHERE s.IType = 22 ORDER BY s.VID")),
            Rows({ "1001|1.0|5.0|4.0", "20001|0.75|20.0|12.0", "1001|1.0|5.0|4.0", "20001|1.25|20.0|12.0" }));
        // The settings as the settings page left them.
        const Settings& s = settings();
        EXPECT_EQ(s.shopName(), shopName());
        EXPECT_EQ(s.locale(), lang());
        EXPECT_EQ(s.invoiceStyle(), QStringLiteral("touch"));
        EXPECT_EQ(s.receiptPrinterUrl(), printerQueue);
        EXPECT_EQ(s.drawerMode(), QStringLiteral("serial"));
        EXPECT_EQ(s.drawerPort(), drawer->path());
        EXPECT_EQ(s.scaleMode(), QStringLiteral("label"));
        EXPECT_EQ(s.scalePort(), scalePort);
        EXPECT_EQ(s.scaleProtocol(), 4);
        EXPECT_EQ(s.custDispScreen(), QStringLiteral("DISPLAY2"));
        EXPECT_TRUE(s.custDispEnabled());
        EXPECT_EQ(s.polePort(), polePty->path());
        EXPECT_TRUE(s.poleEnabled());
        EXPECT_EQ(s.backupDir(), backupFolder());
        // The bulk delete was undone: the day's sales above are back and no undo point is left.
        EXPECT_TRUE(s.deleteUndoPath().isEmpty());
        // Exactly two pulses came in the whole day.
        EXPECT_EQ(drawerBytes(int(pulse.size()) * 2), pulse + pulse);
    }));
}

// The second shop of the day opens with the ERP's data: a file the ERP made, taken as the first
// import of a fresh shop through the settings page, then undone. The program keeps one support
// folder a process, so the day's "erp-second-shop" step runs this in a process of its own; it is
// disabled so that a run of the day leaves it to that step.
TEST_F(ShopDay, DISABLED_SecondShopTakesTheErpFile)
{
    const QString erp = QDir(savedFiles()).filePath(QStringLiteral("olvane-second-street.zip"));

    ASSERT_TRUE(step(QStringLiteral("second-shop-start"), [&] {
        const QJsonObject values { { Settings::shopNameKey(),
            arabic() ? QStringLiteral("دكان الساحة") : QStringLiteral("Square Shop") } };
        startShop(&values);
        ASSERT_TRUE(writeErpFile(erp)) << "the ERP file cannot be written";
    }));

    ASSERT_TRUE(step(QStringLiteral("second-shop-erp-import"), [&] {
        openSettings();
        unfold(QStringLiteral("olvaneData"));
        auto* section = this->section<OlvaneSection>(QStringLiteral("olvaneData"));
        ASSERT_NE(section, nullptr);
        EXPECT_FALSE(section->undoButton()->isVisible()) << "an undo before any import";
        tapInSettings(section->importButton());
        pickFile(QStringLiteral("olvaneOpenDialog"), erp);
        auto* question = qobject_cast<OlvaneImportDialog*>(shown(QStringLiteral("olvaneImportDialog")));
        ASSERT_NE(question, nullptr) << "no question before the import";
        EXPECT_EQ(question->countsLine()->text(),
            arabic()
                ? QStringLiteral("المواد: 2 جديدة، 0 محدَّثة\nالزبائن والموردون: 1 جدد، 0 محدَّثون\nالمجموعات: 1")
                : QStringLiteral(
                    "Items: 2 new, 0 updated\nCustomers and suppliers: 1 new, 0 updated\nGroups: 1"));
        shot(QStringLiteral("second-shop-erp-question"));
        click(question->importButton());
        expectSaid(arabic() ? QStringLiteral("تم الاستيراد: 2 مادة، 1 زبوناً ومورداً.")
                            : QStringLiteral("Imported: 2 items, 1 customers and suppliers."));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT GUID, Code, ANa FROM tblMats WHERE IsDelete = 0 ORDER BY Code")),
            Rows({ "olv-m-dates|3001|تمر", "olv-m-coffee|3002|قهوة" }));
        EXPECT_EQ(rows(QStringLiteral("SELECT GUID, ANa FROM tblCustSupp WHERE GUID LIKE 'olv-%'")),
            Rows({ "olv-p-omar|عمر" }));
        EXPECT_TRUE(waitFor([&] {
            return section->linkLine()->text().contains(QStringLiteral("Second Street"));
        })) << "the link line says "
            << section->linkLine()->text().toStdString();
        EXPECT_TRUE(waitFor([&] { return section->undoButton()->isVisible(); }))
            << "no undo after the import";
    }));

    ASSERT_TRUE(step(QStringLiteral("second-shop-erp-undo"), [&] {
        auto* section = this->section<OlvaneSection>(QStringLiteral("olvaneData"));
        ASSERT_NE(section, nullptr);
        tapInSettings(section->undoButton());
        pressIn(QStringLiteral("confirmDialog"), QStringLiteral("okButton"));
        expectSaid(arabic() ? QStringLiteral("تم. عادت البيانات كما كانت قبل الاستيراد.")
                            : QStringLiteral("Done: data back as before the import"));
        EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM tblMats")), QStringLiteral("0"));
        EXPECT_EQ(cell(QStringLiteral("SELECT COUNT(*) FROM tblCustSupp WHERE GUID LIKE 'olv-%'")),
            QStringLiteral("0"));
        EXPECT_TRUE(settings().importUndoPath().isEmpty());
        EXPECT_TRUE(waitFor([&] { return !section->undoButton()->isVisible(); })) << "the undo stays offered";
    }));
}

} // namespace tavlo::counter
