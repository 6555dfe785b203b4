#pragma once

#include "tavlo/db/ledger_types.h"

#include <QDate>

#include <optional>

class QWidget;

namespace tavlo {

// The report pages that other screens open, built for the caller to push. UI thread only.

// The account statement of `party` (none: the user picks one) over the period, the default one
// where a bound is absent.
QWidget* statementPage(
    std::optional<db::Party> party, std::optional<QDate> from, std::optional<QDate> to, QWidget* parent);

// The period summary over its default period.
QWidget* summaryPage(QWidget* parent);

} // namespace tavlo
