/*
 * Shows the current problems as cards laid over the application, and puts a small notice in place
 * of a part whose construction threw. ErrorReport's list is the one source for the cards: a button
 * on a card dismisses the problem there, the list's change signal reaches the host, and the host
 * throws its cards away and builds new ones. A card may therefore vanish during its own click, and
 * the click handlers are written for that. Full details of an error open in a dialog on the root
 * context.
 */
#include "tavlo/ui/shell/error_bar.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/shadow_effect.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/short_texts.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/error_text.h"
#include "tavlo/ui/controls/lang_text.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

std::shared_ptr<const L> textsOr(const std::shared_ptr<const L>& l)
{
    // Can still be null when neither source has a catalogue; `_rebuild` then hides the bar,
    // because a card dereferences its texts at once.
    return l ? l : ErrorReport::hooks().texts;
}

const quv::QuvColorScheme& scheme()
{
    return quv::tavloTheme().scheme;
}

} // namespace

ProblemCard::ProblemCard(ProblemPtr problem, std::shared_ptr<const L> l, QWidget* parent)
    : QFrame(parent)
    , _problem(std::move(problem))
    , _l(std::move(l))
{
    setObjectName(QStringLiteral("errorBar"));
    const QColor fill = scheme().errorContainer;
    const QColor ink = scheme().onErrorContainer;
    setAutoFillBackground(false);
    setStyleSheet(
        QStringLiteral("#errorBar { background: %1; border-radius: 10px; } #errorBar QLabel { color: %2; }")
            .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
    setGraphicsEffect(new quv::BoxShadowEffect({ { QColor(0, 0, 0, 60), QPointF(0, 2), 8, 0 } }, 10, this));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 4, 6);
    row->addWidget(new quv::QuvGlyph(_problem->isNotice() ? 0xEFE6 : 0xE000, ink, 22), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    _sentence = new QLabel(ErrorReport::message(*_l, *_problem));
    _sentence->setObjectName(QStringLiteral("errorBarText"));
    _sentence->setWordWrap(true);
    QFont semi = _sentence->font();
    semi.setWeight(QFont::DemiBold);
    _sentence->setFont(semi);
    auto* carry = new QLabel(inLang(*_l, "You can carry on working.", "يمكنك متابعة العمل."));
    QFont small = carry->font();
    small.setPixelSize(12);
    carry->setFont(small);
    lines->addWidget(_sentence);
    lines->addWidget(carry);
    row->addLayout(lines, 1);

    // A plain notice has nothing to act on: its card keeps the close control alone.
    if (!_problem->isNotice() || _problem->action) {
        // The three cases below (notice, damaged database, other error) are tested in the same
        // order in `act`; the label and what the button does stay matched just as long as both are
        // changed together.
        _action = new QPushButton;
        _action->setProperty("quvKind", QStringLiteral("text"));
        if (_problem->isNotice()) {
            QString label = _problem->actionTitleOf ? _problem->actionTitleOf(*_l) : QString();
            // A notice that has an action but no title, or an empty one, still gets a readable
            // button.
            _action->setText(label.isEmpty() ? UiTexts::detailsToggle.of(*_l) : label);
            _action->setObjectName(QStringLiteral("noticeAction"));
        } else if (ErrorText::isDamagedDb(_problem->error)) {
            _action->setText(_l->repairData());
            _action->setObjectName(QStringLiteral("barRepair"));
        } else {
            _action->setText(UiTexts::detailsToggle.of(*_l));
            _action->setObjectName(QStringLiteral("errorBarDetails"));
        }
        // A tap target of a touch screen, as the close button beside it: 30 px and the kit's padding
        // of 7 px above and below (the kit's style sheet sets the least height, not the widget).
        _action->setStyleSheet(QStringLiteral("QPushButton { min-height: 30px; }"));
        row->addWidget(_action, 0, Qt::AlignVCenter);
        connect(_action, &QPushButton::clicked, this, &ProblemCard::act);
    }

    _close = new QToolButton;
    _close->setObjectName(QStringLiteral("errorBarClose"));
    _close->setAutoRaise(true);
    _close->setIcon(quv::QuvSymbols::icon(0xE5CD, ink));
    _close->setFixedSize(44, 44);
    _close->setAccessibleName(inLang(*_l, "Close", "إغلاق"));
    _close->setToolTip(_close->accessibleName());
    row->addWidget(_close, 0, Qt::AlignVCenter);
    // The handler holds its own copy of the pointer, so the problem outlives the card that the
    // dismissal takes away.
    ProblemPtr keep = _problem;
    connect(_close, &QToolButton::clicked, this, [keep] { ErrorReport::dismiss(keep); });
}

QString ProblemCard::sentence() const
{
    return _sentence->text();
}

void ProblemCard::act()
{
    // The card goes first; the list change deletes this card, so work on copies.
    const ProblemPtr problem = _problem;
    const std::shared_ptr<const L> l = _l;
    // The context points into the catalogue without owning it; the local `l` keeps that catalogue
    // alive until this call returns, even with the card gone.
    const std::optional<ControlContext> ctx = ErrorReport::rootContext(l.get());
    if (problem->isNotice()) {
        ErrorReport::dismiss(problem);
        // Dismissed first, so the card is already off the screen when the action opens something.
        // Without a root context the notice just goes away.
        if (ctx && problem->action)
            problem->action(*ctx);
    } else if (ErrorText::isDamagedDb(problem->error)) {
        ErrorReport::dismiss(problem);
        if (ctx && ErrorReport::hooks().openRepair)
            ErrorReport::hooks().openRepair(*ctx);
    } else {
        // The list is left alone here: reading the details does not dismiss the error, and its
        // card stays until it is closed.
        showProblemDetails(*problem, *l);
    }
}

void showProblemDetails(const AppProblem& problem, const L& l)
{
    const std::optional<ControlContext> ctx = ErrorReport::rootContext(&l);
    // Without a root context that is on show there is no parent for the dialog, so nothing opens.
    if (!ctx || !ctx->shown())
        return;
    const QString details = ErrorText::details(problem.error, problem.stack);
    std::optional<QString> longText;
    // The key is the plain explanation of the error, not the card's message used as the title,
    // since the two may differ.
    if (auto entry = ShortTexts::of(l, ErrorText::explain(l, problem.error)))
        longText = entry->longText;

    auto* dialog = new QDialog(ctx->screen);
    dialog->setObjectName(QStringLiteral("problemDetails"));
    const QString title = ErrorReport::message(l, problem);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    // The divider belongs to the long text; with the details alone there would be nothing above it
    // to separate.
    if (longText) {
        auto* more = new QLabel(*longText);
        more->setObjectName(QStringLiteral("problemLongText"));
        more->setWordWrap(true);
        lines->addWidget(more);
        lines->addSpacing(12);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        lines->addWidget(divider);
        lines->addSpacing(12);
    }
    auto* text = new QLabel(details);
    text->setObjectName(QStringLiteral("problemDetailsText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    // Set on the label itself, so the technical text keeps its reading order and left edge when
    // the dialog is laid out right to left for Arabic.
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = text->font();
    small.setPixelSize(12);
    text->setFont(small);
    lines->addWidget(text);
    lines->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* copy = box->addButton(inLang(l, "Copy", "نسخ"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    // In a dialog a focused auto-default button takes over the Enter key; turning that off leaves
    // Enter to OK.
    copy->setAutoDefault(false);
    QPushButton* ok = box->addButton(inLang(l, "OK", "موافق"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // The text is captured by value, as the click comes long after the local has been set up. The
    // action role does not close the dialog, so the user can copy and read on.
    QObject::connect(
        copy, &QPushButton::clicked, dialog, [details] { QGuiApplication::clipboard()->setText(details); });
    dialog->resize(560, 420);
    runDialog<int>(
        *ctx->host, dialog, [](int code) { return code; }, 0);
}

ErrorBarHost::ErrorBarHost(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _bar(new QWidget(this))
    , _column(new QVBoxLayout(_bar))
{
    setObjectName(QStringLiteral("errorBarHost"));
    // Reparenting puts the child above the bar, which was created earlier, among the siblings.
    // That is why `_rebuild` raises the bar each time it shows it.
    child->setParent(this);
    _bar->setObjectName(QStringLiteral("errorBarColumn"));
    // It lies over the screen's own controls by design, as a floating button does.
    _bar->setProperty("quvLayer", QStringLiteral("overlay"));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(6);
    _bar->hide();
    connect(&ErrorReport::notifier(), &ErrorReport::problemsChanged, this, &ErrorBarHost::_rebuild);
    // Picks up problems reported before this host existed, for which no further signal would come.
    _rebuild();
}

QList<ProblemCard*> ErrorBarHost::cards() const
{
    // The cards are not kept in a list of their own: being a direct child of the bar is what makes
    // a card current.
    return _bar->findChildren<ProblemCard*>(Qt::FindDirectChildrenOnly);
}

void ErrorBarHost::setTexts(std::shared_ptr<const L> l)
{
    _texts = std::move(l);
    // Cards take their wording when built, so a new language means building them again. A null
    // catalogue falls back to the one in the hooks.
    _rebuild();
}

void ErrorBarHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The child gets the whole area; the bar covers its top part rather than pushing it down, so
    // the screen does not jump when a problem comes or goes.
    _child->setGeometry(rect());
    _place();
}

void ErrorBarHost::_rebuild()
{
    // This can run inside a click on one of these cards, so they are deleted later rather than
    // here. Taking them from their parent at once keeps `cards()` and the layout from counting
    // them in the meantime.
    for (ProblemCard* card : cards()) {
        card->hide();
        card->deleteLater();
        card->setParent(nullptr);
    }
    const auto l = textsOr(_texts);
    const auto& list = ErrorReport::problems();
    if (list.isEmpty() || !l) {
        _bar->hide();
        return;
    }
    _bar->setLayoutDirection(l->isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    for (const ProblemPtr& problem : list) {
        auto* card = new ProblemCard(problem, l, _bar);
        _column->addWidget(card);
        // The bar may already be on screen, where new children start hidden.
        card->show();
    }
    // Sized before it is shown, so the bar does not appear first with its old geometry.
    _place();
    _bar->show();
    _bar->raise();
}

void ErrorBarHost::_place()
{
    // At most 720 px, with 8 px free on either side of a narrow window: a host 1000 wide gives 720
    // at left 140, one 500 wide gives 484 at left 8. Below 16 the width stops at 0 instead of
    // going negative.
    const int width = qMin(720, qMax(0, this->width() - 16));
    // Brings the layout up to date with the cards just added or removed before it is asked for
    // heights.
    _column->activate();
    // Never below what the cards' controls need: a wrapped sentence's height-for-width can be.
    const int height
        = qMax(_column->hasHeightForWidth() ? _column->heightForWidth(width) : _column->sizeHint().height(),
            _column->minimumSize().height());
    _bar->setGeometry((this->width() - width) / 2, 4, width, height);
}

// Made to work when little else does: the colours are fixed rather than taken from the theme, and
// with no catalogue at all the text is English, left to right. `given` is read here and not kept.
BrokenPart::BrokenPart(const L* given, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("brokenPart"));
    const L* l = given ? given : ErrorReport::hooks().texts.get();
    const QColor ink(0xB3, 0x26, 0x1E);
    // A plain widget paints its palette's window colour just when this is on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xF1, 0xF0));
    pal.setColor(QPalette::WindowText, ink);
    setPalette(pal);
    setLayoutDirection(l && !l->isEnglish() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(new quv::QuvGlyph(0xF052, ink, 18));
    _text = new QLabel(l ? l->errPartFailed() : QStringLiteral("This part could not be shown"));
    QFont font = _text->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    _text->setFont(font);
    _text->setWordWrap(true);
    // Room for two lines and 2 px to spare: a line spacing of 16 gives 34 px. A longer text is cut
    // off there, so the notice cannot stretch the layout it stands in.
    _text->setMaximumHeight(_text->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(_text);
    row->addStretch(1);
}

QString BrokenPart::text() const
{
    return _text->text();
}

// Callers can put the result straight into a layout when `build` throws, as they then get the
// notice instead of an exception. A null returned by `build` is passed on unchanged.
QWidget* buildGuarded(const std::function<QWidget*()>& build, const L* l, const std::source_location& where)
{
    try {
        return build();
    } catch (...) {
        // Reported before the replacement is made, with `where` as its frame, so the report points
        // at the guarded place rather than at this helper.
        ErrorReport::onToolkitError(
            { std::current_exception(), ErrorReport::frameOf(where), QString(), false });
        return new BrokenPart(l);
    }
}

} // namespace tavlo
