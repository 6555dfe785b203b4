/*
 * Draws the pill-shaped button that shows the live scale's weight or state, and opens a dialog
 * with details on a click. _follow ties the chip to the current ScaleLive, whose changed signal
 * runs _show to refresh text and size. Colours and icon are not stored: paintEvent works them out
 * again through look and lookOf. Settings and texts come from the scope the chip is placed in, so
 * _show and paintEvent do nothing until there is one. The dialog works on values copied at the
 * click.
 */
#include "tavlo/ui/sale/scale_chip.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/l10n/weight_texts.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// A finger's size: the touch sale screen has it in its app bar.
constexpr int chipHeight = 40;
constexpr int chipPadding = 12;
constexpr int chipIconPx = 18;
constexpr int chipGap = 6;
constexpr int chipMinLimit = 140;

// Falls back to the plain colour when the scheme leaves the container colour unset, which QColor
// reports as invalid.
QColor chipRole(const QColor& container, const QColor& plain)
{
    return container.isValid() ? container : plain;
}

// A size of 0 keeps the label's default font size, and an invalid colour keeps the palette's own
// ink.
QLabel* chipLine(const QString& text, double points, bool leftToRight, const QColor& colour = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (points > 0) {
        QFont font = label->font();
        font.setPointSizeF(points);
        label->setFont(font);
    }
    // Used for port names, raw replies and similar technical text. The direction is set along with
    // the alignment because a label mirrors AlignLeft under a right-to-left layout.
    if (leftToRight) {
        label->setLayoutDirection(Qt::LeftToRight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

ScaleChip::ScaleChip(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("scaleChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // As wide as its text asks (within the limit): an app bar short of room would cut it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { _menu(); });
    // If the chip has no scope yet, the _show inside does nothing, and a later parent change runs
    // it again.
    _follow();
}

void ScaleChip::_follow()
{
    ScaleLive* live = &ScaleLive::instance();
    // changeEvent calls this at each parent change; without this test the same instance would be
    // connected again and each change handled several times.
    if (live == _live)
        return;
    // Removes the old instance's destroyed connection too; left in place, its later end would
    // clear the pointer to the new instance.
    if (_live)
        disconnect(_live, nullptr, this, nullptr);
    _live = live;
    connect(_live, &ScaleLive::changed, this, &ScaleChip::_show);
    // While the pointer is null, look answers with the scale-off text and _menu opens nothing.
    connect(_live, &QObject::destroyed, this, [this] { _live = nullptr; });
    _show();
}

void ScaleChip::_show()
{
    // Outside a scope (not placed yet) there are no settings or texts to build from.
    if (!AppScope::find(this))
        return;
    const ScaleChipLook now = look();
    // sizeHint measures text(), so the new text has to be in place before the layout asks for the
    // size again.
    setText(now.text);
    setAccessibleName(now.text);
    updateGeometry();
    // Setting an equal text does not repaint, yet the colours may have changed.
    update();
}

void ScaleChip::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        _follow();
        // _follow refreshes the chip just when the instance changed, but a new parent can also
        // bring the first scope or another one.
        _show();
    }
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        _show();
}

// The unit is a label and nothing is converted: a weight formatted as 1.250 reads "1.250 kg", or
// "1.250 lb" with unitLb set. While the weight is still moving, two spaces and the word for it
// follow.
QString ScaleChip::weightText(const ScaleRead& reading, const ScaleDeviceConfig& config, const L& l)
{
    QString text = Fmt::weight(reading.weight, config.decimals) + u' '
        + (config.unitLb ? QStringLiteral("lb") : QStringLiteral("kg"));
    if (!reading.stable)
        text += QStringLiteral("  ") + WeightTexts::moving.of(l);
    return text;
}

// Takes all it needs as arguments and tests in order of precedence. The live state comes first, so
// a reading still held is not shown while the scale is off, opening or in error. Then come a
// missing reading, the two codes with texts of their own, a weight, and last any other code.
ScaleChipLook ScaleChip::lookOf(
    const ScaleLive& live, const ScaleDeviceConfig& config, const L& l, const quv::QuvColorScheme& scheme)
{
    const QColor neutralBg
        = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
    const QColor neutralFg = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    const QColor errorBg = chipRole(scheme.errorContainer, scheme.error);
    // Tests the container, not the text colour itself, so that background and text come from the
    // same pair: without errorContainer, error goes with onError.
    const QColor errorFg = scheme.errorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
    const auto neutral = [&](const QString& text) {
        return ScaleChipLook { text, ScaleChipLook::scaleIcon, neutralBg, neutralFg, false };
    };
    const auto failed = [&](const QString& text, char32_t icon) {
        return ScaleChipLook { text, icon, errorBg, errorFg, false };
    };

    const QString state = live.state();
    if (state == u"off")
        return neutral(WeightTexts::scaleOff.of(l));
    if (state == u"opening")
        return neutral(WeightTexts::connecting.of(l));
    if (state == u"error")
        return failed(ErrorText::scaleLive(l, live.errorKind()), ScaleChipLook::errorIcon);
    // The connection is past its opening state but nothing has been read, so the chip still says
    // it is connecting.
    const std::optional<ScaleRead>& reading = live.last();
    if (!reading)
        return neutral(WeightTexts::connecting.of(l));
    if (reading->code == u"not zeroed")
        return failed(WeightTexts::notZeroed.of(l), ScaleChipLook::warningIcon);
    if (reading->code == u"no reply")
        return failed(WeightTexts::noReply.of(l), ScaleChipLook::warningIcon);
    // An unstable reading is let through although it may not be ok, since its weight is still
    // worth showing. The colours follow the stable flag: primary when at rest, tertiary when
    // moving. The closing true keeps number and unit in left-to-right order.
    if (reading->ok || reading->code == u"unstable") {
        const bool stable = reading->stable;
        return ScaleChipLook { weightText(*reading, config, l), ScaleChipLook::scaleIcon,
            stable ? chipRole(scheme.primaryContainer, scheme.primary)
                   : chipRole(scheme.tertiaryContainer, scheme.tertiary),
            stable ? (scheme.primaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onPrimary)
                   : (scheme.tertiaryContainer.isValid() ? scheme.onTertiaryContainer : scheme.onTertiary),
            true };
    }
    return failed(ErrorText::scale(l, reading->code), ScaleChipLook::scaleIcon);
}

ScaleChipLook ScaleChip::look() const
{
    // Needs a scope, which _show and paintEvent check for before they call. The configuration is
    // built from the settings each time, not kept.
    const ScaleDeviceConfig config = ScaleDeviceConfig::fromSettings(ContextX::settings(this));
    const L& l = ContextX::l(this);
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    if (!_live)
        return ScaleChipLook { WeightTexts::scaleOff.of(l), ScaleChipLook::scaleIcon,
            scheme.surfaceContainerHighest, scheme.onSurfaceVariant, false };
    return lookOf(*_live, config, l, scheme);
}

// Half the window's width, but at least 140: a window of 1000 allows 500, while one of 200 gives
// 100 and is raised to 140.
int ScaleChip::_widthLimit() const
{
    const QWidget* top = window();
    const int half = (top ? top->width() : 0) / 2;
    return half < chipMinLimit ? chipMinLimit : half;
}

QSize ScaleChip::sizeHint() const
{
    // A little more than the advance: the eliding measures with fractional widths.
    const int textWidth = fontMetrics().horizontalAdvance(text()) + 4;
    // A text advance of 100 gives 104 with the spare, and 24 + 18 + 6 + 104 = 152. In a window 260
    // wide the limit is 140, so the chip gets 140 and the text is elided when painted.
    const int wanted = chipPadding * 2 + chipIconPx + chipGap + textWidth;
    return QSize(std::min(wanted, _widthLimit()), chipHeight);
}

QSize ScaleChip::minimumSizeHint() const
{
    // Comes to 24 + 18 + 6 + 40 = 88, below the lowest possible limit of 140: the icon and a
    // little text.
    return QSize(std::min(chipPadding * 2 + chipIconPx + chipGap + 40, _widthLimit()), chipHeight);
}

void ScaleChip::paintEvent(QPaintEvent*)
{
    if (!AppScope::find(this))
        return;
    const ScaleChipLook now = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the outline on pixel centres, and a radius of half the height
    // rounds the ends fully.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, now.background);
    if (hasFocus()) {
        painter.setPen(QPen(now.foreground, 1.5));
        painter.drawPath(shape);
    }

    // The icon comes first in the reading direction of the interface.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconTop = (height() - chipIconPx) / 2;
    // In a chip 200 wide the text box gets 200 - 24 - 18 - 6 = 152. Left to right, the icon starts
    // at 12 and the text at 36; right to left, the text starts at 12 and the icon at 170, so
    // padding and gap stay the same.
    const QRect iconBox = rtl ? QRect(width() - chipPadding - chipIconPx, iconTop, chipIconPx, chipIconPx)
                              : QRect(chipPadding, iconTop, chipIconPx, chipIconPx);
    quv::QuvSymbols::paint(painter, iconBox, now.icon, now.foreground);
    const QRect textBox = rtl
        ? QRect(chipPadding, 0, width() - 2 * chipPadding - chipIconPx - chipGap, height())
        : QRect(chipPadding + chipIconPx + chipGap, 0, width() - 2 * chipPadding - chipIconPx - chipGap,
            height());
    const QString shown = fontMetrics().elidedText(now.text, Qt::ElideRight, textBox.width());
    painter.setPen(now.foreground);
    painter.setFont(font());
    QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    // A weight keeps its number before its unit in a right-to-left interface too; other texts
    // follow the interface.
    option.setTextDirection(now.leftToRight ? Qt::LeftToRight : layoutDirection());
    painter.drawText(textBox, shown, option);
}

QFuture<void> ScaleChip::_menu()
{
    const ControlContext ctx = ContextX::control(this);
    // Checked before the references below are taken, since ctx.l is dereferenced next. The caller
    // gets a finished future when no dialog can be shown.
    if (!ctx.shown() || !ctx.host || !ctx.l || !_live)
        return QtFuture::makeReadyFuture();
    const L& l = *ctx.l;
    const Settings& settings = ContextX::settings(this);
    // What is true now: the dialog does not follow later changes.
    const std::optional<ScaleRead> reading = _live->last();
    const QString state = _live->state();
    const QString errorKind = _live->errorKind();
    const QString error = _live->error();
    const int skipped = _live->skipped();
    const QString lastSkip = _live->lastSkip();
    // Tare and Zero are offered under this protocol alone; under the others the dialog has just
    // OK.
    const bool commands = settings.scaleProtocol() == 4;
    const QColor errorInk = quv::tavloTheme().scheme.error;

    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("scaleChipDialog"));
    dialog->setWindowTitle(WeightTexts::liveWeight.of(l));
    auto* column = new QVBoxLayout(dialog);
    const auto add = [column](QLabel* label, const QString& key) {
        label->setObjectName(key);
        column->addWidget(label);
    };
    add(chipLine(WeightTexts::port.of(l) + QStringLiteral(": ") + settings.scalePort()
                + QStringLiteral("  ·  ") + QString::number(settings.scaleBaud()),
            0, true),
        QStringLiteral("scaleChip.port"));
    if (reading) {
        add(chipLine(WeightTexts::reply.of(l) + QStringLiteral(": ") + reading->raw, 12, true),
            QStringLiteral("scaleChip.reply"));
        if (!reading->detail.isEmpty())
            add(chipLine(WeightTexts::parser.of(l) + QStringLiteral(": ") + reading->detail, 12, true),
                QStringLiteral("scaleChip.parser"));
        if (!reading->code.isEmpty())
            add(chipLine(ErrorText::scale(l, reading->code), 0, false, errorInk),
                QStringLiteral("scaleChip.code"));
    }
    // Independent of the reading above: when an earlier reading is still held, the dialog shows
    // both.
    if (state == u"error") {
        add(chipLine(ErrorText::scaleLive(l, errorKind), 0, false, errorInk),
            QStringLiteral("scaleChip.error"));
        add(chipLine(error, 12, true), QStringLiteral("scaleChip.errorText"));
    }
    if (skipped > 0) {
        add(chipLine(WeightTexts::skippedReadings.of(l) + QString::number(skipped), 12, false),
            QStringLiteral("scaleChip.skipped"));
        add(chipLine(lastSkip, 11, true), QStringLiteral("scaleChip.lastSkip"));
    }

    // Tare, Zero, OK in this order, whatever the platform's button order.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The scale instance may go while the dialog is open. The guarded pointer is then null and the
    // buttons merely close the dialog.
    QPointer<ScaleLive> live = _live;
    const auto button = [&](const QString& text, const QString& key) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(key);
        // Buttons in a dialog are auto-default from the start, so a focused Tare or Zero would
        // take the Enter key. With this off, Enter goes to OK, the default set below.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    if (commands) {
        QPushButton* tare = button(WeightTexts::tare.of(l), QStringLiteral("scaleChip.tare"));
        QObject::connect(tare, &QPushButton::clicked, dialog, [dialog, live] {
            if (live)
                live->tare();
            dialog->accept();
        });
        QPushButton* zero = button(WeightTexts::zero.of(l), QStringLiteral("scaleChip.zero"));
        // One button carries the filled look: Zero when the commands are offered, otherwise OK. OK
        // stays the default button either way.
        zero->setProperty("quvKind", QStringLiteral("filled"));
        QObject::connect(zero, &QPushButton::clicked, dialog, [dialog, live] {
            if (live)
                live->zero();
            dialog->accept();
        });
    }
    QPushButton* ok = button(WeightTexts::ok.of(l), QStringLiteral("scaleChip.ok"));
    if (!commands)
        ok->setProperty("quvKind", QStringLiteral("filled"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addLayout(row);
    // The result carries no meaning: the lambda turns any dialog code into true, and the
    // conversion to QFuture<void> drops it, leaving just the moment of completion.
    return QFuture<void>(runDialog<bool>(
        *ctx.host, dialog, [](int) { return true; }, true));
}

} // namespace tavlo
