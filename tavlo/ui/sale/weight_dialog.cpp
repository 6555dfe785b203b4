/*
 * Gets the weight of an item, either straight from a steady live scale or from a dialog.
 * `weightFor` chooses between the two and keeps `lastWeighed`; `askWeight` opens the dialog
 * without touching that memory. In the dialog the typed text, the live scale, a single reading and
 * a scanned label all end up in the weight field, whose text change runs `_rebuild` to renew the
 * lines, the scale status and the customer display. `_manual` keeps the live scale from
 * overwriting a weight that came another way, and `_done` makes late timers and replies do nothing
 * once the dialog is ending.
 */
#include "tavlo/ui/sale/weight_dialog.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/ui/controls/clamp_lines.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/l10n/weight_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/touch_button.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tavlo {

namespace {

constexpr char32_t weighScaleGlyph = 0xEB5F;
constexpr char32_t weighBarcodeGlyph = 0xF206;
// Two weights closer than this are the same weight.
constexpr double weighSameWithin = 0.0005;
// The same item and weight again within this many whole seconds is asked about.
constexpr qint64 weighRepeatSeconds = 4;
// A stable candidate confirms itself once it has held this long.
constexpr qint64 weighSettleMs = 500;
// The dialog's least width and the room its title line leaves for the name.
constexpr int weighDialogWidth = 360;
constexpr double weighTitleWidth = 280;

QString weighText(const L* l, const UiText& text)
{
    // Without a text table the Arabic wording is taken.
    return (l && l->isEnglish() ? text.en : text.ar).toString();
}

// The weight as a plain decimal number for the log: "1.25", "2".
QString weighPlain(double weight)
{
    return QString::number(weight, 'f', QLocale::FloatingPointShortest);
}

void weighColour(QWidget* widget, const QColor& colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::ButtonText, colour);
    widget->setPalette(pal);
}

QColor weighErrorColour()
{
    return quv::tavloTheme().scheme.error;
}

// The item's name in at most two lines of `width`, the second cut with an ellipsis.
QString weighTitleLines(const QString& text, const QFont& font, double width)
{
    return clampLines(text, font, width, 2).join(u'\n');
}

// Gives the empty answer its full type; `makeReadyFuture` with a bare `std::nullopt` would make a
// future of another type.
std::optional<Weighed> weighNone()
{
    return std::nullopt;
}

// The dialog, then `lastWeighed` remembers what it gave.
QFuture<std::optional<Weighed>> weighByDialog(const ControlContext& ctx, const db::ItemView& item,
    const QString& symbol, const QString& unitName, double price, double rate)
{
    // Asked again here because `weightFor` may come to this point after a question, and the screen
    // can have gone in the meantime.
    if (!ctx.shown())
        return QtFuture::makeReadyFuture(weighNone());
    WeighOptions options;
    options.rate = rate;
    const qint64 mid = item.mat.mid;
    // The continuation is tied to the application and not to the screen, so it does not depend on
    // the screen outliving the dialog.
    return thenOn(askWeight(ctx, item, symbol, unitName, price, options), QCoreApplication::instance(),
        [mid](QFuture<std::optional<Weighed>> done) {
            std::optional<Weighed> answer;
            // A future can finish without a result, and `result()` must not be called then; the
            // answer stays empty.
            if (done.resultCount() > 0)
                answer = done.result();
            // A dialog left without a weight does not touch the memory of the last weighing.
            if (answer)
                lastWeighed() = LastWeighed { WeighDevices::current().nowMs(), mid, answer->first };
            return answer;
        });
}

} // namespace

std::optional<LastWeighed>& lastWeighed()
{
    // One value for the whole program, handed out by reference: both the automatic path and the
    // dialog path write it, so a repeat is noticed across them.
    static std::optional<LastWeighed> last;
    return last;
}

QFuture<std::optional<Weighed>> weightFor(const ControlContext& ctx, const db::ItemView& item,
    const QString& currencySymbol, const QString& unitName, double price, double rate)
{
    if (!ctx.shown())
        return QtFuture::makeReadyFuture(weighNone());
    const Settings& settings = ContextX::settings(ctx.screen);
    const WeighDevices& devices = WeighDevices::current();
    const ScaleLive* live = devices.scale;
    // The dialog is skipped only if a scale is set up, automatic writing is on, the live scale
    // runs and it has a stable weight to give. If one of these fails, the user is asked.
    const std::optional<double> stable
        = settings.scaleDevice() && settings.scaleAutoWrite() && live && live->running()
        ? live->stableWeight()
        : std::nullopt;
    if (!stable)
        return weighByDialog(ctx, item, currencySymbol, unitName, price, rate);

    // Rounded before it is compared and remembered, so the repeat check works on the same figure
    // the sale gets.
    const double w = Fmt::roundWeight(item.digits(), *stable);
    const qint64 mid = item.mat.mid;
    const std::optional<LastWeighed>& last = lastWeighed();
    // Whole seconds are compared: 3999 ms after the last weighing gives 3 and asks, 4000 ms gives
    // 4 and does not. With three decimals, 1.250 and 1.251 differ by 0.001 and count as different
    // weights.
    if (last && last->mid == mid && std::abs(last->weight - w) < weighSameWithin
        && (devices.nowMs() - last->atMs) / 1000 < weighRepeatSeconds) {
        // The steps below share the promise, which must outlive this call; the flow's last step
        // finishes it whichever way the flow went.
        auto answer = std::make_shared<QPromise<std::optional<Weighed>>>();
        answer->start();
        Flow(QCoreApplication::instance(), [](std::exception_ptr error) { ErrorReport::report(error); })
            .then([=] { return confirm(ctx, weighText(ctx.l, WeightTexts::sameWeightAgain)); })
            .then([=](bool again) {
                if (again) {
                    lastWeighed() = LastWeighed { WeighDevices::current().nowMs(), mid, w };
                    answer->addResult(std::optional<Weighed>(Weighed { w, price }));
                    // The answer is already in the promise. Ending the flow here skips the next
                    // step, which would add a second one.
                    throw Flow::Finish();
                }
                // "No" to the repeat does not drop the item: the dialog opens, and it updates
                // `lastWeighed` itself if it gives a weight.
                return weighByDialog(ctx, item, currencySymbol, unitName, price, rate);
            })
            .then([answer](const std::optional<Weighed>& weighed) { answer->addResult(weighed); })
            // A question or a dialog that went without an answer gives no weight.
            .finally([answer] {
                if (answer->future().resultCount() == 0)
                    answer->addResult(weighNone());
                answer->finish();
            })
            .start();
        return answer->future();
    }
    // Remembered without a dialog too, so a quick second tap on the same item is met with the
    // question above.
    lastWeighed() = LastWeighed { devices.nowMs(), mid, w };
    Diag::log(QStringLiteral("scale"), QStringLiteral("auto-write ") + item.mat.aNa + u' ' + weighPlain(w));
    return QtFuture::makeReadyFuture(std::optional<Weighed>(Weighed { w, price }));
}

QFuture<std::optional<Weighed>> askWeight(const ControlContext& ctx, const db::ItemView& item,
    const QString& currencySymbol, const QString& unitName, double price, const WeighOptions& options)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(weighNone());
    // The screen is the dialog's parent, so the dialog is destroyed along with it.
    auto* dialog = new WeightDialog(ctx, item, currencySymbol, unitName, price, options, ctx.screen);
    // The answer is read whatever the result code is: `_finish` alone sets it, so a rejected
    // dialog gives none.
    return runDialog<std::optional<Weighed>>(
        *ctx.host, dialog, [dialog](int) { return dialog->answer(); }, std::nullopt);
}

// ---- The dialog

WeightDialog::WeightDialog(const ControlContext& ctx, const db::ItemView& item, const QString& currencySymbol,
    const QString& unitName, double price, const WeighOptions& options, QWidget* parent)
    : QDialog(parent)
    , _texts(AppScope::of(ctx.screen).texts())
    , _l(_texts.get())
    , _item(item)
    , _symbol(currencySymbol)
    , _unitName(unitName)
    , _givenPrice(price)
    , _price(price)
    , _rate(options.rate)
    , _decimals(item.digits())
    , _devices(WeighDevices::current())
{
    setObjectName(QStringLiteral("weightDialog"));
    setWindowTitle(item.mat.aNa);
    setLayoutDirection(_l->isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    setMinimumWidth(weighDialogWidth);

    const Settings& settings = ContextX::settings(ctx.screen);
    if (settings.scaleLabels())
        _patterns = ScalePattern::decodeList(settings.scalePatterns());
    _device = settings.scaleDevice();
    // With a weight given at the start the scale may still fill the field, but it does not close
    // the dialog by itself.
    _autoConfirm = _device && settings.scaleAutoWrite() && !options.initial;
    _liveWanted = (settings.custDispEnabled() && settings.custDispLiveWeight()) || settings.poleEnabled();

    auto* column = new QVBoxLayout(this);

    // Title: the scale icon and the item's name in at most two lines.
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new quv::QuvGlyph(weighScaleGlyph, ThemeText::primary(), 24, this), 0, Qt::AlignTop);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("weightTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setText(weighTitleLines(item.mat.aNa, titleFont, weighTitleWidth));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);

    _priceLine = new QLabel(content);
    _priceLine->setObjectName(QStringLiteral("priceLine"));
    weighColour(_priceLine, ThemeText::outline());
    body->addWidget(_priceLine);

    NumFieldOptions weightOptions;
    weightOptions.autofocus = !_device;
    weightOptions.suffix = unitName;
    // From here the weight is the user's: `_liveLine` stops writing the field, and a candidate
    // that was settling is dropped.
    weightOptions.onChanged = [this](std::optional<double>) {
        _manual = true;
        _candidate.reset();
    };
    _weight = new NumField(_l, weighText(_l, WeightTexts::weight), weightOptions, content);
    _weight->setObjectName(QStringLiteral("weightField"));
    _weight->input()->setPlaceholderText(Fmt::weight(0, _decimals));
    QFont digits = _weight->input()->font();
    digits.setPointSizeF(digits.pointSizeF() * 1.6);
    digits.setBold(true);
    _weight->input()->setFont(digits);
    if (options.initial)
        _weight->setText(Fmt::weight(*options.initial, _decimals));
    // Connected after the initial text is set, because `_rebuild` writes to the result line, which
    // does not exist yet at that point.
    connect(_weight->input(), &QLineEdit::textChanged, this, [this] { _rebuild(); });
    connect(_weight->input(), &QLineEdit::returnPressed, this, [this] { _submit(); });
    body->addWidget(_weight);

    _resultLine = new QLabel(content);
    _resultLine->setObjectName(QStringLiteral("resultLine"));
    _resultLine->setAlignment(Qt::AlignCenter);
    // The sum reads left to right in Arabic as well.
    _resultLine->setLayoutDirection(Qt::LeftToRight);
    _resultLine->setTextFormat(Qt::PlainText);
    QFont resultFont = _resultLine->font();
    resultFont.setBold(true);
    _resultLine->setFont(resultFont);
    weighColour(_resultLine, ThemeText::primary());
    body->addWidget(_resultLine);

    if (_device) {
        auto* live = new QWidget(content);
        live->setObjectName(QStringLiteral("liveLine"));
        live->setLayoutDirection(Qt::LeftToRight);
        auto* row = new QHBoxLayout(live);
        row->setContentsMargins(0, 0, 0, 0);
        _statusIcon = new quv::QuvGlyph(weighScaleGlyph, ThemeText::outline(), 16, live);
        row->addWidget(_statusIcon);
        _status = new QLabel(live);
        _status->setObjectName(QStringLiteral("liveStatus"));
        _status->setTextFormat(Qt::PlainText);
        QFont small = _status->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        _status->setFont(small);
        row->addWidget(_status, 1);
        _readButton = new QPushButton(live);
        _readButton->setObjectName(QStringLiteral("readScaleButton"));
        _readButton->setProperty("quvKind", QStringLiteral("text"));
        // A push button in a dialog is auto-default unless told otherwise, and with the focus it
        // would take Enter as a click.
        _readButton->setAutoDefault(false);
        connect(_readButton, &QPushButton::clicked, this, [this] { _readScale(); });
        row->addWidget(_readButton);
        body->addWidget(live);
        // A scale notice runs the whole `_rebuild`; the live text, the self-confirmation and the
        // status all start from there.
        if (_devices.scale)
            connect(_devices.scale, &ScaleLive::changed, this, [this] { _rebuild(); });
    }

    if (!_patterns.empty()) {
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        body->addWidget(divider);
        auto* labelRow = new QWidget(content);
        labelRow->setLayoutDirection(Qt::LeftToRight);
        auto* row = new QHBoxLayout(labelRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new quv::QuvGlyph(weighBarcodeGlyph, ThemeText::outline(), 18, labelRow));
        _labelInput = new QLineEdit(labelRow);
        _labelInput->setObjectName(QStringLiteral("labelInput"));
        _labelInput->setPlaceholderText(weighText(_l, WeightTexts::scanLabel));
        _labelInput->setLayoutDirection(Qt::LeftToRight);
        // This is a hint for on-screen keyboards and not a check: other characters can still
        // arrive, and `_applyLabel` turns away what matches no pattern.
        _labelInput->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
        connect(_labelInput, &QLineEdit::returnPressed, this, [this] {
            const QString text = _labelInput->text();
            // Emptied before the label is looked at, so the next scan starts clean even if this
            // one is refused.
            _labelInput->clear();
            _applyLabel(text);
        });
        row->addWidget(_labelInput, 1);
        body->addWidget(labelRow);
    }
    body->addStretch(1);

    // Only the content scrolls; the title and the buttons stay outside, within reach on a low
    // screen.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("weightScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    // The dialog of the touch sale: its buttons take a finger.
    QPushButton* cancel = new TouchButton(weighText(_l, WeightTexts::cancel));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QPushButton* ok = new TouchButton(weighText(_l, WeightTexts::ok));
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setProperty("quvKind", QStringLiteral("filled"));
    ok->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] {
        _done = true;
        reject();
    });
    connect(ok, &QPushButton::clicked, this, [this] { _submit(); });
    column->addWidget(buttons);

    // Closed in any way: no more answers, and the display drops the weighing.
    connect(this, &QDialog::finished, this, [this] {
        _done = true;
        // The dialog object can outlive its closing, so the scale's notices are cut off here and
        // not left to the destructor.
        if (_devices.scale)
            disconnect(_devices.scale, nullptr, this, nullptr);
        _clearLive();
    });

    // The first fill. It must come last, as it touches the widgets made above.
    _rebuild();
}

WeightDialog::~WeightDialog()
{
    // Gone with its screen before it closed.
    _done = true;
    // After an ordinary close this does nothing, as `_liveCleared` is already set.
    _clearLive();
}

void WeightDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the field it was typed in (the weight submits, a label is applied); the
    // button box would otherwise press "OK" as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

double WeightDialog::_typedWeight() const
{
    // Text that is empty or not a number counts as 0, which `_submit` refuses.
    return Fmt::parse(_weight->text()).value_or(0.0);
}

void WeightDialog::_later(std::function<void()> fn)
{
    // Runs the function from a timer of zero length, after the current call has unwound. Whatever
    // changes the field or closes the dialog from within `_rebuild` goes this way.
    ShellTimers::current().start(0, this, std::move(fn));
}

void WeightDialog::_rebuild()
{
    // Guards against running inside itself and against touching a dialog that is ending.
    if (_rebuilding || _done)
        return;
    _rebuilding = true;
    const double w = _typedWeight();
    const QString unit = _unitName.isEmpty() ? weighText(_l, WeightTexts::unit) : _unitName;
    _priceLine->setText(weighText(_l, WeightTexts::pricePer) + firstStrongIsolate(unit) + QStringLiteral(": ")
        + Fmt::withUnit(Fmt::money(_price), _symbol));
    // With 1.25 in the field and a price of 3 the total is 3.75. `_price` is used here, which a
    // scanned label may have changed from the given price.
    _resultLine->setText(ltrIsolate(Fmt::weight(w, _decimals) + QStringLiteral(" × ") + Fmt::money(_price)
        + QStringLiteral(" = ") + Fmt::withUnit(Fmt::money(r2(w * _price)), _symbol)));
    if (_device) {
        _liveLine();
        _showStatus();
    }
    if (_liveWanted)
        _postLiveSoon();
    _rebuilding = false;
}

void WeightDialog::_liveLine()
{
    // Nothing is followed without a running scale and a good last reading, or once the weight came
    // from elsewhere.
    const ScaleLive* live = _devices.scale;
    if (!live || !live->running() || !live->last() || !live->last()->ok || _manual)
        return;
    const ScaleRead& reading = *live->last();
    const double w = Fmt::roundWeight(_decimals, reading.weight);
    const QString t = Fmt::weight(w, _decimals);
    if (_weight->text() != t) {
        // Not set on the spot: the text change would call `_rebuild`, which turns itself away
        // while it runs, and the total would keep the old weight. The user may type before the
        // timer fires, hence the second look at `_manual` and the text.
        _later([this, t] {
            if (_done || _manual)
                return;
            if (_weight->text() != t)
                _weight->setText(t);
        });
    }
    // An unstable, zero or negative reading breaks the hold, so the wait starts again from the
    // next good one.
    if (!_autoConfirm || !reading.stable || !(w > 0)) {
        _candidate.reset();
        return;
    }
    const qint64 now = _devices.nowMs();
    // A first candidate, or one more than 0.0005 away from the last, starts the wait anew. If
    // 1.250 appears at 10000 ms, a notice at 10300 still waits and one at 10500 confirms; 1.252 at
    // 10300 would move the earliest confirmation to 10800.
    if (!_candidate || std::abs(*_candidate - w) > weighSameWithin) {
        _candidate = w;
        _candidateAt = now;
        return;
    }
    if (now - _candidateAt < weighSettleMs)
        return;
    // Closing waits until `_rebuild` has returned. Several of these may be queued; the first to
    // finish sets `_done` and the others fall through.
    _later([this, w] {
        if (_done || _manual)
            return;
        Diag::log(QStringLiteral("scale"),
            QStringLiteral("dialog auto-confirm ") + _item.mat.aNa + u' ' + weighPlain(w));
        _finish(w);
    });
}

void WeightDialog::_showStatus()
{
    const ScaleLive* live = _devices.scale;
    const bool running = live && live->running();
    QString text;
    QColor colour = ThemeText::outline();
    // The cases go from the most basic down: no running scale, no reading yet, then what the last
    // reading says. Its code is looked at before its stability, so an error is not shown as mere
    // movement.
    if (!running) {
        text = live && live->state() == u"error" ? ErrorText::scaleLive(*_l, live->errorKind())
                                                 : weighText(_l, WeightTexts::scaleOff);
        colour = weighErrorColour();
    } else if (!live->last()) {
        text = weighText(_l, WeightTexts::connecting);
    } else {
        const ScaleRead& reading = *live->last();
        const QString shown = weighText(_l, WeightTexts::liveWeight) + QStringLiteral(": ")
            + Fmt::weight(reading.weight, _decimals);
        if (reading.code == u"not zeroed") {
            text = weighText(_l, WeightTexts::notZeroed);
            colour = weighErrorColour();
        } else if (reading.code == u"no reply") {
            text = weighText(_l, WeightTexts::noReply);
            colour = weighErrorColour();
        } else if (!reading.stable || reading.code == u"unstable") {
            text = shown + QStringLiteral("  ·  ") + weighText(_l, WeightTexts::moving);
        } else {
            text = shown;
            colour = ThemeText::primary();
        }
    }
    _status->setText(ltrIsolate(text));
    weighColour(_status, colour);
    _statusIcon->setColour(colour);
    // A single reading is offered only while the live scale is not running.
    _readButton->setVisible(!running);
    _readButton->setEnabled(!_busy);
    _readButton->setText(weighText(_l, _busy ? WeightTexts::readingScale : WeightTexts::readScale));
}

bool WeightDialog::_moving() const
{
    const ScaleLive* live = _devices.scale;
    // A weight that no longer follows the scale counts as steady, whatever the pan does.
    if (!_device || !live || !live->running() || !live->last() || _manual)
        return false;
    return !live->last()->stable || live->last()->code == u"unstable";
}

LiveWeigh WeightDialog::_liveNow() const
{
    // Taken from the field and not from the scale, so the customer sees the same weight and total
    // as the dialog.
    const double w = _typedWeight();
    LiveWeigh line;
    line.name = _item.mat.aNa;
    line.nameEn = _item.mat.eNa;
    line.weight = Fmt::weight(w, _decimals);
    line.unit = _unitName;
    line.price = Fmt::money(_price);
    line.total = Fmt::money(r2(w * _price));
    line.stable = !_moving();
    return line;
}

void WeightDialog::_postLiveSoon()
{
    // One post per event, with the state the event left.
    if (_postPending)
        return;
    _postPending = true;
    _later([this] {
        // Lowered before the checks, so that a later `_rebuild` can queue a post again.
        _postPending = false;
        if (_done || !_devices.setLive)
            return;
        _devices.setLive(_liveNow());
    });
}

void WeightDialog::_clearLive()
{
    // Both the closing and the destructor come here, but the line is cleared once, and not at all
    // if this dialog had no live line to show.
    if (!_liveWanted || _liveCleared)
        return;
    _liveCleared = true;
    if (_devices.setLive)
        _devices.setLive(std::nullopt);
}

void WeightDialog::_submit()
{
    const double w = _typedWeight();
    // Zero, a negative number and unreadable text keep the dialog open with a message.
    if (w > 0) {
        _finish(w);
        return;
    }
    if (!_done)
        ContextX::snack(this, weighText(_l, WeightTexts::weightAboveZero));
}

void WeightDialog::_finish(double weight)
{
    if (_done)
        return;
    // Set before `accept`, so the first of the button, Enter and the settling scale wins and the
    // answer is not written twice.
    _done = true;
    _answer = Weighed { Fmt::roundWeight(_decimals, weight), _price };
    accept();
}

void WeightDialog::_readScale()
{
    if (_busy || _done || !_devices.readOnce)
        return;
    _busy = true;
    // Shows the button as busy and disabled until the reading comes back.
    _rebuild();
    // A read that ended without an answer is one that read nothing.
    auto shown = [this](const ScaleRead& reading) {
        if (_done)
            return;
        _busy = false;
        if (reading.ok) {
            // The reading counts as a chosen weight, so a live scale that starts up later does not
            // replace it.
            _manual = true;
            _candidate.reset();
            _weight->setText(Fmt::weight(reading.weight, _decimals));
        } else {
            ContextX::snack(this, ErrorText::scale(*_l, reading.code));
        }
        // Needed even after the text was set: an equal text sends no change signal, and after a
        // failed reading the button must be freed.
        _rebuild();
    };
    Flow(this,
        [this](std::exception_ptr error) {
            if (_done)
                return;
            _busy = false;
            _rebuild();
            ContextX::snackError(this, error);
        })
        .then([this] { return _devices.readOnce(ScaleDeviceConfig::fromSettings(ContextX::settings(this))); })
        .then(shown)
        .finally([shown](FlowBase::Ending how) {
            // A stopped flow delivers no reading and would leave `_busy` set and the button
            // disabled; an empty reading takes it through the usual path.
            if (how == FlowBase::Ending::stopped)
                shown(ScaleRead());
        })
        .start();
}

void WeightDialog::_applyLabel(const QString& text)
{
    const std::optional<ScaleScan> scan = ScaleBarcode::tryParse(_patterns, text);
    if (!scan) {
        ContextX::snack(this, weighText(_l, WeightTexts::noPatternMatches));
        return;
    }
    Flow(this,
        [this](std::exception_ptr error) {
            // The lookup may fail after the dialog has closed, and then there is nobody left to
            // tell.
            if (!_done)
                ContextX::snackError(this, error);
        })
        .then([this, scan = *scan] { return ScaleBarcode::findItem(ContextX::db(this), scan); })
        .then([this, scan = *scan](const std::optional<db::ItemView>& found) {
            if (_done)
                return;
            // Refuses a label that was found to belong to another item; the weight and price stay
            // as they were.
            if (found && found->mat.mid != _item.mat.mid) {
                ContextX::snack(this,
                    weighText(_l, WeightTexts::noItemWithBarcode) + QStringLiteral(": ") + found->mat.aNa);
                return;
            }
            // A total-price label is in the main currency, the unit price in the document's.
            ScaleScan inDocument = scan;
            // A total of 30 at a rate of 1.5 becomes 20 in the document's currency. A rate of zero
            // or less leaves the value as it is, which also avoids dividing by zero.
            if (inDocument.mode == 2 && _rate > 0)
                inDocument.value = inDocument.value / _rate;
            // Worked out from the given price and not from `_price`, so a second label does not
            // build on the price the first one left.
            const auto [quantity, price] = ScaleBarcode::quantityFor(inDocument, _decimals, _givenPrice);
            if (!(quantity > 0)) {
                ContextX::snack(this, weighText(_l, WeightTexts::labelNoWeight));
                return;
            }
            // The order matters: `_manual` must be set before a pending live text fires, and
            // `_price` before the field changes, because the change signal already computes the
            // total.
            _manual = true;
            _candidate.reset();
            _price = price;
            _weight->setText(Fmt::weight(quantity, _decimals));
            // If the label gives the weight already in the field, no change signal comes, yet the
            // price may be new.
            _rebuild();
        })
        .start();
}

} // namespace tavlo
