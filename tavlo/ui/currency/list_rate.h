#pragma once

#include "tavlo/db/ledger_types.h"

#include <QFuture>

#include <optional>

class QWidget;

namespace tavlo {

// Changes a currency's list rate in a dialog, behind the lock of the "currencies" section. True
// when the new rate was stored; false for the main currency, when the lock refuses, when the
// dialog is left without Save, or once `context` (the screen) is gone. A failing write fails
// the future.
QFuture<bool> editListRate(QWidget* context, const db::Currency& currency);

// After a document was saved at a rate typed by hand: offers to make it the currency's list
// rate, behind the lock of the "currencies" section. True when it was stored.
QFuture<bool> offerListRate(QWidget* context, const std::optional<db::Currency>& currency, double rate);

} // namespace tavlo
