#pragma once

#include "tavlo/ui/controls/two_line_delegate.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QProgressBar;

namespace tavlo {

// One row of a list report as it is drawn: an optional rank badge at the start, a title over a
// subtitle, and an amount at the end with an optional second line under it.
struct ReportListEntry {
    QString badge;
    QString title;
    QString subtitle;
    QString amount;
    // The small line under the amount (a foreign currency's figure); empty for none.
    QString amountSecond;
    // None: the normal text colour.
    std::optional<QColor> amountColour;
    // Bold, and larger when set.
    bool largeAmount = false;
};

// The rows of a list report, made when a view asks for them: a year of stock moves costs the
// answer's vector and nothing more. UI thread only.
class ReportListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using EntryAt = std::function<ReportListEntry(int)>;
    static constexpr int subtitleRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setEntries(int count, EntryAt entryAt);
    ReportListEntry entry(int row) const;
    // How many rows were made since the last setEntries, for tests and timing programs.
    int entriesMade() const { return _made; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display role is the title and subtitleRole the subtitle; the delegate reads the rest
    // from `entry`.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int _count = 0;
    EntryAt _entryAt;
    mutable int _made = 0;
};

// Draws ReportListModel rows with a thin divider under each, the rank badge as the row's icon and
// the amount at the trailing end; mirrors itself right to left.
class ReportListDelegate : public TwoLineDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int compactHeight = 54;

    explicit ReportListDelegate(bool compact, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QFont rowTitleFont(const QFont& base) const override;
    QFont rowSubtitleFont(const QFont& base) const override;

protected:
    void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int leadingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QColor subtitleColour(const QModelIndex& index) const override;

private:
    // The amount's width in a row, left to right.
    int _amountWidth(const QStyleOptionViewItem& option, const ReportListEntry& entry) const;

    bool _compact;
};

// The body of a list report: blank, a progress indicator, "Nothing found", or the rows. A tap on
// a row calls the tap function with its position.
class ReportList : public QStackedWidget {
    Q_OBJECT
public:
    using OnTap = std::function<void(int)>;

    ReportList(const QString& nothingText, bool compact, QWidget* parent = nullptr);

    // Empty, as before the first answer.
    void showBlank();
    void showWaiting();
    // The rows; none shows the nothing text.
    void setEntries(int count, ReportListModel::EntryAt entryAt, OnTap onTap = {});

    bool showsBlank() const;
    bool showsWaiting() const;
    bool showsNothing() const;
    bool showsRows() const;
    int count() const;
    ReportListEntry entry(int row) const { return _model->entry(row); }
    // As a tap on row `row`.
    void tap(int row);

    QListView* view() const { return _view; }
    ReportListModel* model() const { return _model; }
    QLabel* nothingLabel() const { return _nothing; }

private:
    QWidget* _blank;
    QWidget* _waiting;
    QProgressBar* _progress;
    QLabel* _nothing;
    QListView* _view;
    ReportListModel* _model;
    OnTap _onTap;
};

} // namespace tavlo
