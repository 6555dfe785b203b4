#pragma once

// The data check's hold on the connection while one of its steps runs on the worker: its reads
// and one-row repairs (maintenance.h), and nothing else. Made by the database for each step; valid
// for that step only.
#include "tavlo/db/db_fwd.h"
#include "tavlo/db/maintenance/maintenance_rows.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavlo::db {

class MntSession {
public:
    explicit MntSession(DbContext& c)
        : _c(c)
    {
    }
    MntSession(const MntSession&) = delete;
    MntSession& operator=(const MntSession&) = delete;

    // Reads.
    QStringList quickCheck();
    std::vector<maintenance::ItemRow> items();
    QSet<qint64> liveUnitIds();
    std::vector<maintenance::LineRow> suspiciousLines();
    std::unordered_map<QString, maintenance::LineSums> lineSums();
    QSet<qint64> livePartyIds();
    QSet<qint64> mainCurrencyIds();
    void eachInvoice(MntInvoiceTable table, const std::function<void(const maintenance::InvoiceRow&)>& fn);
    void eachVoucher(const std::function<void(const maintenance::VoucherRow&)>& fn);
    qint64 bigPictureCount(qint64 bigLimit);

    // Repairs.
    std::optional<maintenance::ItemTexts> itemTexts(qint64 mid);
    int writeItemNames(qint64 mid, const QString& aNa, const QString& eNa, const QDateTime& now);
    bool codeTaken(const QString& code, qint64 mid);
    int writeItemCode(qint64 mid, const QString& code, const QDateTime& now);
    int writePrice(qint64 mid, MntPriceColumn column, double value);
    int writeOpeningQuantity(qint64 mid, double value);
    int dropUnit(qint64 mid, int unit);
    int resetScaleDigits(qint64 mid);
    int deleteLine(qint64 vid);
    int writeInvoiceLTotal(MntInvoiceTable table, const QString& guid, double value);
    int resetInvoiceRate(const QString& guid);
    int writeVoucherLTotal(const QString& guid, double value);

private:
    DbContext& _c;
};

namespace maintenance {

// One step of the check, given the session.
void runStep(DbContext& c, std::function<void(MntSession&)> step);
// The repairs in one transaction, then, when asked, the openings brought in line with the items'
// quantities, and the notice of every table a repair may write. Answers what `repairs` answers.
int repair(DbContext& c, std::function<int(MntSession&)> repairs, bool reconcileOpenings);

} // namespace maintenance

} // namespace tavlo::db
