#pragma once

namespace tavlo {

// Document type codes: `IType` of invoices, stock moves and held tickets, `Ptype` of vouchers.
namespace DocCode {
inline constexpr int ReceiptVoucher = 7;
inline constexpr int PaymentVoucher = 8;
inline constexpr int Purchase = 20;
inline constexpr int PurchaseReturn = 21;
inline constexpr int Sale = 22;
inline constexpr int SaleReturn = 23;
inline constexpr int Transfer = 31;
inline constexpr int TransferIn = 32;
inline constexpr int TransferOut = 33;
inline constexpr int CountSurplus = 120;
inline constexpr int CountShortage = 122; // also damaged goods
} // namespace DocCode

// Party kinds of `tblCustSupp`.`MType`.
namespace PartyKind {
inline constexpr int Customer = 1;
inline constexpr int Supplier = 2;
} // namespace PartyKind

// The three pure rules every posting, stock query and document screen shares. Header-only so that
// the database layer, which sits below the core, uses the very same mapping.
struct DocType {
    // Sale-side invoices live in `tblSaleInvoice`, every other invoice in `tblBayInvoice`.
    static constexpr bool isSaleSide(int code)
    {
        return code == DocCode::Sale || code == DocCode::SaleReturn;
    }

    static constexpr int partyType(int code)
    {
        return isSaleSide(code) ? PartyKind::Customer : PartyKind::Supplier;
    }

    // The `Mode` of a stock move of this type: +1 into the store, -1 out of it, 0 no stock effect.
    static constexpr int stockMode(int code)
    {
        switch (code) {
        case DocCode::Purchase:
        case DocCode::SaleReturn:
        case DocCode::TransferIn:
        case DocCode::CountSurplus:
            return 1;
        case DocCode::PurchaseReturn:
        case DocCode::Sale:
        case DocCode::TransferOut:
        case DocCode::CountShortage:
            return -1;
        default:
            return 0;
        }
    }
};

} // namespace tavlo
