// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<qint64> AppDatabase::saveVoucher(TakePaymentsCompanion row)
{
    return call<&posting::saveVoucher>(std::move(row));
}

// The number is asked for in one job and the voucher saved in another, so other jobs can run
// between them.
QFuture<qint64> AppDatabase::nextVoucherNumber(int type)
{
    return call<&posting::nextVoucherNumber>(type);
}

// An optional answer: test it before reading the voucher.
QFuture<std::optional<Voucher>> AppDatabase::voucherByGuid(QString guid)
{
    return call<&posting::voucherByGuid>(std::move(guid));
}

QFuture<void> AppDatabase::deleteVoucher(QString guid)
{
    return call<&posting::deleteVoucher>(std::move(guid));
}

} // namespace tavlo::db
