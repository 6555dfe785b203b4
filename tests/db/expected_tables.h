#pragma once

#include <QStringList>

namespace tavlo::test {

// The 24 tables of the shop file in the order a new file creates them; written out by hand so that
// a change to the schema's own list shows up here.
inline const QStringList kCreationOrder = {
    "tblCList",
    "tblUnits",
    "tblEmpProf",
    "tblExpenses",
    "tblXCenter",
    "tblXCenterDetails",
    "tblMats",
    "tblMatImage",
    "tblMatCategory",
    "tblMatPrices",
    "tblCustSupp",
    "tblSaleInvoice",
    "tblBayInvoice",
    "tblMatMoves",
    "tblTakePayment",
    "tblMatSettlement",
    "tblTavloHeld",
    "tblTavloMeta",
    "tblTavloSample",
    "tblTavloCount",
    "tblTavloCountLine",
    "tblStocks",
    "tblMatBalance",
    "tblMatTransfer",
};

} // namespace tavlo::test
