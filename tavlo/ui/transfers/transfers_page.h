#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <QString>

#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QResizeEvent;

namespace tavlo {

class L;

// The live transfers between stores, newest first, each with its status, following the database;
// a tap opens the transfer, "New transfer" a new one. The list is a model over the answered rows.
// UI thread only.
class TransfersPage : public ListPage {
    Q_OBJECT
public:
    // Roles of the list's model beside the title (Qt::DisplayRole).
    static constexpr int subtitleRole = Qt::UserRole + 2;
    static constexpr int numberRole = Qt::UserRole + 3;
    static constexpr int statusRole = Qt::UserRole + 4;
    static constexpr int statusColourRole = Qt::UserRole + 5;
    // Room under the last card, so that the floating button never hides it.
    static constexpr int bottomRoom = 96;

    explicit TransfersPage(QWidget* parent = nullptr);

    static void open(QWidget* from);

    // "A → B" (English) or "A ← B" (Arabic), each name isolated in its own direction.
    static QString rowTitle(
        const L& l, const std::map<qint64, db::Store>& stores, const db::TransferSummary& row);
    // The date, the number of lines, and the note when there is one, joined by "  ·  ".
    static QString rowSubtitle(const L& l, const db::TransferSummary& row);

    const std::vector<db::TransferSummary>& transfers() const { return _model->rows(); }
    bool answered() const { return _answered; }
    RowModel<db::TransferSummary>* model() const { return _model; }
    QLabel* emptyLabel() const { return _empty; }
    QPushButton* newButton() const { return addButton(); }

protected:
    void load() override;
    void rowClicked(int row) override;
    void addClicked() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _take(const std::vector<db::TransferSummary>& rows);
    void _placeEmpty();

    std::map<qint64, db::Store> _stores;
    bool _answered = false;
    RowModel<db::TransferSummary>* _model = nullptr;
    QLabel* _empty = nullptr;

private:
    void _newTransfer();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Opens the transfer of row `index`, or a new one.
    void _open(int index);
};

} // namespace tavlo
