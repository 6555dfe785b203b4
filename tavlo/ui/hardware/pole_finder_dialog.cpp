/*
 * Walks the user through finding which port a pole display listens on, trying one speed after
 * another. The screen is a function of the plain members: _result set means the ending, otherwise
 * a negative _step means the intro, and the rest is a speed step. Handlers change those members
 * and call _render, which rebuilds the body. The ports arrive after showEvent; then _start shows
 * numbers at the first speed, _nothing goes on to the next or gives up, and _picked clears the
 * other ports, saves the choice and runs the test. _busy holds the handlers back while ports are
 * written.
 */
#include "tavlo/ui/hardware/pole_finder_dialog.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/pole_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// One slot for the whole process, shared by all dialogs. While it holds an empty function,
// showEvent falls back to PoleFinder::candidates.
PoleFinderDialog::Source& sourceSlot()
{
    static PoleFinderDialog::Source source;
    return source;
}

quv::QuvTextStyle smallStyle()
{
    quv::QuvTextStyle style = ThemeText::bodySmall();
    style.colour = ThemeText::outline();
    return style;
}

QProgressBar* waitBar()
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("hwFindBusy"));
    // Minimum and maximum both zero make Qt draw a moving busy bar instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

QPushButton* actionButton(const QString& key, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setMinimumHeight(40);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter goes to the button that _render marks as
    // default, if there is one.
    button->setAutoDefault(false);
    return button;
}

} // namespace

PoleFinderDialog::PoleFinderDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("hwFinder"));
    setModal(true);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(24, 20, 24, 16);
    _column->setSpacing(12);
}

void PoleFinderDialog::setSource(Source source)
{
    sourceSlot() = std::move(source);
}

QFuture<bool> PoleFinderDialog::open(QWidget* from)
{
    const ControlContext ctx = ContextX::control(from);
    // Without a visible scope or a host there is nothing to show over, and the caller gets false
    // at once, the same answer as a cancelled search.
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(false);
    auto* dialog = new PoleFinderDialog(ctx.screen);
    // The answer is read from the dialog when it closes, so the pointer is a guarded one: a dialog
    // already destroyed counts as nothing found.
    QPointer<PoleFinderDialog> held(dialog);
    return runDialog<bool>(
        *ctx.host, dialog, [held](int) { return held && held->_found; }, false);
}

const L& PoleFinderDialog::_l() const
{
    return ContextX::l(this);
}

Settings& PoleFinderDialog::_settings() const
{
    return ContextX::settings(this);
}

void PoleFinderDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again after a hide, so the flag keeps a second one from listing the
    // ports anew and overwriting the state of a running search.
    if (_started)
        return;
    _started = true;
    Settings& settings = _settings();
    // A stored value outside the range is pulled to the nearest end: 7 becomes 3 and -2 becomes 0.
    _proto = std::clamp(settings.poleProtocol(), 0, 3);
    _bauds = PoleFinder::bauds(settings.poleBaud());
    _cols = settings.poleCols();
    const Source& source = sourceSlot();
    QFuture<QList<PoleCandidate>> listed = source ? source(settings) : PoleFinder::candidates(settings);
    // A list that failed is an empty one, said in the log; any other failure is the
    // application's uncaught error.
    Flow(this,
        [this](std::exception_ptr error) {
            if (!_shown())
                return;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Diag::log(QStringLiteral("pole"),
                    QStringLiteral("search: no port list: ") + QString::fromUtf8(e.what()));
            }
            // An empty list, not an unset one: unset means still listing, and the intro would keep
            // its wait bar running instead of saying that there are no ports.
            _candidates = QList<PoleCandidate>();
            _render();
        })
        .then([listed] { return listed; })
        .then([this](QList<PoleCandidate> found) {
            if (!_shown())
                return;
            _candidates = std::move(found);
            _render();
        })
        .start();
    // Draws the intro without waiting for the ports. Until _candidates is set it shows the wait
    // bar and Start is disabled.
    _render();
}

void PoleFinderDialog::_start()
{
    if (_busy || !_candidates || _candidates->isEmpty())
        return;
    _show(0);
}

// Puts the port numbers on the displays at the speed with this index. The state is set and drawn
// before the write begins, so the new speed, the wait bar and the disabled buttons are already
// there while it runs. _failed is emptied because a port that failed at one speed is tried again
// at the next.
void PoleFinderDialog::_show(int index)
{
    _busy = true;
    _step = index;
    _failed.clear();
    _render();
    // A step that failed is the application's uncaught error: it leaves this slot for its route.
    Flow(this, [](std::exception_ptr error) { std::rethrow_exception(error); })
        .then([this, index] {
            return PoleFinder::show(*_candidates, _bauds.value(index, 9600), _proto, _cols);
        })
        .then([this](PoleFailures failed) {
            if (!_shown())
                return;
            _failed = std::move(failed);
            _busy = false;
            _render();
        })
        .start();
}

void PoleFinderDialog::_nothing()
{
    if (_busy || _step < 0 || _result)
        return;
    // With three speeds the steps are 0, 1 and 2. At step 1 the test is 2 < 3 and the search goes
    // on; at step 2 it is 3 < 3, so the search ends.
    if (_step + 1 < _bauds.size()) {
        _show(_step + 1);
        return;
    }
    _busy = true;
    _render();
    // Whatever became of the clearing, the search has ended.
    Flow(this, nullptr)
        .then([this] { return endOf(PoleFinder::clear(*_candidates, _speed(), _proto, _cols), this); })
        .then([this] {
            Diag::log(QStringLiteral("pole"), QStringLiteral("search: not found"));
            if (!_shown())
                return;
            _busy = false;
            // Setting _result while _found is still false is what makes _render choose the ending
            // with the retry button.
            _result = UiTexts::hwFindNone.of(_l());
            _render();
        })
        .start();
}

// When a number button calls this, the candidate lives in that button's click handler. It outlasts
// the _render below only because the old body is removed with deleteLater; the flows take their
// own copies.
void PoleFinderDialog::_picked(const PoleCandidate& candidate)
{
    if (_busy || _step < 0 || !_candidates)
        return;
    _busy = true;
    _render();
    // The picked port is left out of the clearing, and it alone goes on to be saved.
    QList<PoleCandidate> others;
    for (const PoleCandidate& c : *_candidates) {
        if (c.port != candidate.port)
            others << c;
    }
    // Speed, command set and columns are copied because the first flow can outlive the dialog and
    // so must not reach back into its members.
    const int speed = _speed();
    const int proto = _proto;
    // Once picked, the search is saved even when the dialog goes meanwhile: the settings carry it.
    Settings* settings = &_settings();
    // Its failure is the answer's, which the dialog shows below.
    QFuture<void> shown = Flow(settings, {})
                              .then([others, speed, proto, cols = _cols] {
                                  return PoleFinder::clear(others, speed, proto, cols);
                              })
                              .then([settings, candidate, speed, proto] {
                                  return PoleFinder::save(*settings, candidate, speed, proto);
                              })
                              .then([] { return PoleDisplay::instance().test(); })
                              .start();
    // This second flow belongs to the dialog and only reports on the first. After a failure
    // _result stays unset, so the same step is drawn again with its buttons enabled and the user
    // can pick once more.
    Flow(this,
        [this](std::exception_ptr error) {
            if (!_shown())
                return;
            _busy = false;
            ContextX::snackError(this, error);
            _render();
        })
        .then([this, shown] { return doneEvenIfCancelled(shown, this); })
        .then([this, candidate, speed] {
            if (!_shown())
                return;
            _busy = false;
            // Has to be set before _render, which words the ending by it; _finish later turns it
            // into the dialog's accepted code.
            _found = true;
            _result = PoleTexts::found.of(
                _l(), { PoleTexts::ltr(candidate.label), PoleTexts::ltr(QString::number(speed)) });
            _render();
        })
        .start();
}

// Goes back to the intro but keeps the port list, the speeds and the chosen command set, so a new
// search can start without listing the ports again.
void PoleFinderDialog::_again()
{
    _result.reset();
    _step = -1;
    _failed.clear();
    _render();
}

void PoleFinderDialog::_cancel()
{
    if (_busy)
        return;
    // Numbers are left on the displays only in the middle of a step: the intro has written none,
    // and both endings come after a clearing. The dialog closes without waiting for this one.
    if (_step >= 0 && !_result && _candidates)
        PoleFinder::clear(*_candidates, _speed(), _proto, _cols);
    _finish();
}

// QDialog also calls reject when its window is closed, so that way out follows the same rule.
void PoleFinderDialog::reject()
{
    // Esc is Cancel, and like it waits while the writes of a step run.
    _cancel();
}

void PoleFinderDialog::_finish()
{
    // Calls done directly, because reject leads back here through _cancel.
    done(_found ? QDialog::Accepted : QDialog::Rejected);
}

void PoleFinderDialog::_render()
{
    const L& texts = _l();
    setWindowTitle(PoleTexts::findTitle.of(texts));
    if (_body) {
        // Out of the dialog at once: a tap may still be on its way out of one of its buttons.
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _body = new QWidget;
    _column->addWidget(_body);
    // On screen at once, not on the layout's next turn: what a step says shows as it starts.
    _body->setVisible(isVisible());
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);

    // Made before the branches and without a parent. The intro and step branches put it into the
    // actions row, and the ending has to delete it itself.
    auto* cancel = actionButton(QStringLiteral("hwFindCancel"), PoleTexts::cancel.of(texts));
    connect(cancel, &QPushButton::clicked, this, &PoleFinderDialog::_cancel);

    // Tested before _step, since a finished search still holds the number of its last step.
    if (_result) {
        auto* hint = new HintText(&texts, *_result, _found ? QString() : QStringLiteral("hwFindNone"));
        hint->setObjectName(QStringLiteral("hwFindDone"));
        column->addWidget(hint);
        delete cancel;
        if (!_found) {
            auto* again = actionButton(QStringLiteral("hwFindAgain"), PoleTexts::findTitle.of(texts));
            connect(again, &QPushButton::clicked, this, &PoleFinderDialog::_again);
            actions->addWidget(again);
        }
        auto* close = actionButton(
            QStringLiteral("hwFindClose"), (_found ? PoleTexts::done : PoleTexts::close).of(texts));
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &PoleFinderDialog::_finish);
        actions->addWidget(close);
    } else if (_step < 0) {
        auto* intro = new HintText(&texts, UiTexts::hwFindIntro.of(texts), QStringLiteral("hwFindIntro"));
        intro->setObjectName(QStringLiteral("hwFindIntro"));
        column->addWidget(intro);
        auto* caption = new QLabel(PoleTexts::commandSet.of(texts));
        ThemeText::bodySmall().applyTo(caption);
        column->addWidget(caption);
        auto* sets = new QComboBox;
        sets->setObjectName(QStringLiteral("hwFindProto"));
        sets->setMinimumHeight(40);
        sets->addItems(PoleTexts::commandSets());
        sets->setLayoutDirection(Qt::LeftToRight);
        sets->setCurrentIndex(_proto);
        sets->setAccessibleName(caption->text());
        caption->setBuddy(sets);
        // The activated signal comes only from the user's own choice, not from the setCurrentIndex
        // above. The value is used from the next step on and reaches the settings only with a
        // pick.
        connect(sets, &QComboBox::activated, this, [this](int index) { _proto = index >= 0 ? index : 0; });
        column->addWidget(sets);
        if (!_candidates) {
            column->addWidget(waitBar());
        } else if (_candidates->isEmpty()) {
            auto* none = new HintText(&texts, UiTexts::hwFindNoPorts.of(texts),
                QStringLiteral("hwFindNoPorts"), nullptr, smallStyle());
            none->setObjectName(QStringLiteral("hwFindPorts"));
            column->addWidget(none);
        } else {
            QStringList labels;
            for (const PoleCandidate& c : *_candidates)
                labels << c.label;
            auto* ports = new HintText(&texts,
                PoleTexts::portsTried.of(texts) + PoleTexts::ltr(labels.join(QStringLiteral(", "))),
                QString(), nullptr, smallStyle());
            ports->setObjectName(QStringLiteral("hwFindPorts"));
            column->addWidget(ports);
        }
        actions->addWidget(cancel);
        auto* start = actionButton(QStringLiteral("hwFindStart"), PoleTexts::start.of(texts));
        start->setDefault(true);
        start->setEnabled(_candidates && !_candidates->isEmpty() && !_busy);
        connect(start, &QPushButton::clicked, this, &PoleFinderDialog::_start);
        actions->addWidget(start);
    } else {
        auto* ask = new HintText(
            &texts, PoleTexts::stepAsk.of(texts, { PoleTexts::ltr(QString::number(_speed())) }));
        ask->setObjectName(QStringLiteral("hwFindStep"));
        column->addWidget(ask);
        if (_busy)
            column->addWidget(waitBar());
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        int at = 0;
        for (const PoleCandidate& c : *_candidates) {
            // A port whose write failed shows no number, so it gets no button here and is named
            // with its reason below the grid.
            const bool failed = std::any_of(
                _failed.cbegin(), _failed.cend(), [&](const PoleFailure& f) { return f.port == c.port; });
            if (failed)
                continue;
            auto* number = new QPushButton(QString::number(c.number));
            number->setObjectName(QStringLiteral("hwFindNum-") + QString::number(c.number));
            number->setMinimumSize(88, 72);
            number->setAutoDefault(false);
            number->setAccessibleName(c.label);
            number->setToolTip(c.label);
            quv::QuvTextStyle big = ThemeText::titleLarge();
            big.applyTo(number);
            number->setEnabled(!_busy);
            // The handler keeps its own copy of the candidate, as the loop variable is only a
            // reference into the list.
            connect(number, &QPushButton::clicked, this, [this, c] { _picked(c); });
            // Four to a row, counted by buttons placed and not by candidates, so a failed port
            // leaves no gap. The fifth button has at = 4 and lands in row 1, column 0.
            grid->addWidget(number, at / 4, at % 4);
            ++at;
        }
        column->addLayout(grid);
        auto* nothing = actionButton(QStringLiteral("hwFindNothing"), PoleTexts::nothingSeen.of(texts));
        nothing->setEnabled(!_busy);
        connect(nothing, &QPushButton::clicked, this, &PoleFinderDialog::_nothing);
        column->addWidget(nothing, 0, Qt::AlignLeading);
        if (!_failed.isEmpty()) {
            QStringList parts;
            for (const PoleFailure& f : _failed)
                parts << f.port + QStringLiteral(" (") + f.reason + QLatin1Char(')');
            auto* failed = new QLabel(
                PoleTexts::couldNotWrite.of(texts) + PoleTexts::ltr(parts.join(QStringLiteral(", "))));
            failed->setObjectName(QStringLiteral("hwFindFailed"));
            failed->setWordWrap(true);
            smallStyle().applyTo(failed);
            column->addWidget(failed);
        }
        cancel->setEnabled(!_busy);
        actions->addWidget(cancel);
    }
    column->addLayout(actions);
    setMinimumWidth(420);
}

} // namespace tavlo
