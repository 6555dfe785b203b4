#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_types.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/services/currency_book.h"
#include "tavlo/ui/doc_list/doc_list_model.h"
#include "tavlo/ui/page.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class DocListDelegate;
class FoldHost;
class HeldStrip;

// The stored documents of one type (purchases 20, purchase returns 21, sales 22, sale returns 23,
// receipt vouchers 7, payment vouchers 8), newest day first, each day a foldable card with its
// count and total; a tap opens the document in its editor. Invoice types show their waiting carts
// in a strip above the list.
//
// Everything comes from watched queries whose last answers the database's answer memo keeps: a
// list seen before shows at once from the kept answers. The days are watched from the start; a
// day's documents only once the day is open and its row has come into view, each day by one
// subscription at most, kept until the page closes or the database object changes. Rows are
// drawn, not built as widgets, so a day of hundreds of documents scrolls smoothly. UI thread only.
class DocListPage : public Page {
    Q_OBJECT
public:
    explicit DocListPage(int docType, QWidget* parent = nullptr);
    ~DocListPage() override;

    int docType() const { return _docType; }

    // The state changed: rebuild after the current event; rebuildNow runs a pending one at once.
    void rebuild();
    void rebuildNow();
    // Builds the rows now on screen that need their documents watched.
    void watchShown();

    // The page's state.
    db::AppDatabase* dbObject = nullptr;
    std::shared_ptr<const std::vector<db::DocDay>> days;
    std::unique_ptr<db::QueryStream<std::vector<db::DocDay>>> daysSub;
    std::unique_ptr<db::QueryStream<std::vector<db::Currency>>> _currencies;
    std::unique_ptr<db::QueryStream<std::vector<db::HeldInvoice>>> _held;
    std::map<QDateTime, bool> openDays;
    std::map<QDateTime, std::shared_ptr<const std::vector<db::DocSummary>>> docs;
    std::map<QDateTime, std::unique_ptr<db::QueryStream<std::vector<db::DocSummary>>>> docSubs;
    int foldGen = 0;
    bool allOpen = false;

    // What is shown.
    const std::vector<db::HeldInvoice>& heldCarts() const { return _heldRows; }
    const CurrencyBook& book() const { return _book; }
    DocListModel* model() const { return _model; }
    QListView* view() const { return _view; }
    HeldStrip* heldStrip() const { return _strip; }
    quv::QuvAppBar* appBar() const { return _bar; }
    FoldHost* foldHost() const { return _fold; }
    QPushButton* addButton() const { return _add; }
    // The text shown in place of the list ("Nothing found"), empty while the list or nothing shows.
    QString emptyText() const;
    // Times the rows were built.
    int builds() const { return _builds; }

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _takeDatabase();
    void _onDays(std::shared_ptr<const std::vector<db::DocDay>> list);
    void _onActivated(const QModelIndex& index);
    void _placeAdd();
    void _spinTick();

    int _docType;
    std::vector<db::HeldInvoice> _heldRows;
    CurrencyBook _book;
    bool _rebuildPending = false;
    int _builds = 0;
    int _spinAngle = 0;

    FoldHost* _fold = nullptr;
    quv::QuvAppBar* _bar = nullptr;
    HeldStrip* _strip = nullptr;
    QStackedWidget* _area = nullptr;
    QLabel* _empty = nullptr;
    QListView* _view = nullptr;
    DocListModel* _model = nullptr;
    DocListDelegate* _delegate = nullptr;
    QPushButton* _add = nullptr;
    QTimer _spin;

private:
    bool _isVoucher() const { return _docType == 7 || _docType == 8; }
    // Subscribes to the day's documents, once.
    void _watch(const QDateTime& day);
    // Builds the rows of the list from the state.
    std::vector<DocListEntry> _list();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Whether the day is open: toggled by hand, else the last fold-all, else only the newest.
    bool _isOpen(int dayIndex, const db::DocDay& day) const;
    void _toggle(int dayIndex, const db::DocDay& day);
    // Opens the editor of a stored document, a held cart, or (neither) a new document.
    QFuture<bool> _editor(std::optional<QString> guid, std::optional<qint64> heldId = std::nullopt);
};

} // namespace tavlo
