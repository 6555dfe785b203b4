#pragma once

#include "tavlo/services/maintenance_types.h"

#include <QAbstractListModel>
#include <QListView>

#include <memory>
#include <vector>

namespace tavlo {

class L;

// The findings of one kind as list rows: the model keeps the report and the indexes of the kind's
// findings, and makes a row's texts only when a view asks, so listing all of a 20,000-row kind
// costs one reset.
class FindingModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, payloadRole, chevronRole };

    FindingModel(const L* l, std::shared_ptr<const MntReport> report, std::vector<int> rows,
        QObject* parent = nullptr);

    // Lists the first `count` findings (all of them when it is larger).
    void setShown(int count);
    int shown() const { return _shown; }
    int total() const { return int(_rows.size()); }
    const MntIssue* issueAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const L* _l;
    std::shared_ptr<const MntReport> _report;
    std::vector<int> _rows;
    int _shown = 0;
};

// A list as tall as its rows (the page scrolls, not the list), whose row taps and Enter come out
// as `opened`.
class FindingList : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;

    explicit FindingList(FindingModel* model, QWidget* parent = nullptr);

    FindingModel* findings() const { return _model; }
    // The height to show every listed row.
    void fitRows();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void opened(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FindingModel* _model;
};

} // namespace tavlo
