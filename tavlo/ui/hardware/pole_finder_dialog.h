#pragma once

#include "tavlo/devices/pole_finder.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavlo {

class L;
class Settings;

// "Find the display": every free port shows its own number, one speed after another, and the
// person taps the number the pole display shows; the pick is saved (port, speed, command set,
// switched on), the other ports are emptied and the display shows the test screen. It answers
// whether a display was found and saved. A tap outside does nothing; Esc is its Cancel.
//
// The state is in plain members that tests drive; every step checks that the dialog is still
// shown before it changes what it shows, so late answers after a close are dropped. UI thread only.
class PoleFinderDialog : public QDialog {
    Q_OBJECT
public:
    explicit PoleFinderDialog(QWidget* parent = nullptr);

    // Shows the dialog over `from` through its scope's host: true when a display was saved.
    static QFuture<bool> open(QWidget* from);

    // Where the ports to try come from; none puts back the machine's (tests, screenshots).
    using Source = std::function<QFuture<QList<PoleCandidate>>(const Settings&)>;
    static void setSource(Source source);

    // The dialog's state.
    std::optional<QList<PoleCandidate>> _candidates;
    int _proto = 0;
    QList<int> _bauds;
    int _step = -1;
    bool _busy = false;
    PoleFailures _failed;
    std::optional<QString> _result;
    bool _found = false;
    bool _started = false;
    int _cols = 20;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool _shown() const { return isVisible(); }
    void _render();
    void _finish();
    const L& _l() const;
    Settings& _settings() const;

    QVBoxLayout* _column;
    QPointer<QWidget> _body;

private:
    // The steps of the search.
    void _start();
    void _show(int index);
    void _nothing();
    void _picked(const PoleCandidate& candidate);
    void _again();
    void _cancel();
    // The speed of the current step.
    int _speed() const { return _bauds.value(_step, 9600); }
};

} // namespace tavlo
