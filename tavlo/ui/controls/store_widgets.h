#pragma once

#include "tavlo/db/stock/stock_types.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace tavlo {

class L;

// The Arabic name of the store `wid` in `stores`, in either language; "" when it is not there.
QString storeName(const std::vector<db::Store>& stores, qint64 wid);

// "In stock: " and the quantity between the isolates U+2066 and U+2069 (so that it reads left to
// right inside Arabic text), then, for a non-empty unit, one space and the unit.
QString stockText(const L* l, double quantity, bool weighed, int decimals, const QString& unit = {});

// The store drop-down of document screens and the settings page, over the list its owner gives
// (the live stores). It shows `wid` when that store is listed, else the none entry (value 0) when
// a none text is given, else the first store; such a substitute is only shown, never reported.
// Choosing an entry reports its value (0 for the none entry).
class StoreField : public QWidget {
    Q_OBJECT
public:
    using OnStore = std::function<void(qint64)>;

    StoreField(std::vector<db::Store> stores, std::optional<qint64> wid, const QString& label,
        OnStore onChanged, bool enabled = true, std::optional<QString> noneText = std::nullopt,
        QWidget* parent = nullptr);

    // The owner's rebuild. When the shown value or the number of stores changes the field starts
    // afresh, so no earlier selection survives.
    void update(std::vector<db::Store> stores, std::optional<qint64> wid);

    // The value of the entry on screen: a store id, 0 for the none entry, none when it is empty.
    std::optional<qint64> shownValue() const;
    QComboBox* combo() const { return _combo; }
    QLabel* caption() const { return _caption; }

private:
    std::optional<qint64> wantedValue() const;
    void fill(std::optional<qint64> select);

    std::vector<db::Store> _stores;
    std::optional<qint64> _wid;
    OnStore _onChanged;
    std::optional<QString> _noneText;
    std::optional<qint64> _startedWith;
    size_t _startedCount = 0;
    QLabel* _caption;
    QComboBox* _combo;
};

// The store filter of report screens: "All stores" (value -1, reported as none) or one store.
// It shows `wid` when that store is listed, else "All stores".
class StoreFilter : public QWidget {
    Q_OBJECT
public:
    using OnStore = std::function<void(std::optional<qint64>)>;

    StoreFilter(const L* l, std::vector<db::Store> stores, std::optional<qint64> wid, OnStore onChanged,
        QWidget* parent = nullptr);

    // The owner's rebuild; starts afresh when the shown value or the number of stores changes.
    void update(std::vector<db::Store> stores, std::optional<qint64> wid);

    // The value on screen: -1 for "All stores", else the store id.
    qint64 shownValue() const;
    QComboBox* combo() const { return _combo; }
    QLabel* caption() const { return _caption; }

private:
    qint64 wantedValue() const;
    void fill(qint64 select);

    const L* _l;
    std::vector<db::Store> _stores;
    std::optional<qint64> _wid;
    OnStore _onChanged;
    qint64 _startedWith = -1;
    size_t _startedCount = 0;
    QLabel* _caption;
    QComboBox* _combo;
};

} // namespace tavlo
