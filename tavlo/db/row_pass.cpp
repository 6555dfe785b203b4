#include "tavlo/db/row_pass.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/sql_cursor.h"

#include <exception>

namespace tavlo::db {

namespace {

// What the registered function reaches through its user data: the pass that runs now, if any.
struct RowPassSlot {
    RowPass::Visit visit = nullptr;
    void* fn = nullptr;
    std::exception_ptr failure;
};

// Kept with the connection so that the function is registered once, not at every pass. A rollback
// forgets it; the next pass then registers the function again, which hands SQLite a new slot and
// lets it free the old one.
struct RowPassRegistration {
    RowPassSlot* slot = nullptr;
};

void rowPassStep(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* slot = static_cast<RowPassSlot*>(sqlite3_user_data(context));
    if (!slot->visit || slot->failure) {
        sqlite3_result_error(context, "tavlo_pass outside a pass", -1);
        return;
    }
    try {
        slot->visit(slot->fn, RowPass::Cells(values));
    } catch (...) {
        // No exception may cross SQLite's frames: kept, and the statement is stopped.
        slot->failure = std::current_exception();
        sqlite3_result_error(context, "tavlo_pass stopped", -1);
    }
}

void rowPassFinal(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

void rowPassDestroy(void* slot)
{
    delete static_cast<RowPassSlot*>(slot);
}

RowPassSlot& slotOf(DbContext& c)
{
    RowPassRegistration& kept = c.local<RowPassRegistration>();
    if (kept.slot)
        return *kept.slot;
    auto* slot = new RowPassSlot;
    // On failure SQLite calls the destructor itself. Direct only: no view or trigger of a file can
    // call it.
    const int rc = sqlite3_create_function_v2(c.handle(), "tavlo_pass", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
        slot, nullptr, rowPassStep, rowPassFinal, rowPassDestroy);
    if (rc != SQLITE_OK)
        throw SqliteError(sqlite3_extended_errcode(c.handle()), QString::fromUtf8(sqlite3_errmsg(c.handle())),
            QStringLiteral("register tavlo_pass"));
    kept.slot = slot;
    return *slot;
}

} // namespace

void RowPass::runWith(DbContext& c, const QString& sql, const SqlArgs& args, void* fn, Visit visit)
{
    RowPassSlot& slot = slotOf(c);
    slot.visit = visit;
    slot.fn = fn;
    slot.failure = nullptr;
    const auto done = [&slot] {
        slot.visit = nullptr;
        slot.fn = nullptr;
        std::exception_ptr failure = slot.failure;
        slot.failure = nullptr;
        return failure;
    };
    try {
        c.each(sql, args, [](const SqlCursor&) {});
    } catch (...) {
        if (const std::exception_ptr failure = done())
            std::rethrow_exception(failure);
        throw;
    }
    done();
}

} // namespace tavlo::db
