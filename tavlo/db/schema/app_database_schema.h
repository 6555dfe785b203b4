#pragma once

#include "tavlo/db/schema/bay_invoices_table.h"
#include "tavlo/db/schema/c_list_table.h"
#include "tavlo/db/schema/count_draft_lines_table.h"
#include "tavlo/db/schema/count_drafts_table.h"
#include "tavlo/db/schema/cust_supp_table.h"
#include "tavlo/db/schema/emp_prof_table.h"
#include "tavlo/db/schema/expenses_table.h"
#include "tavlo/db/schema/held_invoices_table.h"
#include "tavlo/db/schema/mat_balances_table.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/db/schema/mat_images_table.h"
#include "tavlo/db/schema/mat_moves_table.h"
#include "tavlo/db/schema/mat_prices_table.h"
#include "tavlo/db/schema/mat_transfers_table.h"
#include "tavlo/db/schema/mats_table.h"
#include "tavlo/db/schema/sale_invoices_table.h"
#include "tavlo/db/schema/settlements_table.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/schema/take_payments_table.h"
#include "tavlo/db/schema/tavlo_meta_table.h"
#include "tavlo/db/schema/tavlo_samples_table.h"
#include "tavlo/db/schema/units_table.h"
#include "tavlo/db/schema/x_center_details_table.h"
#include "tavlo/db/schema/x_centers_table.h"

#include <QString>

#include <vector>

namespace tavlo::db {

class DbContext;

// The shop database's 24 tables: one description per table and the creation order. The
// descriptions are made once and never change, so any thread may use them.
class AppDatabaseSchema {
public:
    static const AppDatabaseSchema& instance();

    static const CListTable& cList() { return CListTable::instance(); }
    static const UnitsTable& units() { return UnitsTable::instance(); }
    static const EmpProfTable& empProf() { return EmpProfTable::instance(); }
    static const ExpensesTable& expenses() { return ExpensesTable::instance(); }
    static const XCentersTable& xCenters() { return XCentersTable::instance(); }
    static const XCenterDetailsTable& xCenterDetails() { return XCenterDetailsTable::instance(); }
    static const MatsTable& mats() { return MatsTable::instance(); }
    static const MatImagesTable& matImages() { return MatImagesTable::instance(); }
    static const MatCategoriesTable& matCategories() { return MatCategoriesTable::instance(); }
    static const MatPricesTable& matPrices() { return MatPricesTable::instance(); }
    static const CustSuppTable& custSupp() { return CustSuppTable::instance(); }
    static const SaleInvoicesTable& saleInvoices() { return SaleInvoicesTable::instance(); }
    static const BayInvoicesTable& bayInvoices() { return BayInvoicesTable::instance(); }
    static const MatMovesTable& matMoves() { return MatMovesTable::instance(); }
    static const TakePaymentsTable& takePayments() { return TakePaymentsTable::instance(); }
    static const SettlementsTable& settlements() { return SettlementsTable::instance(); }
    static const HeldInvoicesTable& heldInvoices() { return HeldInvoicesTable::instance(); }
    static const TavloMetaTable& tavloMeta() { return TavloMetaTable::instance(); }
    static const TavloSamplesTable& tavloSamples() { return TavloSamplesTable::instance(); }
    static const CountDraftsTable& countDrafts() { return CountDraftsTable::instance(); }
    static const CountDraftLinesTable& countDraftLines() { return CountDraftLinesTable::instance(); }
    static const StocksTable& stocks() { return StocksTable::instance(); }
    static const MatBalancesTable& matBalances() { return MatBalancesTable::instance(); }
    static const MatTransfersTable& matTransfers() { return MatTransfersTable::instance(); }

    // The 24 tables in creation order: every table a foreign key names comes before the table
    // that names it.
    static const std::vector<const TableDescription*>& tables();
    // By exact SQL name; null for a table the schema does not hold.
    static const TableDescription* table(const QString& sqlName);
    // ALTER TABLE ... ADD COLUMN's definition of a column; empty when the schema has no such column.
    static QString columnDefinition(const QString& table, const QString& column);

    // Creates every missing table, in creation order, in one transaction (joining an open one).
    static void createAll(DbContext& c);

private:
    AppDatabaseSchema() = default;
};

} // namespace tavlo::db
