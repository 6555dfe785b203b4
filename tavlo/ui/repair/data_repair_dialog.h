#pragma once

#include "tavlo/core/flow.h"
#include "tavlo/core/ui_text.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavlo {

class BackupDialogs;
class Settings;
namespace db {
class AppDatabase;
}

// Gets a shop back to work when its data is damaged: checks the settings file and the database
// as soon as it opens, one line with a mark per step, and for a damaged database offers the newest
// usable copy, a picked file or an empty start. When this run's open set a log aside with a copy
// of the file, it offers that set back with its log, sound database or not. The file replaced is
// always kept aside.
class DataRepairDialog : public QDialog {
    Q_OBJECT
public:
    using Step = std::function<QFuture<void>()>;
    enum class Mark { busy, ok, fixed, bad, info };
    struct Line {
        Mark mark = Mark::info;
        QString text;
        QString detail;
    };

    // Without a database (the start-failure page) close and reopen are absent too.
    DataRepairDialog(const ControlContext& ctx, Settings* settings, db::AppDatabase* database, Step close,
        Step reopen, QWidget* parent = nullptr);
    ~DataRepairDialog() override;

    std::vector<Line> lines() const;
    bool busy() const { return _busy; }
    bool restoreOffered() const { return _offered; }
    bool swapped() const { return _swapped; }
    const std::optional<RestoreChoice>& newestCopy() const { return _newest; }
    // The set this run's open made of the file and a log it could not take for the file's own.
    const std::optional<RestoreChoice>& lastWork() const { return _lastWork; }

    // Runs the checks; the dialog calls it once after it is first shown.
    void check();

    void reject() override;

signals:
    void idle();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Shown;

    std::shared_ptr<Shown> _add(Mark mark, const QString& text);
    void _redraw(const std::shared_ptr<Shown>& line);
    void _fit();
    void _finish();
    void _failed(std::exception_ptr error);
    // Starts a flow of the checks whose failure is shown as `_failed` does.
    void _start(Flow& flow);
    void _setBusy(bool busy);
    void _offer();
    void _restoreFrom(const QString& path, const QDateTime& time);
    void _restoreLastWork();
    void _pick();
    void _empty();
    void _swap(Step action, const QString& doneText);
    QFuture<bool> _confirm(const QString& text);
    QString _t(const UiText& text, const QStringList& args = {}) const;

    ControlContext _ctx;
    QPointer<Settings> _settings;
    QPointer<db::AppDatabase> _db;
    bool _live;
    Step _close;
    Step _reopen;
    std::unique_ptr<BackupDialogs> _files;

    std::vector<std::shared_ptr<Shown>> _lines;
    bool _busy = true;
    bool _offered = false;
    bool _swapped = false;
    bool _nothingFixed = false;
    bool _started = false;
    std::optional<RestoreChoice> _newest;
    std::optional<RestoreChoice> _lastWork;
    bool _damaged = false;

    QScrollArea* _area = nullptr;
    QVBoxLayout* _lineColumn = nullptr;
    QWidget* _choices = nullptr;
    QPushButton* _closeButton = nullptr;
    QList<QPushButton*> _choiceButtons;
};

// Shows the repair dialog; true only when it closed after a database file was swapped in.
QFuture<bool> showDataRepair(const ControlContext& ctx, Settings* settings,
    db::AppDatabase* database = nullptr, DataRepairDialog::Step close = {},
    DataRepairDialog::Step reopen = {});

} // namespace tavlo
