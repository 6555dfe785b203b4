#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tavlo {

// Opens the voucher editor of a receipt (7) or payment (8) voucher above `from`: the stored
// voucher of `guid`, or a new one without it. True once the voucher was saved.
QFuture<bool> openVoucherEditor(QWidget* from, int type, std::optional<QString> guid = std::nullopt);

} // namespace tavlo
