#pragma once

#include <QAbstractListModel>
#include <QHash>

#include <vector>

namespace tavlo {

class CountState;
class L;

// Rows of a stock count over some of the listed items: the name, the book line, the counted text
// and the difference, all read from the count's state when drawn. Editing a row's counted text
// is reported through `edited`; the owner changes the state and calls `refresh`.
class CountRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        midRole = Qt::UserRole + 1,
        bookRole, // "Book: …" or "Book when counted: … · now: …"
        bookMovedRole, // the entry's book differs from the listed book stock
        countedRole, // the quantity field's text (also the edit role)
        diffRole, // counted - book of the entry, "+" before a surplus; empty without an entry
        diffSignRole, // -1, 0 or 1; 0 also without an entry
        hasEntryRole,
    };

    CountRowsModel(const CountState* state, const L* l, QObject* parent = nullptr);

    void setMids(std::vector<qint64> mids);
    const std::vector<qint64>& mids() const { return _mids; }
    // The row of the item, or -1.
    int rowOf(qint64 mid) const { return _rows.value(mid, -1); }
    // The item's row has changed.
    void refresh(qint64 mid);
    // Every row has changed (entries were replaced).
    void refreshAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void edited(qint64 mid, const QString& text);

private:
    const CountState* _state;
    const L* _l;
    std::vector<qint64> _mids;
    QHash<qint64, int> _rows;
};

} // namespace tavlo
