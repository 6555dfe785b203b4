#pragma once

#include "tavlo/services/maintenance_types.h"
#include "tavlo/ui/page.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class FindingList;

// The data check: checks the shop's data, lists the findings by kind, repairs the repairable
// kinds and re-costs every line by FIFO inside the repair undo point, undoes the last repair,
// opens the item or document behind a finding and copies the report. One action runs at a time.
class MaintenancePage : public Page {
    Q_OBJECT
public:
    using Step = std::function<QFuture<void>()>;
    using Progress = std::function<void(double)>;
    // Findings listed per kind until "Show all".
    static constexpr int cut = 30;

    explicit MaintenancePage(QWidget* parent = nullptr);
    ~MaintenancePage() override;

    // The state the screen shows.
    const std::optional<MntReport>& report() const { return _report; }
    bool busy() const { return _busy; }
    std::optional<double> progress() const { return _progress; }
    const QString& busyLabel() const { return _busyLabel; }
    bool undoPending() const { return _undoPending; }
    const std::set<MntKind>& expanded() const { return _expanded; }

    // The close and reopen steps of a swap; the application root's when not set.
    Step closeStep;
    Step reopenStep;

    FindingList* findingList(MntKind kind) const;

protected:
    void load() override;

private:
    void _render();
    void _renderSections();
    QWidget* _summary() const;
    QWidget* _kindSection(MntKind kind, const std::vector<int>& rows);
    int _count(MntKind kind) const;
    int _payloadCount(MntKind kind) const;
    void _setProgress(double value);
    // Adds the steps after a repair: the data checked again without progress, its report shown
    // with the kinds listed in full kept.
    void _checkAgain(Flow& flow);

    std::optional<MntReport> _report;
    std::shared_ptr<const MntReport> _shared;
    bool _busy = false;
    std::optional<double> _progress;
    QString _busyLabel;
    bool _undoPending = false;
    std::set<MntKind> _expanded;
    bool _scannedOnce = false;

    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _copy = nullptr;
    QPushButton* _scanButton = nullptr;
    QPushButton* _fifoButton = nullptr;
    QPushButton* _repairButton = nullptr;
    QPushButton* _undoButton = nullptr;
    QLabel* _busyText = nullptr;
    QProgressBar* _bar2 = nullptr;
    QWidget* _sections = nullptr;
    QVBoxLayout* _sectionColumn = nullptr;
    QList<QPushButton*> _actionButtons;

private:
    // The actions.
    void _scan();
    void _fix(MntKind kind);
    void _applyFifo();
    void _undoLast();
    void _repair();
    void _open(const MntPlace& place);
    void _copyReport();
    QString _reportText() const;
    void _loadUndo();
    // The flow of one action. `before` adds the steps that come before the page is taken busy
    // under `label` (its questions, whose failures take the page's route); then the flow ends
    // quietly while another action runs. Once busy, a failure is shown with `label` before it,
    // and every end sets the page idle and reads the undo state again.
    Flow _action(const QString& label, const std::function<void(Flow&)>& before = {});
    // Progress of the running action, reported from any thread; shown while the page lives.
    Progress _progressOf();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Shows a new report of a check: the kinds listed in full are emptied.
    void _show(MntReport report);
    void _expand(MntKind kind);
};

} // namespace tavlo
