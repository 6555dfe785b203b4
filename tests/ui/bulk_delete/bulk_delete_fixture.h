#pragma once

#include "ui/page_fixture.h"

#include "tavlo/db/schema/guid.h"
#include "tavlo/services/delete_undo.h"

#include <QDialog>

namespace tavlo::test {

// Page tests of the bulk delete on a real database, with rows written straight into its tables
// (each write announced, so the catalogue and the streams follow) and the delete undo point in the
// test's support folder.
class BulkDeleteTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QString folder = dir.path();
        DeleteUndo::folder = [folder] { return folder; };
    }

    qint64 ins(const QString& sql, const db::SqlArgs& args, const QString& table)
    {
        return await(database->run([=](db::DbContext& c) { return c.insert(sql, args, { table }); }));
    }
    qint64 item(const QString& name, const QString& code = {}, std::optional<qint64> group = std::nullopt,
        double opening = 0)
    {
        return ins(
            QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code, CATID, FBalance) VALUES (?, ?, ?, ?, ?)"),
            { db::newGuid(), name, code, group, opening }, QStringLiteral("tblMats"));
    }
    qint64 group(const QString& name)
    {
        return ins(QStringLiteral("INSERT INTO tblMatCategory (GUID, ANa) VALUES (?, ?)"),
            { db::newGuid(), name }, QStringLiteral("tblMatCategory"));
    }
    qint64 party(const QString& name, int mType)
    {
        return ins(QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa) VALUES (?, ?, ?)"),
            { db::newGuid(), mType, name }, QStringLiteral("tblCustSupp"));
    }
    // A live sale-side invoice (22 or 23) of `party`, changed at `at`.
    void sale(
        int type, std::optional<qint64> party = std::nullopt, QDateTime at = QDateTime::currentDateTime())
    {
        ins(QStringLiteral(
                "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, CSid, HowBill, Total, LTotal, "
                "CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?, ?, 1, 40, 40, ?, ?)"),
            { db::newGuid(), type, ++_number, at, party, at, at }, QStringLiteral("tblSaleInvoice"));
    }
    void parked(qint64 mid)
    {
        ins(QStringLiteral("INSERT INTO tblTavloHeld (IType, Json) VALUES (22, ?)"),
            { QStringLiteral("{\"lines\":[{\"mid\":%1}]}").arg(mid) }, QStringLiteral("tblTavloHeld"));
    }
    qint64 count(const QString& sql)
    {
        return await(database->run([sql](db::DbContext& c) { return c.scalar(sql).toInt(); }));
    }

    // The dialog of the bulk delete's question, once it shows.
    QDialog* waitQuestion(const QString& key = QStringLiteral("wipeDialog"))
    {
        QDialog* found = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (found = dialog(key)) != nullptr; })) << key.toStdString();
        return found;
    }
    void answer(QDialog* question, bool yes)
    {
        if (question)
            press(question, yes ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
    }

private:
    int _number = 0;
};

} // namespace tavlo::test
