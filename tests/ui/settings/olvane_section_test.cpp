/*
 * Drives the import, undo and export controls of the settings page through taps and dialogs, then
 * checks the shop's database, its settings, the undo copy on disk and the snack bar. A test writes
 * a file into a temporary folder, sends it through the open dialog, and expects either a message
 * with nothing changed or a question to confirm. The page has to be open and its section unfolded
 * before a control is tapped. The work runs asynchronously, so results are waited for, and the
 * absence of one is checked once the page is idle or after a short spin.
 */
#include "ui/settings/data_exchange_fixture.h"
#include "ui/settings/settings_page_fixture.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/services/export_service.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/undo_restore.h"
#include "tavlo/ui/settings/olvane_import_dialog.h"
#include "tavlo/ui/settings/olvane_section.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace tavlo::test {

namespace {

using Json = nlohmann::ordered_json;

// Keeps the picked files in a temporary folder of their own, apart from the support folder that
// receives the undo copy. The helpers look the section up again at each call, so they need an open
// page.
class OlvaneSectionTest : public SettingsPageTest {
protected:
    OlvaneSection* section() const { return find<OlvaneSection>(QStringLiteral("section.olvaneData")); }
    QString linkLine() const { return section()->linkLine()->text(); }
    // Builds the path where the import is expected to put its copy. The file need not exist, so
    // tests use the path to prove absence as well as presence.
    QString undoCopy() const
    {
        return QDir(db::AppDirs::supportDir()).filePath(UndoRestore::importFileName());
    }
    // Counts from the database rather than from the page, so a stale screen cannot hide a change.
    int itemCount() { return int(await(database->catalogue().allItems()).size()); }
    QString file(const QString& name, const QByteArray& bytes)
    {
        return writeFile(files.path(), name, bytes);
    }

    // The import button pressed where it stands and the file picked in its dialog.
    void importFile(const QString& path)
    {
        // The open dialog appears some time after the tap, so it is waited for before it is
        // answered. A failed ASSERT leaves this helper alone, and the calling test goes on to its
        // next check.
        tap(section()->importButton());
        ASSERT_TRUE(
            spinUntil([&] { return shownDialog(host, QStringLiteral("olvaneOpenDialog")) != nullptr; }));
        ASSERT_TRUE(answerOpen(shownDialog(host, QStringLiteral("olvaneOpenDialog")), path));
    }
    // Waits until the import's run has ended with `message` in the snack bar.
    void expectSnack(const QString& message)
    {
        // Both conditions are needed: the text alone could match while the run is still going, and
        // an idle page alone could still be waiting to start it.
        EXPECT_TRUE(spinUntil([&] { return !page->busy() && snack() == message; }))
            << snack().toStdString() << " instead of " << message.toStdString();
        // Hidden again, so that the next case's message is its own.
        timers.advance(SnackBar::showMs);
    }
    // Waits for the confirming question and returns null when none appears in time, so callers
    // assert on the pointer before they use it.
    OlvaneImportDialog* askedToImport()
    {
        if (!spinUntil([&] { return shownDialog(host, QStringLiteral("olvaneImportDialog")) != nullptr; }))
            return nullptr;
        return qobject_cast<OlvaneImportDialog*>(shownDialog(host, QStringLiteral("olvaneImportDialog")));
    }

    QTemporaryDir files;
};

// Feeds one open page a series of unacceptable files in turn. Since the page is never reopened, a
// later case also shows that the refusal before it left the section working.
TEST_F(OlvaneSectionTest, EveryRefusedFileGetsTheTableMessageAndChangesNothing)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    // A genuine export of this shop, packed as the program packs it, so it is refused for whose
    // file it is and not for damage.
    const QByteArray ownExport
        = TavloFile::packUtf8(await(ExportService(*database, *settings).buildBundle()).json);
    Json newer = erpFile();
    // Versions 5 and 3 stand on both sides of what is accepted and share one message with a file
    // that has no version at all.
    newer["schemaVersion"] = 5;
    Json older = erpFile();
    older["schemaVersion"] = 3;
    Json noVersion = erpFile();
    noVersion.erase("schemaVersion");
    Json capital = erpFile();
    // The name differs in its capital letter, which pins the comparison as case-sensitive.
    capital["app"] = "Olvane";
    Json noKey = erpFile();
    // The key stays present but empty, which has to be refused just like a foreign file, because
    // the link is recognised by its key.
    noKey["link"]["key"] = "";
    QByteArray changed = packed(erpFile());
    // XOR with a non-zero value always gives a different byte, so the archive is sure to be
    // altered while its length stays the same. The middle is taken to hit the content rather than
    // the first bytes.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x5A);
    // A file whose size alone is beyond the limits; sparse, so nothing is written.
    const QString huge = QDir(files.path()).filePath(QStringLiteral("huge.zip"));
    {
        // The inner block closes the file before the import opens it.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These four bytes are the signature that starts a zip entry, so the file looks like an
        // archive from its beginning.
        f.write("PK\x03\x04", 4);
        // One byte over the limit is the smallest size that must be refused.
        ASSERT_TRUE(f.resize(ExchangeLimits().fileBytes + 1));
    }

    const QString own = QStringLiteral("QUV Tavlo export: opens in OlvaneWeb or OlvaneAI");
    const QString version = QStringLiteral("File from a newer version: update QUV Tavlo");
    const QString notOlvane = QStringLiteral("Not an Olvane export for QUV Tavlo");
    const QString damaged = QStringLiteral("Damaged file: export it again from Olvane");
    // The files are written while this table is initialised, before the first import. The messages
    // fall into four groups: own export, wrong version, not an Olvane file, and damaged. Plain
    // text counts as not Olvane, whereas an empty file counts as damaged.
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        { "this program's own export", file("own.zip", ownExport), own },
        { "a newer schema version", file("newer.zip", packed(newer)), version },
        { "an older schema version", file("older.zip", packed(older)), version },
        { "no schema version", file("none.json", QByteArray::fromStdString(noVersion.dump())), version },
        { "another app name", file("capital.zip", packed(capital)), notOlvane },
        { "a link without key", file("nokey.zip", packed(noKey)), notOlvane },
        { "text that is not JSON", file("notes.txt", "shopping list: sugar, rice"), notOlvane },
        { "an empty file", file("empty.zip", QByteArray()), damaged },
        { "a cut archive", file("cut.zip", packed(erpFile()).left(60)), damaged },
        { "a changed byte", file("changed.zip", changed), damaged },
        { "a huge file", huge, damaged },
    };
    const int items = itemCount();
    // After the message, each pass checks that no question came up, the item count held, no undo
    // was recorded in the settings or on disk, and no link was written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        importFile(c.path);
        expectSnack(c.message);
        EXPECT_EQ(shownDialog(host, QStringLiteral("olvaneImportDialog")), nullptr) << "no question";
        EXPECT_EQ(itemCount(), items);
        EXPECT_TRUE(settings->importUndoPath().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(undoCopy()));
        EXPECT_FALSE(await(OlvaneLink::read(*database)));
        EXPECT_TRUE(section()->importButton()->isEnabled()) << "usable again";
    }
    // The log is read once after the loop, so it is enough that one of the version cases left this
    // entry.
    EXPECT_TRUE(log().contains(QStringLiteral("import refused: version")));

    // The message is in the language of the page.
    settings->setLocale(QStringLiteral("ar"));
    // The page stays open across the change of language, so the text has to be looked up when the
    // message is shown and not when the page is built.
    importFile(cases[0].path);
    expectSnack(QStringLiteral("ملف QUV Tavlo: يُفتح في OlvaneWeb أو OlvaneAI"));
}

// The file itself is valid here, so the refusal comes from comparing it with the shop: first with
// an unlinked shop that has an item, then with a shop linked elsewhere.
TEST_F(OlvaneSectionTest, ABlockedPlanSaysWhyAndChangesNothing)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    const QString path = file(QStringLiteral("erp.zip"), packed(erpFile()));

    // An item of the shop's own: no first import.
    db::MatsCompanion own;
    own.aNa = QStringLiteral("صابون");
    own.code = QStringLiteral("555");
    await(database->catalogue().saveItem(own, 10, 5));
    // The same file imports into an empty shop in the tests below, so the item just saved is what
    // blocks it.
    importFile(path);
    expectSnack(QStringLiteral("First Olvane import needs an empty QUV Tavlo"));
    EXPECT_EQ(shownDialog(host, QStringLiteral("olvaneImportDialog")), nullptr);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_TRUE(settings->importUndoPath().isEmpty());

    // Linked to another source: only its files.
    OlvaneLink other;
    // The item from the first half is still there, yet the expected message changes: once a link
    // exists, its key decides before the rule about an empty shop.
    other.key = QStringLiteral("store-B");
    other.company = QStringLiteral("Other Co");
    other.storeName = QStringLiteral("Branch 2");
    await(other.write(*database));
    importFile(path);
    // The company and branch named here come from the stored link, not from the file that was
    // refused.
    expectSnack(QStringLiteral("Linked to Other Co — Branch 2: only that store's files"));
    EXPECT_EQ(shownDialog(host, QStringLiteral("olvaneImportDialog")), nullptr);
    EXPECT_EQ(itemCount(), 1);
    // The refused file must not replace the link either, which would open the shop to the wrong
    // store.
    EXPECT_EQ(await(OlvaneLink::read(*database))->key, QStringLiteral("store-B"));
    EXPECT_FALSE(QFileInfo::exists(undoCopy()));
}

// Walks one shop through a cancelled import, a confirmed one and a cancelled refresh. The steps
// build on each other: the refresh counts are right only because the second step imported the same
// file.
TEST_F(OlvaneSectionTest, AFirstImportAsksMakesItsCopyThenImportsAndShowsTheLink)
{
    // Without a name the shop takes the store's name from the link, and the undo has an empty name
    // to remember.
    settings->setShopName(QString());
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    ASSERT_TRUE(spinUntil([&] { return linkLine() == QStringLiteral("Not linked to Olvane"); }));
    EXPECT_FALSE(section()->undoButton()->isVisible());
    const QString path = file(QStringLiteral("erp.zip"), packed(erpFile()));

    // Cancelled: nothing written, no copy.
    importFile(path);
    OlvaneImportDialog* question = askedToImport();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(page->busy()) << "the question waits with the page usable";
    EXPECT_EQ(question->windowTitle(), QStringLiteral("First import from Olvane"));
    EXPECT_EQ(question->fromLine()->text(), QStringLiteral("From: Olvane Trading — Olvane Store"));
    EXPECT_EQ(question->countsLine()->text(),
        QStringLiteral("Items: 2 new, 0 updated\nCustomers and suppliers: 1 new, 0 updated\nGroups: 1"));
    press(question, QStringLiteral("cancelButton"));
    // Nothing signals that an import did not start, so the event loop runs for 50 ms to let a
    // wrongly started one show itself.
    spinFor(50);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(itemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(undoCopy()));
    EXPECT_TRUE(settings->importUndoPath().isEmpty());

    // Taken before the import so that the later comparison proves the page announced new data.
    const int gen = page->dataGen();
    importFile(path);
    question = askedToImport();
    ASSERT_NE(question, nullptr);
    tap(question->importButton());
    expectSnack(QStringLiteral("Imported: 2 items, 1 customers and suppliers."));
    EXPECT_EQ(itemCount(), 2);
    // The setting and the file go together: the setting leads the undo to its copy, and the copy
    // holds the data to return to.
    EXPECT_EQ(settings->importUndoPath(), undoCopy());
    EXPECT_TRUE(QFileInfo(undoCopy()).isFile());
    EXPECT_EQ(settings->importUndoShop(), QString()) << "the shop had no name before";
    EXPECT_EQ(settings->shopName(), QStringLiteral("Olvane Store")) << "taken from the link";
    EXPECT_EQ(settings->currency(), QStringLiteral("SYP")) << "the symbol follows the main currency";
    EXPECT_GT(page->dataGen(), gen);
    ASSERT_TRUE(spinUntil([&] {
        return linkLine() == QStringLiteral("Linked to Olvane Trading — Olvane Store");
    })) << linkLine().toStdString();
    EXPECT_TRUE(section()->undoButton()->isVisible());
    // The name was changed by the import and not typed, so the field on the page has to pick it up
    // from the settings.
    unfold(QStringLiteral("shop"));
    EXPECT_TRUE(spinUntil([&] {
        return find<QLineEdit>(QStringLiteral("set.shopName"))->text() == QStringLiteral("Olvane Store");
    }));

    // The same source again: a catalogue refresh, its counts matched against the shop.
    importFile(path);
    question = askedToImport();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Catalogue refresh from Olvane"));
    EXPECT_EQ(question->countsLine()->text(),
        QStringLiteral("Items: 0 new, 2 updated\nCustomers and suppliers: 0 new, 1 updated\nGroups: 1"));
    // Escape is Cancel.
    QTest::keyClick(question, Qt::Key_Escape);
    ASSERT_TRUE(
        spinUntil([&] { return shownDialog(host, QStringLiteral("olvaneImportDialog")) == nullptr; }));
    spinFor(50);
    EXPECT_FALSE(page->busy());
    // The time was written by the confirmed import, and the cancelled refresh has to leave the
    // link in place.
    EXPECT_FALSE(await(OlvaneLink::read(*database))->importedAt.isEmpty());
    EXPECT_EQ(itemCount(), 2);
}

// Return has to act as the import button without a click, so that button must be the dialog's
// default.
TEST_F(OlvaneSectionTest, EnterOnTheQuestionImports)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    importFile(file(QStringLiteral("erp.zip"), packed(erpFile())));
    OlvaneImportDialog* question = askedToImport();
    ASSERT_NE(question, nullptr);
    // The dialog is made the active window first, so that the key is handled as it would be for a
    // user.
    question->activateWindow();
    QTest::keyClick(question, Qt::Key_Return);
    expectSnack(QStringLiteral("Imported: 2 items, 1 customers and suppliers."));
    EXPECT_EQ(itemCount(), 2);
}

// The copy is a precondition of the import: when it fails, the run stops before the first write to
// the shop.
TEST_F(OlvaneSectionTest, WithoutItsUndoCopyNothingIsImported)
{
    // A folder where the copy goes: it can be neither deleted nor written.
    ASSERT_TRUE(QDir().mkpath(undoCopy()));
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    importFile(file(QStringLiteral("erp.zip"), packed(erpFile())));
    OlvaneImportDialog* question = askedToImport();
    ASSERT_NE(question, nullptr);
    tap(question->importButton());
    // Waits for whatever message appears, as its wording is not fixed here; the log below shows
    // which file failed.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && !snack().isEmpty(); }));
    EXPECT_TRUE(log().contains(QStringLiteral("before-olvane-import.sqlite"))) << "the failure is logged";
    EXPECT_EQ(itemCount(), 0);
    EXPECT_FALSE(await(OlvaneLink::read(*database)));
    EXPECT_TRUE(settings->importUndoPath().isEmpty());
    EXPECT_TRUE(section()->importButton()->isEnabled());
}

// The setting names a file that was never created. The button still shows, so its visibility
// follows the setting and not the disk.
TEST_F(OlvaneSectionTest, AnUndoWhoseCopyIsGoneHidesTheButtonAndSaysNothing)
{
    const QString gone = QDir(files.path()).filePath(QStringLiteral("gone.sqlite"));
    settings->setImportUndoPath(gone);
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    ASSERT_TRUE(section()->undoButton()->isVisible());
    tap(section()->undoButton());
    // The tap finds no file, clears the setting and thereby hides the button, before a question
    // could be asked.
    ASSERT_TRUE(spinUntil([&] { return !section()->undoButton()->isVisible(); }));
    EXPECT_TRUE(settings->importUndoPath().isEmpty());
    EXPECT_EQ(shownDialog(host, QStringLiteral("confirmDialog")), nullptr);
    EXPECT_TRUE(snack().isEmpty());
}

// The export goes out through the save dialog and comes back through the import, which ties the
// written file to the refusal of own exports.
TEST_F(OlvaneSectionTest, TheExportWritesTheWholeShopWhereChosenAndTheImportRefusesIt)
{
    settings->setShopName(QStringLiteral("Corner"));
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    // Shared with the page, so the test can still read the proposed names after the export has
    // used them. It has to be set before the tap, or the page would ask with its own dialogs.
    auto dialogs = std::make_shared<ScriptedSaveDialogs>();
    const QString target = QDir(files.path()).filePath(QStringLiteral("export.zip"));
    dialogs->path = target;
    page->setSaveDialogs(dialogs);
    tap(section()->exportButton());
    EXPECT_TRUE(page->busy());
    EXPECT_FALSE(section()->exportButton()->isEnabled()) << "off while busy";
    EXPECT_FALSE(section()->importButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_TRUE(snack().isEmpty()) << "no message";
    ASSERT_EQ(dialogs->names.size(), 1);
    // Just the start of the name is compared, since what follows it is not fixed here.
    EXPECT_TRUE(dialogs->names[0].startsWith(QStringLiteral("tavlo-data-Corner-")));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Parsing throws on text that is not JSON, so reaching the next check already proves a
    // readable archive.
    const Json exported = Json::parse(TavloFile::unpackUtf8(written.readAll()).toStdString());
    EXPECT_EQ(exported["app"], "tavlo");

    importFile(target);
    expectSnack(QStringLiteral("QUV Tavlo export: opens in OlvaneWeb or OlvaneAI"));
}

// Closing the open dialog without a file has to release the page with neither a message nor a
// question.
TEST_F(OlvaneSectionTest, ACancelledPickerEndsTheActionQuietly)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("olvaneData"));
    tap(section()->importButton());
    ASSERT_TRUE(spinUntil([&] { return shownDialog(host, QStringLiteral("olvaneOpenDialog")) != nullptr; }));
    shownDialog(host, QStringLiteral("olvaneOpenDialog"))->reject();
    spinFor(50);
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(snack().isEmpty());
    EXPECT_EQ(shownDialog(host, QStringLiteral("olvaneImportDialog")), nullptr);
}

} // namespace

} // namespace tavlo::test
