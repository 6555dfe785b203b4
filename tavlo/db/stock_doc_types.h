#pragma once

#include "tavlo/db/app_error.h"
#include "tavlo/db/schema/count_drafts_row.h"
#include "tavlo/db/schema/mat_moves_row.h"
#include "tavlo/db/schema/mat_transfers_row.h"
#include "tavlo/db/schema/mats_row.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Records of the stock documents: transfers between stores, stock counts, damaged goods and
// count drafts.
namespace tavlo::db {

// A transfer asked to leave from and go to the same store ("from == to"). Raised before any
// database work.
class TransferArgumentError : public AppError {
public:
    explicit TransferArgumentError(QString message)
        : AppError(std::move(message))
    {
    }
};

// A two-stage transfer that has received or returned goods cannot be saved again, only deleted
// ("received"). The transfer editor tells this failure apart by its type.
class TransferStateError : public AppError {
public:
    explicit TransferStateError(QString message)
        : AppError(std::move(message))
    {
    }
};

// A save of a transfer that was deleted meanwhile ("deleted"): writing it again would put live
// stock moves under a deleted head.
class TransferDeletedError : public AppError {
public:
    explicit TransferDeletedError(QString message)
        : AppError(std::move(message))
    {
    }
};

// One line of a transfer as the editor hands it in.
struct TransferLineInput {
    qint64 mid = 0;
    // In base units: the entered quantity times the unit factor.
    double qty = 0.0;
    // Index (1 to 3) of the unit the user chose, its factor in base units and its id.
    qint64 unit = 1;
    double factor = 1.0;
    std::optional<qint64> unitId {};
};

// A transfer to save. A guid that names a stored transfer edits it; any other guid is ignored
// and the transfer is new.
struct TransferInput {
    QDateTime date {};
    qint64 from = 0;
    std::optional<QString> guid {};
    std::vector<TransferLineInput> lines {};
    QString note {};
    qint64 to = 0;
    bool twoStage = false;
};

// One line of a stored transfer with what was sent, received into the target and returned to
// the source, in base units.
struct TransferLineState {
    // Below this a quantity counts as nothing.
    static constexpr double kNothing = 1e-9;

    Mat item;
    qint64 ord = 0;
    qint64 unit = 1;
    double factor = 1.0;
    std::optional<qint64> unitId {};
    double sent = 0.0;
    double received = 0.0;
    double returned = 0.0;

    // What is still on the way; 0 when it is below kNothing.
    double openRest() const
    {
        const double rest = sent - received - returned;
        return rest < kNothing ? 0.0 : rest;
    }
    bool isOpen() const { return openRest() > kNothing; }
    bool operator==(const TransferLineState&) const = default;
};

// One entry of the transfer list: the head and its number of lines.
struct TransferSummary {
    Transfer transfer;
    qint64 lines = 0;
    bool operator==(const TransferSummary&) const = default;
};

// The quantity on record and the quantity counted of one item of a stock count.
struct CountQty {
    double book = 0.0;
    double counted = 0.0;
};

// One counted item of a count in progress, as a draft keeps it.
struct CountEntry {
    double book = 0.0;
    double counted = 0.0;
    QDateTime countedAt {};
};

// A draft for the drafts list.
struct CountDraftInfo {
    CountDraft draft;
    qint64 lineCount = 0;
    bool operator==(const CountDraftInfo&) const = default;
};

// Entries keyed by item id in the order the lines are written. An item given twice keeps its
// first place and its last value.
using CountEntries = std::vector<std::pair<qint64, CountQty>>;
using DamagedEntries = std::vector<std::pair<qint64, double>>;
using CountDraftEntries = std::vector<std::pair<qint64, CountEntry>>;

// A line of a settlement with its item.
using SettlementLine = std::pair<MatMove, Mat>;

} // namespace tavlo::db
