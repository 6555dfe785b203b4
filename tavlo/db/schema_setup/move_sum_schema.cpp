// The kept move sums' table and the triggers that take an item's sums away once any of its moves
// is written, whoever writes: the program writes them again from what it keeps before its commit.
#include "tavlo/db/schema_setup/schema_setup.h"

#include <iterator>

namespace tavlo::db::schema_setup {

namespace {

// Name, then the statement up to its action; the action deletes the sums of the items named last.
const char* const kSumTriggers[][3] = {
    { "TR_MoveSum_Insert", "AFTER INSERT ON tblMatMoves", "= NEW.MID" },
    { "TR_MoveSum_Update", "AFTER UPDATE OF MID, WID, Quant, Mode, IsDelete ON tblMatMoves",
        "IN (OLD.MID, NEW.MID)" },
    { "TR_MoveSum_Delete", "AFTER DELETE ON tblMatMoves", "= OLD.MID" },
};

} // namespace

void armMoveSums(DbContext& c)
{
    QStringList marks;
    SqlArgs names;
    for (const auto& t : kSumTriggers) {
        marks << QStringLiteral("?");
        names.emplace_back(QString::fromLatin1(t[0]));
    }
    const QString count
        = QStringLiteral("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                         "'TavloMoveSum'), (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                         "name IN (%1))")
              .arg(marks.join(QLatin1Char(',')));
    const auto whole = [&] {
        const std::optional<SqlRow> found = c.selectFirst(count, names);
        return found && found->at(0).toInt(0) == 1
            && found->at(1).toInt(0) == qint64(std::size(kSumTriggers));
    };
    if (whole())
        return;
    c.transaction([&] {
        if (whole())
            return;
        c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS TavloMoveSum (MID INTEGER PRIMARY KEY, "
                                 "Counted INTEGER NOT NULL, Sums TEXT NOT NULL)"));
        // Without every trigger, moves may have been written that no sum saw: none can be trusted.
        c.execute(QStringLiteral("DELETE FROM TavloMoveSum"));
        for (const auto& t : kSumTriggers) {
            c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 %2 BEGIN DELETE FROM TavloMoveSum "
                                     "WHERE MID %3; END")
                          .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2])));
        }
    });
}

} // namespace tavlo::db::schema_setup
