#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The card of one weighing-label pattern in the page's list: its switch at the leading side, the
// name, the one-line description (left to right in either language), a line in the error colour
// for each problem, and the edit mark at the end. A card is as tall as its problem lines need. A
// tap on the switch (or Space on the current card) is reported to `onToggle` instead of opening
// the card. Laid out left to right and mirrored for a right-to-left view.
class ScalePatternCard : public QStyledItemDelegate {
public:
    // The model roles it reads beside the title (Qt::DisplayRole).
    static constexpr int descriptionRole = Qt::UserRole + 2;
    static constexpr int problemsRole = Qt::UserRole + 3; // QStringList
    static constexpr int enabledRole = Qt::UserRole + 4; // bool

    ScalePatternCard(std::function<void(int row)> onToggle, QObject* parent);

    // Where the switch takes taps in the row's rectangle, in the view's direction.
    static QRect switchRect(const QRect& row, Qt::LayoutDirection direction, const QFont& font);
    static int rowHeight(const QFont& font, int problems);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    std::function<void(int)> _onToggle;
};
