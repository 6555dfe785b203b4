// Held tickets: parked carts as JSON text in tblTavloHeld.
#include "tavlo/db/app_database.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace tavlo::db {

namespace {

const QString kHeld = QStringLiteral("tblTavloHeld");

std::vector<HeldInvoice> heldOfType(DbContext& c, int type, const QString& order)
{
    return selectRows<HeldInvoicesTable>(
        c, QStringLiteral("SELECT * FROM tblTavloHeld WHERE IType = ? ORDER BY %1").arg(order), { type });
}

} // namespace

QFuture<qint64> AppDatabase::holdInvoice(int type, QString label, QString json)
{
    return _worker->run([type, label = std::move(label), json = std::move(json)](DbContext& c) {
        HeldInvoicesCompanion row;
        row.iType = qint64(type);
        row.label = label;
        row.json = json;
        return insertRow(c, row);
    });
}

QFuture<void> AppDatabase::updateHeld(qint64 hid, QString json, std::optional<QString> label)
{
    return _worker->run([hid, json = std::move(json), label = std::move(label)](DbContext& c) {
        HeldInvoicesCompanion row;
        row.json = json;
        if (label && !label->isEmpty())
            row.label = *label;
        updateRows(c, row, QStringLiteral("HID = ?"), { hid });
    });
}

QFuture<std::optional<HeldInvoice>> AppDatabase::heldById(qint64 hid)
{
    return _worker->run([hid](DbContext& c) {
        return selectFirstRow<HeldInvoicesTable>(
            c, QStringLiteral("SELECT * FROM tblTavloHeld WHERE HID = ?"), { hid });
    });
}

QFuture<void> AppDatabase::deleteHeld(qint64 hid)
{
    return _worker->run([hid](DbContext& c) {
        c.execute(QStringLiteral("DELETE FROM tblTavloHeld WHERE HID = ?"), { hid }, { kHeld });
    });
}

std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> AppDatabase::watchHeld(int type, QObject* receiver,
    std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<HeldInvoice>>(
        _worker.get(), { kHeld }, receiver,
        [type](DbContext& c) { return heldOfType(c, type, QStringLiteral("CreatedAt DESC")); },
        std::move(onAnswer), std::move(onError));
}

std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> AppDatabase::watchTickets(int type, QObject* receiver,
    std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<HeldInvoice>>(
        _worker.get(), { kHeld }, receiver,
        [type](DbContext& c) { return heldOfType(c, type, QStringLiteral("HID ASC")); }, std::move(onAnswer),
        std::move(onError));
}

std::vector<qint64> AppDatabase::heldItemIds(const QString& json)
{
    std::vector<qint64> ids;
    const nlohmann::json doc = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return ids;
    const auto lines = doc.find("lines");
    if (lines == doc.end() || !lines->is_array())
        return ids;
    for (const auto& line : *lines) {
        if (!line.is_object())
            continue;
        const auto mid = line.find("mid");
        if (mid == line.end())
            continue;
        if (mid->is_number_unsigned()) {
            const auto v = mid->get<std::uint64_t>();
            if (v <= std::uint64_t(std::numeric_limits<qint64>::max()))
                ids.push_back(qint64(v));
        } else if (mid->is_number_integer()) {
            ids.push_back(mid->get<qint64>());
        }
    }
    return ids;
}

} // namespace tavlo::db
