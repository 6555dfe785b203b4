#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/ui/page.h"

#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

// One saved damaged-goods write-off: its date, note and lines, read only; its one action deletes
// it (after asking) and closes the screen. UI thread only.
class DamagedViewPage : public Page {
    Q_OBJECT
public:
    explicit DamagedViewPage(db::Settlement settlement, QWidget* parent = nullptr);

    const db::Settlement& settlement() const { return _settlement; }
    const std::vector<db::SettlementLine>& lines() const { return _lines; }
    bool linesLoaded() const { return _linesLoaded; }
    // The shown lines as "name: quantity".
    QStringList shownLines() const;
    // How many deletes have ended (cancels included).
    int actionsDone() const { return _actionsDone; }

    quv::QuvAppBar* appBar() const { return _bar; }
    QToolButton* deleteButton() const { return _delete; }
    QLabel* dateLabel() const { return _dateLabel; }
    QLabel* noteLabel() const { return _noteLabel; }

signals:
    void acted();

protected:
    void load() override;
    void failed(std::exception_ptr error) override;

private:
    void _take(const std::vector<db::SettlementLine>& lines);
    void _done();

    db::Settlement _settlement;
    std::vector<db::SettlementLine> _lines;
    bool _linesLoaded = false;
    int _actionsDone = 0;

    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _delete = nullptr;
    QLabel* _dateLabel = nullptr;
    QLabel* _noteLabel = nullptr;
    QVBoxLayout* _linesColumn = nullptr;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _deleteIt();
};

} // namespace tavlo
