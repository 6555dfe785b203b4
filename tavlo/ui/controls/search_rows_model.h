#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <utility>

namespace tavlo {

// One result row of a search sheet: what it shows and the row it stands for.
struct SearchRow {
    QString title;
    QString subtitle;
    std::any row;
};

// The answer of a search: how many rows it has and the row at a position, made only when a view
// or a choice asks for it, so that 100,000 matches cost what the answer already holds.
struct SearchRows {
    int count = 0;
    std::function<SearchRow(int)> rowAt;

    // An answer over rows made beforehand (short lists, samples).
    static SearchRows of(QList<SearchRow> rows);
};

// The rows of a search sheet over a SearchRows answer: the display role is the title and
// subtitleRole the subtitle. The last row made is kept, so painting one row makes it once. UI
// thread only.
class SearchRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    // Replaces the answer (one model reset).
    void setRows(SearchRows rows);
    void clear() { setRows({}); }
    // The row at `index`; empty outside the answer.
    SearchRow row(int index) const;
    // Rows made since the model was made, for the tests that hold the work to what is shown.
    int rowsMade() const { return _made; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    SearchRows _rows;
    mutable std::optional<std::pair<int, SearchRow>> _last;
    mutable int _made = 0;
};

} // namespace tavlo
