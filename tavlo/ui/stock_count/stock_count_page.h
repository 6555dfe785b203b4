#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/documents/count_state.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/ui/editor_page.h"
#include "tavlo/ui/stock_count/count_sheets.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class CountDraftsSheet;
class CountRowsModel;
class FoldSection;
class GroupChips;
class SheetFileDialog;
class StoreField;

// The stock count of one store: counted quantities against the book stock, kept in numbered
// drafts while under way and posted as surplus and shortage moves measured against the book stock
// each item had when it was counted. Unsaved work is saved quietly into its draft when the user
// leaves, switches draft or switches store. Saves of the page run one after the other, so a count
// never ends up in two drafts, and a posting waits for a running save. UI thread only.
class StockCountPage : public EditorPage {
    Q_OBJECT
public:
    // Groups with more items than this start folded.
    static constexpr int foldAbove = 40;

    explicit StockCountPage(QWidget* parent = nullptr);
    ~StockCountPage() override;

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // The file chooser of the import (the platform's one when not set).
    void setFileDialog(std::shared_ptr<SheetFileDialog> dialog) { _fileDialog = std::move(dialog); }

    const CountState& state() const { return _state; }
    std::optional<qint64> openDraftId() const { return _draftId; }
    std::optional<qint64> openDraftNum() const { return _draftNum; }
    std::optional<qint64> store() const { return _wid; }
    const std::vector<db::Store>& stores() const { return _stores; }
    bool changed() const { return _dirty; }
    bool busy() const { return _busy; }
    bool loading() const { return _loading; }
    bool saving() const { return _saveRunning; }
    int draftCount() const { return _draftCount; }
    QString title() const;
    // The rows on screen: the flat list's model, or null while the rows are grouped.
    CountRowsModel* flatModel() const { return _flatModel; }
    QListView* flatView() const { return _flatView; }
    const std::vector<FoldSection*>& sections() const { return _sections; }
    QLineEdit* noteField() const { return _note; }
    QLineEdit* searchField() const { return _search; }
    QWidget* draftsCard() const { return _draftsCard; }
    QToolButton* draftsButton() const { return _draftsButton; }
    StoreField* storeField() const { return _storeField; }
    GroupChips* groupChips() const { return _chips; }
    CountDraftsSheet* openDraftsSheet() const { return _openSheet; }
    // The page asked to close (it leaves the navigator when it is on one).
    bool closed() const { return closing(); }
    void setGroup(qint64 group);
    void setSearch(const QString& text);

    // As typing into the item's quantity field.
    void enterText(qint64 mid, const QString& text);

    // "Draft #a، Draft #b" of the draft numbers.
    static QString draftList(const L& l, const std::map<qint64, qint64>& overlapping);

signals:
    // A long action (switch, import, posting) has ended, or a save finished.
    void settled();

protected:
    void load() override;

private:
    struct PendingSave {
        bool announce = true;
        bool quiet = false;
        std::function<void(bool)> done;
        std::function<void()> failed;
    };

    void _runSaves();
    // Posts the differences once no save runs.
    void _postNow(const db::CountEntries& diffs);
    void _afterSaves(std::function<void()> fn);
    void _setBusy(bool busy);
    void _markChanged();
    void _applyDraft(
        const std::optional<db::CountDraft>& draft, const std::vector<db::CountDraftLine>& lines);
    void _continueImport(const SheetData& sheet);
    void _close();
    void _renderTitle();
    void _renderDraftsCard();
    void _renderStores();
    void _renderRows();
    // Entries changed for many items: every row and section figure is drawn again.
    void _refreshRows();
    QString _sectionTrailing(size_t section) const;
    QListView* _makeView(CountRowsModel* model, bool scrolls);
    void _refreshRow(qint64 mid);
    std::vector<qint64> _visibleMids() const;
    bool _searchActive() const;

    CountState _state;
    std::vector<db::Store> _stores;
    std::optional<qint64> _wid;
    std::optional<qint64> _draftId;
    std::optional<qint64> _draftNum;
    std::optional<std::vector<db::ItemGroup>> _groups;
    int _draftCount = 0;
    QString _searchText;
    qint64 _group = 0;
    bool _dirty = false;
    quint64 _changeGen = 0;
    bool _busy = false;
    bool _loading = true;
    bool _leaving = false;
    bool _loadStarted = false;

    std::deque<PendingSave> _saves;
    bool _saveRunning = false;
    std::vector<std::function<void()>> _afterSaveFns;

    std::shared_ptr<SheetFileDialog> _fileDialog;
    QPointer<CountDraftsSheet> _openSheet;
    bool _postWaiting = false;

    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _draftsButton = nullptr;
    QToolButton* _historyButton = nullptr;
    QStackedWidget* _stack = nullptr;
    QProgressBar* _progress = nullptr;
    QWidget* _draftsCard = nullptr;
    QLabel* _draftsCardText = nullptr;
    QWidget* _storeRow = nullptr;
    QVBoxLayout* _storeHolder = nullptr;
    StoreField* _storeField = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _import = nullptr;
    GroupChips* _chips = nullptr;
    QStackedWidget* _rows = nullptr;
    QListView* _flatView = nullptr;
    CountRowsModel* _flatModel = nullptr;
    QScrollArea* _groupedArea = nullptr;
    QVBoxLayout* _groupedColumn = nullptr;
    std::vector<FoldSection*> _sections;
    // Section of each grouped item, with the section's own model once built.
    QHash<qint64, int> _sectionOf;
    std::vector<std::vector<qint64>> _sectionMids;
    std::vector<QPointer<CountRowsModel>> _sectionModels;
    QLineEdit* _note = nullptr;

private:
    void _setItems(const db::ItemViews& items);
    // The field's value: none removes the item's entry, a value sets it against the listed book.
    void _changed(qint64 mid, std::optional<double> value);
    void _show(
        std::optional<qint64> cdid, std::function<void()> done = {}, std::function<void()> failed = {});

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    db::CountEntries _diffs() const { return _state.diffs(); }
    // Writes the count into the open draft, or a new one; `done` gets whether one was written.
    // Saves asked for while one runs wait for it and then save what the screen holds then.
    void _saveDraft(bool announce = true, bool quiet = false, std::function<void(bool)> done = {},
        std::function<void()> failed = {});
    void _post();
    void _switchStore(qint64 wid);
    void _switchTo(std::optional<qint64> cdid);
    void _draftsSheet();
    void _deleteDraft(CountDraftsSheet* sheet, const db::CountDraftInfo& info);
    void _history();
    void _importFile();
    // The back action: closes at once while nothing changed, else after a quiet save.
    void _leavePage();
};

} // namespace tavlo
