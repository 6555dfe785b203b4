#pragma once

#include "ui/shell/shell_fixture.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/c_list_table.h"

#include <QLineEdit>
#include <QTest>

namespace tavlo::test {

// An opened shop database and the settings under an access scope, with the fake dialog host.
class CurrencyTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = loadSettings();
        settings->setLocale(QStringLiteral("en"));
        database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
        main = *await(database->ledger().mainCurrency());
        root = std::make_unique<QWidget>();
        scope = new AppScope(database.get(), settings.get(), root.get());
        scope->setHost(&host);
        screen = new QWidget(root.get());
    }
    void TearDown() override
    {
        root.reset();
        await(database->close());
        database.reset();
        settings.reset();
        ShellTest::TearDown();
    }

    db::Currency addCurrency(const QString& aNa, const QString& code, double price, const QString& eNa = {})
    {
        db::CListCompanion row;
        row.aNa = aNa;
        row.code = code;
        row.price = price;
        row.eNa = eNa;
        return *await(database->ledger().currencyById(await(database->ledger().saveCurrency(row))));
    }
    double listRate(qint64 cid) { return await(database->ledger().currencyById(cid))->price; }

    // Waits for the host to be asked for a dialog with the key.
    QDialog* waitDialog(const QString& key)
    {
        spinUntil([&] { return dialog(key) != nullptr; });
        return dialog(key);
    }

    // Replaces the text of an input by typing, as a user would.
    static void retype(QLineEdit* input, const QString& text)
    {
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }

    std::shared_ptr<Settings> settings;
    std::unique_ptr<db::AppDatabase> database;
    db::Currency main;
    std::unique_ptr<QWidget> root;
    AppScope* scope = nullptr;
    QWidget* screen = nullptr;
};

} // namespace tavlo::test
