#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace tavlo {

// An item as the pickers see it: the fields of its item row and price row they show, and a stock
// quantity (over all stores unless a copy carries one store's).
struct ItemEntry {
    qint64 mid = 0;
    QString code;
    QString aNa;
    QString eNa;
    int isMat = 1; // 11 marks a service, which holds no stock
    int scaleItem = 0; // 1 = sold by weight
    int scaleDigits = 0;
    double salePrice = 0; // Price4 of the price row
    double stock = 0;

    bool isService() const { return isMat == 11; }
    bool weighed() const { return scaleItem == 1; }
    int digits() const { return std::clamp(scaleDigits, 0, 4); }
};

// The answer of an item search: how many items match and the entry of the match at a position,
// made only when asked (the sheet asks for the rows it paints).
struct ItemMatches {
    int count = 0;
    std::function<ItemEntry(int)> entryAt;

    // An answer over entries made beforehand.
    static ItemMatches of(QList<ItemEntry> entries)
    {
        auto held = std::make_shared<const QList<ItemEntry>>(std::move(entries));
        return { int(held->size()), [held](int i) { return held->at(i); } };
    }
};

// A customer or supplier as the party picker shows it.
struct PartyEntry {
    qint64 mid = 0;
    int mType = 1; // 1 customer, 2 supplier
    QString aNa;
    QString eNa;
    QString tel;
};

// The item queries of the pickers, answered by the database.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    // The first answer of the watched item list: live items by Arabic name, each with its stock
    // over all stores; a non-empty search keeps those whose name, English name or code holds it.
    virtual QFuture<ItemMatches> items(const QString& search) = 0;
    // Ids of the live stores that are not transit stores.
    virtual QFuture<QList<qint64>> storeIds() = 0;
    // Item id -> stock in one store; an item that never moved there is absent.
    virtual QFuture<QHash<qint64, double>> stockLevelsIn(qint64 wid) = 0;
    // Live items whose code equals the trimmed code, by item id; none for an empty code.
    virtual QFuture<QList<ItemEntry>> itemsByCode(const QString& code) = 0;
};

// The party query of the party picker, answered by the database.
class PartySource {
public:
    virtual ~PartySource() = default;
    // Live parties of that kind by Arabic name; a non-blank search keeps those whose name,
    // English name or telephone holds it.
    virtual QFuture<QList<PartyEntry>> parties(int mType, const QString& search) = 0;
};

} // namespace tavlo
