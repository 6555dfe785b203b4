#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/services/scale.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/row_model.h"
#include "tavlo/ui/scale_labels/scale_pattern_dialog.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class L;

// The weighing-label patterns: a card per stored pattern (its switch, its description, its problems),
// the add menu with the two ready-made labels and a custom pattern, the editor, and a barcode test
// that shows which pattern and which item a scanned text hits. The list is read from the settings
// once, when the page first needs it, and from then on is the page's own: every change (switch,
// save, delete, preset) writes the whole list back at once.
//
// A stored text that holds something yet not one readable pattern is kept untouched: the page says
// it could not be read, and only once the user agrees to start a new list is the old text written
// to the diagnostics log and replaced. UI thread only.
class ScaleSettingsPage : public Page {
    Q_OBJECT
public:
    // The lookup of a test's item; ScaleBarcode::findItem on the page's database unless set.
    using ItemLookup = std::function<QFuture<std::optional<db::ItemView>>(const ScaleScan&)>;

    explicit ScaleSettingsPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // The page's state.
    const std::vector<ScalePattern>& patterns() const { return _list; }
    // The stored text could not be read and has not been replaced yet.
    bool unreadable() const { return _unreadable; }
    bool tested() const { return _tested; }
    const std::optional<ScaleScan>& testScan() const { return _testScan; }
    const std::optional<db::ItemView>& testItem() const { return _testItem; }
    // The test field's text that the shown result belongs to.
    const QString& shownText() const { return _shownText; }
    // How many test answers have been shown, and how many changes or dialog answers carried out.
    int testsShown() const { return _testsShown; }
    int actionsDone() const { return _actionsDone; }

    void setItemLookup(ItemLookup lookup) { _lookup = std::move(lookup); }

    quv::QuvAppBar* appBar() const { return _bar; }
    QToolButton* addButton() const { return _add; }
    QMenu* addMenu() const { return _menu; }
    QListView* list() const { return _view; }
    QLabel* emptyNote() const { return _empty; }
    QFrame* unreadableBox() const { return _unreadableBox; }
    QLineEdit* testField() const { return _testField; }
    QFrame* resultBox() const { return _result; }
    // Whether the result box shows a result (it keeps its place while it shows none).
    bool resultShown() const { return _tested; }
    QLabel* resultLine() const { return _resultLine; }
    QLabel* resultDetail() const { return _resultDetail; }
    QLabel* resultNote() const { return _resultNote; }
    // Where the switch of card `row` takes taps, in the list's viewport.
    QRect switchRect(int row) const;

signals:
    void testShown();
    void acted();

protected:
    void load() override;

private:
    void _read();
    // Runs `change` at once on a readable list; on one that could not be read only after the user
    // agreed to start a new list.
    void _change(std::function<void()> change);
    void _done();
    void _render();
    void _showTest(
        quint64 run, const QString& text, std::optional<ScaleScan> scan, std::optional<db::ItemView> item);
    void _renderTest();

    std::vector<ScalePattern> _list;
    bool _listRead = false;
    bool _unreadable = false;
    QString _storedText;
    bool _tested = false;
    QString _shownText;
    std::optional<ScaleScan> _testScan;
    std::optional<db::ItemView> _testItem;
    quint64 _testRun = 0;
    int _testsShown = 0;
    int _actionsDone = 0;
    bool _switchTapped = false;
    ItemLookup _lookup;

    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _add = nullptr;
    QMenu* _menu = nullptr;
    RowModel<ScalePattern>* _model = nullptr;
    QListView* _view = nullptr;
    QLabel* _empty = nullptr;
    QFrame* _unreadableBox = nullptr;
    QLineEdit* _testField = nullptr;
    QFrame* _result = nullptr;
    QLabel* _resultLine = nullptr;
    QLabel* _resultDetail = nullptr;
    QLabel* _resultNote = nullptr;

private:
    void _setEnabled(int row, bool enabled);
    // Writes the list, shows it again and, when the test field holds text, tests again.
    void _store();
    // After the question, replaces a stored text that could not be read with an empty list.
    void _startNewList();
    void _runTest();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // The page's operations.
    // Appends the ready-made weight label (or total-price label) named in the current language.
    void _addPreset(bool price);
    // Opens the editor for pattern `row`, or for a new pattern.
    void _edit(std::optional<int> row);
    // Carries out what the editor of pattern `row` (none: a new one) was closed with.
    void _apply(std::optional<int> row, const ScalePatternEdit& edit);
    QString _whyNotText(const L& l) const;
    static QString _describe(const L& l, const ScalePattern& pattern);
};

} // namespace tavlo
