#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tavlo {

// Opens the voucher editor of a receipt (7) or payment (8) voucher above `from`: the stored
// voucher of `guid`, or a new one without it. True once the voucher was saved. While the voucher
// screen is not in the program it opens the shared stand-in page under the type's name.
QFuture<bool> openVoucherEditor(QWidget* from, int type, std::optional<QString> guid = std::nullopt);

} // namespace tavlo
