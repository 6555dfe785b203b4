// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<qint64> PostingDb::saveVoucher(TakePaymentsCompanion row)
{
    return _db.call<&posting::saveVoucher>(std::move(row));
}

// Reserves nothing: two calls with no save between them get the same number. saveVoucher renumbers
// a new voucher whose number is already in use.
QFuture<qint64> PostingDb::nextVoucherNumber(int type)
{
    return _db.call<&posting::nextVoucherNumber>(type);
}

QFuture<std::optional<Voucher>> PostingDb::voucherByGuid(QString guid)
{
    return _db.call<&posting::voucherByGuid>(std::move(guid));
}

// Marks the row and keeps it, so its number still counts in nextVoucherNumber.
QFuture<void> PostingDb::deleteVoucher(QString guid)
{
    return _db.call<&posting::deleteVoucher>(std::move(guid));
}

} // namespace tavlo::db
