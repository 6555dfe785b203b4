#pragma once

#include "tavlo/db/query_stream.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tavlo {

class L;
namespace db {
class AppDatabase;
}

// The drafts of all stores, following the database: "New count", then one entry per draft with
// its delete button. Choosing an entry only reports it; the page closes the sheet and switches.
class CountDraftsSheet : public QDialog {
    Q_OBJECT
public:
    CountDraftsSheet(const L& l, db::AppDatabase& database, std::vector<db::Store> stores,
        std::optional<qint64> openDraft, std::function<void(std::exception_ptr)> onError, QWidget* parent);

    const std::vector<db::CountDraftInfo>& drafts() const { return _drafts; }
    bool answered() const { return _answered; }
    void setOpenDraft(std::optional<qint64> cdid);

    // "Draft #n", then " · " and the note when there is one.
    static QString entryTitle(const L& l, const db::CountDraft& draft);
    // The non-empty parts of: the last change, "{n} items", and the store when there are several.
    static QString entrySubtitle(
        const L& l, const db::CountDraftInfo& info, const std::vector<db::Store>& stores);

signals:
    void chosen(std::optional<qint64> cdid);
    void deleteAsked(db::CountDraftInfo info);

private:
    void _render();

    const L& _l;
    std::vector<db::Store> _stores;
    std::optional<qint64> _open;
    std::vector<db::CountDraftInfo> _drafts;
    bool _answered = false;
    QVBoxLayout* _list = nullptr;
    std::unique_ptr<db::QueryStream<std::vector<db::CountDraftInfo>>> _stream;
};

// The posted stock counts of all stores, newest first, each with a delete button.
class PostedCountsSheet : public QDialog {
    Q_OBJECT
public:
    PostedCountsSheet(const L& l, db::AppDatabase& database, std::function<void(std::exception_ptr)> onError,
        QWidget* parent);

    const std::vector<db::Settlement>& counts() const { return _counts; }
    bool answered() const { return _answered; }

signals:
    void deleteAsked(db::Settlement settlement);

private:
    void _render();

    const L& _l;
    std::vector<db::Settlement> _counts;
    bool _answered = false;
    QVBoxLayout* _list = nullptr;
    std::unique_ptr<db::QueryStream<std::vector<db::Settlement>>> _stream;
};

} // namespace tavlo
