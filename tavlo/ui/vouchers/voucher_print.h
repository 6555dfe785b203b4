#pragma once

#include "tavlo/services/printing.h"

namespace tavlo {

class L;
class Settings;
struct VoucherState;

// The printed voucher as the screen shows it now (the amount as currently typed): no lines, the
// amount as subtotal and net under the voucher captions, and in a foreign currency its main
// equivalent after the net unless the settings turn that off.
ReceiptDoc voucherReceiptDoc(const VoucherState& state, const Settings& settings, const L& l);

} // namespace tavlo
