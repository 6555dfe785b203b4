// The kept FIFO tails' table and the triggers that take a tail away once anything its walk read
// changes: the item's moves, its opening balance or kind, its opening cost, or the head of one of
// its moves' documents.
#include "tavlo/db/schema_setup/schema_setup.h"

#include <iterator>

namespace tavlo::db::schema_setup {

namespace {

const char* const kDropTail = "DELETE FROM TavloFifoTail WHERE MID ";
const char* const kOfDocument = "IN (SELECT MID FROM tblMatMoves WHERE GUID_Mat ";

// Name, then the statement up to its action; the action deletes the tails named at the end.
const char* const kTailTriggers[][3] = {
    { "TR_FifoTail_MoveInsert", "AFTER INSERT ON tblMatMoves", "= NEW.MID" },
    { "TR_FifoTail_MoveUpdate", "AFTER UPDATE ON tblMatMoves", "IN (OLD.MID, NEW.MID)" },
    { "TR_FifoTail_MoveDelete", "AFTER DELETE ON tblMatMoves", "= OLD.MID" },
    { "TR_FifoTail_MatInsert", "AFTER INSERT ON tblMats", "= NEW.MID" },
    { "TR_FifoTail_MatUpdate", "AFTER UPDATE OF MID, FBalance, IsMat ON tblMats", "IN (OLD.MID, NEW.MID)" },
    { "TR_FifoTail_MatDelete", "AFTER DELETE ON tblMats", "= OLD.MID" },
    { "TR_FifoTail_MetaInsert", "AFTER INSERT ON tblTavloMeta WHEN substr(NEW.Key, 1, 9) = 'fifoOpen:'",
        "= CAST(substr(NEW.Key, 10) AS INTEGER)" },
    { "TR_FifoTail_MetaUpdate",
        "AFTER UPDATE ON tblTavloMeta WHEN substr(OLD.Key, 1, 9) = 'fifoOpen:' "
        "OR substr(NEW.Key, 1, 9) = 'fifoOpen:'",
        "IN (CAST(substr(OLD.Key, 10) AS INTEGER), CAST(substr(NEW.Key, 10) AS INTEGER))" },
    { "TR_FifoTail_MetaDelete", "AFTER DELETE ON tblTavloMeta WHEN substr(OLD.Key, 1, 9) = 'fifoOpen:'",
        "= CAST(substr(OLD.Key, 10) AS INTEGER)" },
    { "TR_FifoTail_BuyInsert", "AFTER INSERT ON tblBayInvoice", "@= NEW.Guid)" },
    { "TR_FifoTail_BuyUpdate",
        "AFTER UPDATE OF Guid, PrzWithTax, Dis, MatTotal, TaxTotal, Rate, Ret_Guid ON tblBayInvoice",
        "@IN (OLD.Guid, NEW.Guid))" },
    { "TR_FifoTail_BuyDelete", "AFTER DELETE ON tblBayInvoice", "@= OLD.Guid)" },
    { "TR_FifoTail_SaleInsert", "AFTER INSERT ON tblSaleInvoice", "@= NEW.Guid)" },
    { "TR_FifoTail_SaleUpdate", "AFTER UPDATE OF Guid, Ret_Guid ON tblSaleInvoice",
        "@IN (OLD.Guid, NEW.Guid))" },
    { "TR_FifoTail_SaleDelete", "AFTER DELETE ON tblSaleInvoice", "@= OLD.Guid)" },
};

QString tailTrigger(const char* const (&t)[3])
{
    QString target = QString::fromLatin1(t[2]);
    if (target.startsWith(QLatin1Char('@')))
        target = QLatin1String(kOfDocument) + target.mid(1);
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 %2 BEGIN %3%4; END")
        .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(kDropTail), target);
}

struct FifoTailsArmed {
    bool armed = false;
};

} // namespace

void armFifoTails(DbContext& c)
{
    if (c.local<FifoTailsArmed>().armed)
        return;
    c.transaction([&] {
        c.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS TavloFifoTail (MID INTEGER PRIMARY KEY, "
                           "LastDate INTEGER NOT NULL, TailOk INTEGER NOT NULL, Layers TEXT NOT NULL)"));
        QStringList marks;
        SqlArgs names;
        for (const auto& t : kTailTriggers) {
            marks << QStringLiteral("?");
            names.emplace_back(QString::fromLatin1(t[0]));
        }
        const qint64 present = c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                                       "'trigger' AND name IN (%1)")
                                            .arg(marks.join(QLatin1Char(','))),
                                    names)
                                   .toInt(0);
        // Without every trigger, writes may have passed that no tail saw: none can be trusted.
        if (present != qint64(std::size(kTailTriggers))) {
            c.execute(QStringLiteral("DELETE FROM TavloFifoTail"));
            for (const auto& t : kTailTriggers)
                c.execute(tailTrigger(t));
        }
    });
    c.local<FifoTailsArmed>().armed = true;
}

} // namespace tavlo::db::schema_setup
