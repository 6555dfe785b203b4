#pragma once

#include "tavlo/ui/controls/two_line_delegate.h"

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace tavlo {

// The rows of the opening stock list: one per listed item, answered from the page's state only
// when the view asks for a row, so a catalogue of 100,000 items costs one vector of positions.
// The quantity text is the edit role; a change made in the row's editor goes to `onEdit`.
class OpeningRows : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int codeRole = Qt::UserRole + 1;
    static constexpr int midRole = Qt::UserRole + 2;

    struct Source {
        // The item at position `index` of the page's item list: its id, name and code.
        std::function<qint64(int index)> mid;
        std::function<QString(int index)> name;
        std::function<QString(int index)> code;
        // The text of the item's quantity field (made when first asked for).
        std::function<QString(qint64 mid)> text;
        std::function<void(qint64 mid, const QString& text)> onEdit;
    };

    explicit OpeningRows(Source source, QObject* parent = nullptr);

    // The positions into the page's item list that are listed, in order (one model reset).
    void setShown(std::vector<int> shown);
    const std::vector<int>& shown() const { return _shown; }
    // Every listed text may have changed.
    void textsChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Source _source;
    std::vector<int> _shown;
};

// Paints a row (the name on up to two lines, the code under it, the quantity box at the end side)
// and puts the one editor of the row being edited over that box.
class OpeningRowDelegate : public TwoLineDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int fieldWidth = 150;

    explicit OpeningRowDelegate(QString fieldLabel, QObject* parent = nullptr);

    // The quantity box of a row's rectangle.
    static QRect fieldRect(const QRect& row, Qt::LayoutDirection direction);

    QFont rowSubtitleFont(const QFont& base) const override;
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // No item background: the rows lie on the page, ruled by their dividers.
    void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString _fieldLabel;
};

} // namespace tavlo
