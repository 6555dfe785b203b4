/*
 * Shows the money figures of one period: a query is asked, a waiting view stays up until the
 * answer arrives, and the answer becomes rows of labels that can also be shared as text. A load
 * either shows an answer already at hand or clears the figures and waits; the first wait is used
 * to warm the fonts. A visible page takes an answer through three steps on separate timers, _show,
 * _layOut and _showMade. _made holds the answer between them and _shown holds it from the last one
 * on, so emptying _made stops steps still pending. The stack's index 0 is the waiting view and
 * index 1 the figures, and the steps rely on that order.
 */
#include "tavlo/ui/reports/summary_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/text_share.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t summaryShareGlyph = 0xE80D;

// Returned without a parent: the layout it is added to hands it to the figures widget. The colour
// is written into the style sheet here, so a changed palette reaches the line only when the rows
// are made again.
QFrame* summaryDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::line().name()));
    return line;
}

} // namespace

// Both ends start as the same instant. _to copies _from, which works because the header declares
// _from first and members are initialised in the order of declaration.
SummaryPage::SummaryPage(QWidget* parent)
    : Page(parent)
    , _from(QDateTime::currentDateTime())
    , _to(_from)
{
    setObjectName(QStringLiteral("summaryPage"));
    setErrorRoute(ErrorRoute::LogOnly, QStringLiteral("summary"));
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(HomeTexts::dailySummary.of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    // The period bar keeps this callback, so it holds a guarded pointer and does nothing once the
    // page is gone.
    QPointer<SummaryPage> self(this);
    _range = new RangeBar(
        _from, _to,
        [self](const QDateTime& from, const QDateTime& to) {
            if (self)
                self->setPeriod(from, to);
        },
        nullptr, {}, this);
    column->addWidget(_range);

    _stack = new QStackedWidget;
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("summaryProgress"));
    // Equal limits make the bar a busy indicator with no percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setMaximumWidth(240);
    // The bar's paint event is the sign that the waiting view has reached the screen; eventFilter
    // starts the font warming from it.
    _progress->installEventFilter(this);
    auto* waiting = new QWidget;
    auto* waitColumn = new QVBoxLayout(waiting);
    waitColumn->addWidget(_progress, 0, Qt::AlignHCenter | Qt::AlignTop);
    waitColumn->addStretch(1);
    _stack->addWidget(waiting);

    auto* scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setObjectName(QStringLiteral("summaryScroll"));
    // The scroll area sets the size of _figures itself. _layOut works out that same size
    // beforehand, so a change to the margins or scrollbars here must be matched there.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _figures = new QWidget;
    _figures->setObjectName(QStringLiteral("summaryFigures"));
    _figureColumn = new QVBoxLayout(_figures);
    _figureColumn->setContentsMargins(16, 8, 16, 16);
    _figureColumn->setSpacing(6);
    scroll->setWidget(_figures);
    _stack->addWidget(scroll);
    column->addWidget(_stack, 1);
}

// The new ends are stored before the refresh because _summaryNow reads them from the members, both
// for the query and to tell whether the period was asked before.
void SummaryPage::setPeriod(const QDateTime& from, const QDateTime& to)
{
    _from = from;
    _to = to;
    _range->setRange(from, to);
    refresh();
}

// Keeps one future, that of the latest period. Asking again with the very same pair of times
// returns it, running or finished; a pair that differs by a millisecond counts as a new period.
QFuture<db::PeriodSummary> SummaryPage::_summaryNow()
{
    const std::pair<QDateTime, QDateTime> period { _from, _to };
    if (_askedFor && *_askedFor == period)
        return _query;
    _askedFor = period;
    ++_asked;
    // A query that throws at once becomes a failed future, so load() has a single path for
    // failures, whether they come now or later.
    try {
        _query = db().reports().summary(_from, _to);
    } catch (...) {
        _query = QtFuture::makeExceptionalFuture<db::PeriodSummary>(std::current_exception());
    }
    return _query;
}

void SummaryPage::load()
{
    QFuture<db::PeriodSummary> query = _summaryNow();
    // A failed future is finished too but has no result, and result() would throw its exception
    // here. The count check sends it to fetch() instead.
    if (query.isFinished() && query.resultCount() > 0) {
        _show(query.result());
        return;
    }
    _clearFigures();
    QPointer<SummaryPage> self(this);
    // Armed only until a first face has been warmed; later loads wait without warming.
    _warmPending = !_warmed;
    fetch(query, [self](const db::PeriodSummary& summary) {
        if (self)
            self->_show(summary);
    });
}

// Dropping _made turns a _layOut or _showMade still on its timer into a no-op, and dropping _shown
// makes share() do nothing. The old row widgets stay in the column until the next _show.
void SummaryPage::_clearFigures()
{
    _shown.reset();
    _made.reset();
    _stack->setCurrentIndex(0);
}

bool SummaryPage::eventFilter(QObject* watched, QEvent* event)
{
    // Once the waiting view has reached the screen, apart from the opening's own step.
    if (watched == _progress && event->type() == QEvent::Paint && _warmPending) {
        // A busy bar repaints as it moves, so the flag is cleared at the first paint; otherwise
        // each paint would start another chain of warming steps.
        _warmPending = false;
        // A timer: a call posted now would run in the pass that paints the waiting view.
        QTimer::singleShot(1, this, &SummaryPage::_warmFigures);
    }
    return Page::eventFilter(watched, event);
}

// Must follow the styles in _fill: a face missing here is loaded only when the figures are drawn.
// The third face, bold at body size, takes both the ordinary amounts and the label of the net row;
// the 20 size is used by the net amount alone. Resolving against the font of _figures fills in
// what a style leaves unset, as a label inside it would inherit it.
std::vector<std::pair<QFont, QString>> SummaryPage::_figureFaces() const
{
    const L& texts = l();
    const QFont around = _figures->font();
    const db::PeriodSummary none {};
    // Every digit and sign a figure can show.
    const QString amounts = ltrIsolate(Fmt::money(-1234567.89)) + ltrIsolate(Fmt::money(0));
    const QString names = QStringList { HomeTexts::sales.of(texts), HomeTexts::saleReturn.of(texts),
        HomeTexts::purchases.of(texts), HomeTexts::purchaseReturn.of(texts), HomeTexts::damagedCost.of(texts),
        HomeTexts::receipts.of(texts), HomeTexts::payments.of(texts), HomeTexts::expenses.of(texts),
        HomeTexts::cashIn.of(texts), HomeTexts::cashOut.of(texts), HomeTexts::profit.of(texts),
        HomeTexts::customerDebts.of(texts), HomeTexts::supplierDebts.of(texts) }
                              .join(QLatin1Char(' '))
        + QStringLiteral(" ()");
    const QString strong = HomeTexts::profit.of(texts) + QLatin1Char(' ') + settings().currency();
    quv::QuvTextStyle name = ThemeText::bodyLarge();
    quv::QuvTextStyle value = ThemeText::bodyLarge();
    value.weight = 700;
    quv::QuvTextStyle big = value;
    big.size = 20;
    return {
        { ThemeText::bodySmall().font().resolve(around), _documentsLine(none) },
        { name.font().resolve(around), names },
        { value.font().resolve(around), amounts + strong },
        { big.font().resolve(around), amounts },
    };
}

// Runs once per face: with four faces _warmStep goes 0, 1, 2, 3, and the increment to 4 ends the
// chain with -1.
void SummaryPage::_warmFigures()
{
    // The first use of the figures' faces loads their font engines (fontconfig), shapes their
    // texts and draws their glyphs. While the query runs, each face is used off screen once, a
    // face a step, apart from the answer's steps.
    if (_shown || _made || _warmStep < 0) {
        _warmStep = -1;
        return;
    }
    _warmed = true;
    const std::vector<std::pair<QFont, QString>> faces = _figureFaces();
    const auto& [font, text] = faces[size_t(_warmStep)];
    const QFontMetrics metrics(font);
    // At least one pixel wide, since a painter cannot begin on an image without width.
    const QSize size(std::max(1, metrics.horizontalAdvance(text)), metrics.height());
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    if (++_warmStep >= int(faces.size())) {
        _warmStep = -1;
        return;
    }
    // A timer, not a call posted at once: calls posted while the posted events are being sent
    // run in the same pass, and the steps would again be one pause with no input between.
    QTimer::singleShot(1, this, &SummaryPage::_warmFigures);
}

void SummaryPage::_show(const db::PeriodSummary& s)
{
    _shown.reset();
    // takeAt hands over the layout item only. The widget still belongs to _figures, so both have
    // to be deleted, or old rows would stay under the new ones.
    while (QLayoutItem* item = _figureColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    _fill(_figureColumn, s, _documentsLine(s));
    _made = s;
    // With the page hidden or the figures already up there is no waiting view to keep on screen,
    // so the steps are skipped and the answer is on show when this returns.
    if (!isVisible() || _stack->currentIndex() == 1) {
        _showMade();
        return;
    }
    // Made, laid out and painted in one step, the figures held the screen for two frames: while
    // the waiting view stays, they are styled here and laid out at the next turn (timers, so
    // that input is handled between the steps).
    _figures->ensurePolished();
    // With the page as its context, the timer is dropped if the page is destroyed first.
    QTimer::singleShot(1, this, &SummaryPage::_layOut);
}

// Gives the figures their final size while still hidden, so that showing them needs no second
// layout. Example: in a 400 by 600 stack, figures 700 tall need a scrollbar; if that is 14 wide,
// the height is asked again for 386, as narrower text may wrap more. Figures 500 tall keep the
// full 400 by 600.
void SummaryPage::_layOut()
{
    if (!_made)
        return;
    // As the scroll area will size them: its width, less its scrollbar when they are taller.
    int width = _stack->width();
    int height = _figureColumn->totalHeightForWidth(width);
    if (height > _stack->height()) {
        width -= _scroll->verticalScrollBar()->sizeHint().width();
        height = _figureColumn->totalHeightForWidth(width);
    }
    _figures->resize(width, std::max(_stack->height(), height));
    // Places the rows now, at the size just set, instead of at a later layout request.
    _figureColumn->activate();
    QTimer::singleShot(1, this, &SummaryPage::_showMade);
}

void SummaryPage::_showMade()
{
    if (!_made)
        return;
    _shown = std::move(_made);
    // A moved-from optional still holds a value, so without the reset the answer would go on
    // counting as made but not shown.
    _made.reset();
    _stack->setCurrentIndex(1);
}

void SummaryPage::_fill(QVBoxLayout* figureColumn, const db::PeriodSummary& s, const QString& documents)
{
    const L& texts = l();
    auto* counts = new QLabel(documents);
    counts->setObjectName(QStringLiteral("sum.documents"));
    // Wrapping also gives the column a height that depends on its width, which _layOut asks for.
    counts->setWordWrap(true);
    quv::QuvTextStyle small = ThemeText::bodySmall();
    small.colour = ThemeText::outline();
    small.applyTo(counts);
    figureColumn->addWidget(counts);
    figureColumn->addWidget(summaryDivider());

    // Adds one line with the label stretched and the amount at the trailing edge. The key names
    // the line, and the key with ".amount" names the value label, by which rowAmount and rowColour
    // find it. The isolate keeps a minus sign on its side of the number in a right-to-left
    // interface.
    const auto row = [&](const QString& key, const QString& label, double amount, bool strong = false,
                         std::optional<QColor> colour = std::nullopt) {
        auto* line = new QWidget;
        line->setObjectName(key);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 2, 0, 2);
        auto* name = new QLabel(label);
        auto* value = new QLabel(ltrIsolate(Fmt::money(amount)));
        value->setObjectName(key + QStringLiteral(".amount"));
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        quv::QuvTextStyle nameStyle = ThemeText::bodyLarge();
        quv::QuvTextStyle valueStyle = ThemeText::bodyLarge();
        valueStyle.weight = 700;
        if (strong) {
            nameStyle.weight = 700;
            valueStyle.size = 20;
        }
        if (colour)
            valueStyle.colour = *colour;
        nameStyle.applyTo(name);
        valueStyle.applyTo(value);
        h->addWidget(name, 1);
        h->addWidget(value);
        figureColumn->addWidget(line);
    };
    row(QStringLiteral("sum.sales"), HomeTexts::sales.of(texts), s.sales);
    row(QStringLiteral("sum.saleReturns"), HomeTexts::saleReturn.of(texts), s.saleReturns);
    row(QStringLiteral("sum.purchases"), HomeTexts::purchases.of(texts), s.purchases);
    row(QStringLiteral("sum.purchaseReturns"), HomeTexts::purchaseReturn.of(texts), s.purchaseReturns);
    row(QStringLiteral("sum.damaged"), HomeTexts::damagedCost.of(texts), s.damaged);
    figureColumn->addWidget(summaryDivider());
    row(QStringLiteral("sum.receipts"), HomeTexts::receipts.of(texts), s.receipts);
    row(QStringLiteral("sum.payments"), HomeTexts::payments.of(texts), s.payments);
    row(QStringLiteral("sum.expenses"), HomeTexts::expenses.of(texts), s.expenses);
    row(QStringLiteral("sum.cashIn"), HomeTexts::cashIn.of(texts), s.cashIn);
    row(QStringLiteral("sum.cashOut"), HomeTexts::cashOut.of(texts), s.cashOut);
    figureColumn->addWidget(summaryDivider());
    // The profit before expenses and damaged goods; the row after it takes both off. A gross
    // profit of 500 with expenses of 120 and damage of 30 gives a net of 350.
    row(QStringLiteral("sum.profit"),
        HomeTexts::profit.of(texts) + QStringLiteral(" (") + HomeTexts::sales.of(texts) + QLatin1Char(')'),
        s.grossProfit);
    const double net = netProfit(s);
    row(QStringLiteral("sum.net"), HomeTexts::profit.of(texts) + QLatin1Char(' ') + settings().currency(),
        net, true, ReportLook::signColour(net));
    figureColumn->addWidget(summaryDivider());
    row(QStringLiteral("sum.receivables"), HomeTexts::customerDebts.of(texts), s.receivables);
    row(QStringLiteral("sum.payables"), HomeTexts::supplierDebts.of(texts), s.payables);
    figureColumn->addSpacing(12);
    auto* shareButton = new QPushButton(
        quv::QuvSymbols::icon(summaryShareGlyph, ThemeText::primary()), HomeTexts::share.of(texts));
    shareButton->setObjectName(QStringLiteral("sum.share"));
    shareButton->setProperty("quvKind", QStringLiteral("outlined"));
    connect(shareButton, &QPushButton::clicked, this, &SummaryPage::share);
    figureColumn->addWidget(shareButton, 0, Qt::AlignHCenter);
    figureColumn->addStretch(1);
}

QString SummaryPage::documentsLine() const
{
    return _shown ? _documentsLine(*_shown) : QString();
}

// Receipts and payments share one count, voucherCount. Given an empty summary it yields the same
// line with zeros, which the font warming uses.
QString SummaryPage::_documentsLine(const db::PeriodSummary& s) const
{
    const L& texts = l();
    const QString dot = QStringLiteral(" \u00B7 ");
    return HomeTexts::documents.of(texts) + QStringLiteral(": ") + HomeTexts::sales.of(texts)
        + QLatin1Char(' ') + QString::number(s.saleCount) + dot + HomeTexts::purchases.of(texts)
        + QLatin1Char(' ') + QString::number(s.purchaseCount) + dot + HomeTexts::receipt.of(texts)
        + QLatin1Char('/') + HomeTexts::payment.of(texts) + QLatin1Char(' ')
        + QString::number(s.voucherCount);
}

// Reads the label itself, without the isolate marks, and gives an empty text for an unknown key.
// The labels outlive _clearFigures, so while a new answer is awaited this still returns the former
// amount; shown() tells whether an answer is on show.
QString SummaryPage::rowAmount(const QString& key) const
{
    const auto* value = _figures->findChild<QLabel*>(key + QStringLiteral(".amount"));
    if (!value)
        return {};
    QString text = value->text();
    text.remove(QChar(ltrIsolateOpen)).remove(QChar(isolateClose));
    return text;
}

// An unknown key gives an invalid colour.
QColor SummaryPage::rowColour(const QString& key) const
{
    const auto* value = _figures->findChild<QLabel*>(key + QStringLiteral(".amount"));
    return value ? value->palette().color(QPalette::WindowText) : QColor();
}

// Takes everything as arguments so that the text can be made without a page; the parameter l hides
// the page's own l(). Receipts, payments and the cash figures are left out, and the profit line
// carries the net profit, not the gross one the page lists first.
QString SummaryPage::summaryText(const L& l, const QString& shopName, const QString& symbol,
    const QDateTime& from, const QDateTime& to, const db::PeriodSummary& s)
{
    const auto line = [&](const UiText& label, double amount) {
        return label.of(l) + QStringLiteral(": ") + Fmt::money(amount) + QLatin1Char(' ') + symbol;
    };
    const QStringList lines {
        shopName + QStringLiteral(" - ") + HomeTexts::dailySummary.of(l),
        Fmt::date(from) + QStringLiteral(" - ") + Fmt::date(to),
        line(HomeTexts::sales, s.sales),
        line(HomeTexts::saleReturn, s.saleReturns),
        line(HomeTexts::purchases, s.purchases),
        line(HomeTexts::purchaseReturn, s.purchaseReturns),
        line(HomeTexts::damagedCost, s.damaged),
        line(HomeTexts::expenses, s.expenses),
        line(HomeTexts::profit, netProfit(s)),
        line(HomeTexts::customerDebts, s.receivables),
        line(HomeTexts::supplierDebts, s.payables),
    };
    return lines.join(QLatin1Char('\n'));
}

QString SummaryPage::_text(const db::PeriodSummary& summary) const
{
    return summaryText(l(), settings().shopName(), settings().currency(), _from, _to, summary);
}

// While an answer is awaited there is nothing to hand on, so the call is ignored.
void SummaryPage::share()
{
    if (!_shown)
        return;
    TextShare::current().share(this, _text(*_shown));
}

} // namespace tavlo
