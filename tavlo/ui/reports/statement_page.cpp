/*
 * Shows the ledger of one party over a period, with a running balance, and gives the same data out
 * as a table or as plain text. The filter setters change the party, kind, period or cash flag and
 * then ask for a refresh; load reads rows, opening balance, payment methods and currencies, and
 * _apply puts the finished set into the members. From there _render updates the controls, and
 * _renderGrid fills the grid from _columns and _lines. Balances are summed as debit minus credit
 * and get the statement's sign only when they are shown.
 */
#include "tavlo/ui/reports/statement_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/statement_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/paid_info.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/app_party_source.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/one_line_label.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/text_share.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/fold/fold_host.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/grid/data_grid.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavlo {

namespace StmtT = StatementTexts;

namespace {

constexpr char32_t statementShareTextGlyph = 0xE261;

// x with the statement's sign, never "-0".
double statementSigned(double x, double sign)
{
    // 0 * -1 is -0.0 in floating point, and adding 0.0 makes it +0.0; other values pass through
    // unchanged.
    return x * sign + 0.0;
}

// A row of one of these types that is not cash reads as "on account" in the payment column.
bool statementInvoiceType(int type)
{
    return type == DocCode::Purchase || type == DocCode::PurchaseReturn || type == DocCode::Sale
        || type == DocCode::SaleReturn;
}

} // namespace

// What one load reads; the four reads run together.
struct StatementPage::Answer {
    // The steps of one load fill these in turn; the page keeps its earlier rows and balance until
    // _apply gets the whole set.
    std::vector<db::LedgerRow> rows;
    double opening = 0;
    std::vector<db::PayMethod> methods;
    CurrencyBook book;
};

StatementPage::StatementPage(
    std::optional<db::Party> party, std::optional<QDate> from, std::optional<QDate> to, QWidget* parent)
    : Page(parent)
    , _party(std::move(party))
    , _givenFrom(from)
    , _givenTo(to)
    , _book(CurrencyBook::empty())
{
    setObjectName(QStringLiteral("statementPage"));
    const QDateTime now = QDateTime::currentDateTime();
    // Without a given start the period begins on the first of the current month: opened on 14 May,
    // it runs from 1 May 00:00 to now. The times of day matter little, since load widens both ends
    // to whole days.
    _from = from ? QDateTime(*from, QTime(0, 0))
                 : QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    _to = to ? QDateTime(*to, QTime(0, 0)) : now;
    // A page opened for a party takes that party's kind, so the segment buttons and the picker
    // agree with it.
    if (_party)
        _kind = _party->mType;
    const L& texts = l();

    auto* inner = new QWidget;
    // The fold scope comes first: the filters section finds its controller when it is polished.
    auto* fold = new FoldHost(QStringLiteral("statement"), inner);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(fold);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    GridExportEntry shareEntry;
    shareEntry.glyph = statementShareTextGlyph;
    shareEntry.mirrored = true;
    shareEntry.label = StmtT::shareText.of(texts);
    // The callbacks handed to the export button and the range bar test this guard, so a call that
    // comes after the page is gone does nothing.
    QPointer<StatementPage> self(this);
    shareEntry.action = [self] {
        if (self)
            self->shareText();
        // shareText leaves nothing to wait for, so the action answers with a future that is
        // already finished.
        return QtFuture::makeReadyFuture();
    };
    _export = new GridExportButton(
        [self]() -> std::optional<ReportTable> {
            if (!self)
                return std::nullopt;
            // Built when the button asks for it, so the table has the party, period and rows the
            // page holds at that moment.
            return self->table();
        },
        { shareEntry }, this);
    _export->setObjectName(QStringLiteral("stmt.export"));
    _bar = new quv::QuvAppBar(
        HomeTexts::statement.of(texts), quv::QuvAppBarOptions().withActions({ _export }));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    // The filters: kind and party on one row, then the period bar with the cash chip.
    auto* filterBody = new QWidget(this);
    auto* filterColumn = new QVBoxLayout(filterBody);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(8);
    auto* partyRow = new QHBoxLayout;
    partyRow->setSpacing(8);
    auto* kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    _customerButton = new QPushButton(StmtT::customer.of(texts));
    _customerButton->setObjectName(QStringLiteral("stmt.kind.1"));
    _supplierButton = new QPushButton(StmtT::supplier.of(texts));
    _supplierButton->setObjectName(QStringLiteral("stmt.kind.2"));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (QPushButton* b : { _customerButton, _supplierButton }) {
        b->setProperty("quvKind", QStringLiteral("segment"));
        b->setCheckable(true);
        b->setMinimumHeight(40);
        kinds->addButton(b);
        segments->addWidget(b);
    }
    // clicked comes from a tap and not from the setChecked calls in _render, so showing the kind
    // does not set it again.
    connect(_customerButton, &QPushButton::clicked, this, [this] { setKind(1); });
    connect(_supplierButton, &QPushButton::clicked, this, [this] { setKind(2); });
    partyRow->addLayout(segments);

    _partyField = new QPushButton;
    _partyField->setObjectName(QStringLiteral("stmt.party"));
    _partyField->setMinimumHeight(48);
    _partyField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _partyField->setCursor(Qt::PointingHandCursor);
    auto* fieldColumn = new QVBoxLayout(_partyField);
    fieldColumn->setContentsMargins(12, 4, 12, 4);
    fieldColumn->setSpacing(0);
    auto* caption = new QLabel(StmtT::party.of(texts));
    quv::QuvTextStyle captionStyle = ThemeText::bodySmall();
    captionStyle.colour = ThemeText::outline();
    captionStyle.applyTo(caption);
    _partyName = new OneLineLabel;
    _partyName->setObjectName(QStringLiteral("stmt.partyName"));
    for (QWidget* w : { static_cast<QWidget*>(caption), static_cast<QWidget*>(_partyName) }) {
        // The labels lie on top of the button; without this they, and not the button, would be the
        // target of the mouse.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        fieldColumn->addWidget(w);
    }
    connect(_partyField, &QPushButton::clicked, this, &StatementPage::pickParty);
    partyRow->addWidget(_partyField, 1);
    filterColumn->addLayout(partyRow);

    _cashChip = new QPushButton(StmtT::showCash.of(texts));
    _cashChip->setObjectName(QStringLiteral("stmt.cash"));
    _cashChip->setProperty("quvKind", QStringLiteral("chip"));
    _cashChip->setCheckable(true);
    _cashChip->setChecked(_withCash);
    // clicked and not toggled here as well: setShowCash has no check for an unchanged value, so a
    // signal from the setChecked in _render would start a second refresh.
    connect(_cashChip, &QPushButton::clicked, this, [this](bool on) { setShowCash(on); });
    _range = new RangeBar(
        _from, _to,
        [self](const QDateTime& from, const QDateTime& to) {
            if (self)
                self->setPeriod(from, to);
        },
        nullptr, { _cashChip }, filterBody);
    filterColumn->addWidget(_range);

    _filters = new FoldSection(FoldSectionSpec(QStringLiteral("filters"), StmtT::filters.of(texts))
                                   .withSubtitle(filterSummary())
                                   .withChildren({ filterBody })
                                   .withPersist(true)
                                   .withInitiallyOpen(true)
                                   .withCard(true)
                                   .withDense(true)
                                   .withBodyPadding({ 8, 4, 8, 8 })
                                   .withMargin({ 8, 8, 8, 4 }));
    _filters->setObjectName(QStringLiteral("filters"));
    column->addWidget(_filters);

    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("stmt.progress"));
    // A minimum and maximum of 0 make Qt show a moving busy indicator instead of a percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(2);
    _progress->setVisible(false);
    column->addWidget(_progress);

    _body = new QStackedWidget;
    _selectText = new QLabel(StmtT::selectParty.of(texts));
    _selectText->setObjectName(QStringLiteral("stmt.selectParty"));
    _selectText->setAlignment(Qt::AlignCenter);
    ThemeText::bodyLarge().applyTo(_selectText);
    _body->addWidget(_selectText);
    _gridHolder = new QWidget;
    _gridColumn = new QVBoxLayout(_gridHolder);
    _gridColumn->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(_gridHolder);
    column->addWidget(_body, 1);

    // Must come last, since _render uses the controls built above. If a party was given, this also
    // makes the first grid, before any rows have been read.
    _render(true);
}

StatementPage::~StatementPage() = default;

void StatementPage::setKind(int kind)
{
    // A tap on the kind already chosen keeps the party and its rows.
    if (kind == _kind)
        return;
    _kind = kind;
    // pickParty offers parties of the current kind, so the party chosen under the other kind goes,
    // together with its rows and opening balance.
    _party.reset();
    _rows.clear();
    _opening = 0;
    // Drops what a load for the previous party still waits for; without a party nothing is read.
    refresh();
    _render(true);
}

void StatementPage::setParty(const std::optional<db::Party>& party)
{
    _party = party;
    // The rows of another party never stand under this one's name.
    _rows.clear();
    _opening = 0;
    refresh();
    _render(true);
}

void StatementPage::setPeriod(const QDateTime& from, const QDateTime& to)
{
    _from = from;
    _to = to;
    refresh();
    // The grid is left alone until _apply brings the rows of the new period; the range bar, the
    // subtitle and the progress line follow at once.
    _render(false);
}

void StatementPage::setShowCash(bool on)
{
    // The flag works in two places: the ledger query in load takes it, and _columns adds the cash
    // column by it. That is why both a refresh and a redraw follow.
    _withCash = on;
    refresh();
    // The cash column follows the flag at once.
    _render(true);
}

void StatementPage::pickParty()
{
    // Shared with the first step's lambda, so the source outlives this method while the picker is
    // open.
    auto source = std::make_shared<AppPartySource>(db());
    flow()
        .then([this, source] { return tavlo::pickParty(control(), *source, _kind); })
        .then([this](const std::optional<PartyEntry>& picked) {
            // A picker closed without a choice ends the flow here, and the current statement
            // stays.
            if (!picked)
                throw Flow::Stop();
            // The picker gives a PartyEntry, while the page works with a db::Party, so the record
            // is read by its id.
            return db().ledger().partyById(picked->mid);
        })
        .then([this](const std::optional<db::Party>& party) {
            // If the id finds no party, the page keeps the one it has.
            if (party)
                setParty(party);
        })
        .start();
}

void StatementPage::load()
{
    // With no party there is nothing to read, but the progress line of an earlier load still has
    // to go.
    if (!_party) {
        _busy = false;
        _render(false);
        return;
    }
    _busy = true;
    _render(false);
    // Both ends become whole days: a `to` of 14:30 turns into 23:59:59, so documents from later
    // that day are included. The same midnight start goes to the rows and to balanceBefore, so the
    // opening balance and the first row meet at one point.
    const QDateTime from(_from.date(), QTime(0, 0, 0));
    const QDateTime to(_to.date(), QTime(23, 59, 59));
    db::AppDatabase& database = db();
    const qint64 mid = _party->mid;
    QFuture<std::vector<db::LedgerRow>> rows = database.ledger().statement(mid, to, from, _withCash);
    QFuture<double> opening = database.ledger().balanceBefore(mid, from);
    QFuture<std::vector<db::PayMethod>> methods = database.ledger().payMethods(false);
    QFuture<CurrencyBook> book = CurrencyBook::load(database);
    // Started together, taken in turn: each step goes on only while this load is the latest.
    // Plain steps rather than a joined future keep the futures free of continuations that would
    // hold one another.
    auto answer = std::make_shared<Answer>();
    readFlow()
        .then([rows] { return rows; })
        .then([answer, opening](const std::vector<db::LedgerRow>& rowsRead) {
            answer->rows = rowsRead;
            return opening;
        })
        .then([answer, methods](double openingRead) {
            answer->opening = openingRead;
            return methods;
        })
        .then([answer, book](const std::vector<db::PayMethod>& methodsRead) {
            answer->methods = methodsRead;
            return book;
        })
        .then([this, answer](const CurrencyBook& bookRead) {
            answer->book = bookRead;
            _apply(*answer);
        })
        .start();
}

void StatementPage::_apply(const Answer& answer)
{
    _rows = answer.rows;
    _opening = answer.opening;
    // Cleared first, so a payment method missing from this answer does not keep its old name.
    _methods.clear();
    for (const db::PayMethod& method : answer.methods)
        _methods.insert(method.natId, method.aNa);
    _book = answer.book;
    // Set before drawing, so the progress line disappears in the same pass that shows the rows.
    _busy = false;
    ++_applied;
    // The grid is needed here even for the same party, since the new rows decide whether the
    // currency and paid columns appear.
    _render(true);
}

std::vector<StatementPage::Line> StatementPage::_lines() const
{
    const double sign = _sign();
    std::vector<Line> lines;
    lines.reserve(_rows.size() + 1);
    // The opening balance is a line of its own with no row, dated at the start of the period. Code
    // that takes a Line must test `row` before using it.
    lines.push_back({ std::nullopt, statementSigned(_opening, sign), _from });
    // The sum runs without the sign, which is applied to each result. An opening of 100, a debit
    // of 50 and a credit of 30 give 100, 150 and 120, or -100, -150 and -120 with a sign of -1.
    double running = _opening;
    for (const db::LedgerRow& row : _rows) {
        running += row.debit - row.credit;
        lines.push_back({ row, statementSigned(running, sign), row.date });
    }
    return lines;
}

double StatementPage::_closing() const
{
    // Sums the rows just as _lines does, so the result equals the balance of its last line; with
    // no rows it is the opening balance.
    double running = _opening;
    for (const db::LedgerRow& row : _rows)
        running += row.debit - row.credit;
    return statementSigned(running, _sign());
}

bool StatementPage::_foreign(const Line& line) const
{
    // False for the opening line too, so callers may use line.row once this has returned true.
    return line.row && _book.isForeign(line.row->cid, line.row->rate);
}

QString StatementPage::_paid(const db::LedgerRow& row) const
{
    // Empty when the stored text does not decode or the payment is not mixed. _columns and _text
    // take an empty result as nothing to show.
    const std::optional<PaidInfo> info = PaidInfo::decode(row.paidJson);
    if (!info || !info->mixed())
        return {};
    return info->text(StmtT::change.of(l()));
}

QString StatementPage::_month(const QDate& date) const
{
    // The standalone form is the one for a month name without a day beside it. The year keeps
    // January 2024 and January 2025 in separate groups.
    const QLocale locale(l().isEnglish() ? QLocale::English : QLocale::Arabic);
    return locale.standaloneMonthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ')
        + QString::number(date.year());
}

QString StatementPage::_payMethodText(const Line& line) const
{
    if (!line.row)
        return {};
    const db::LedgerRow& row = *line.row;
    // The order decides: a cash row shows its method's name, or the plain cash text when the id is
    // unknown, even if it is an invoice. Only then do the other invoices read as on account.
    if (row.isCash)
        return _methods.value(row.payId, StmtT::cash.of(l()));
    if (statementInvoiceType(row.type))
        return StmtT::onAccount.of(l());
    // For the remaining types an unknown method id gives an empty cell.
    return _methods.value(row.payId);
}

bool StatementPage::grouped() const
{
    // Months and not days count: 28 January to 3 February is grouped, 1 to 31 January is not. The
    // year is compared too, or January 2024 to January 2025 would pass for a single month.
    const QDate first = _from.date();
    const QDate last = _to.date();
    return first.year() != last.year() || first.month() != last.month();
}

QString StatementPage::rateExport(double rate)
{
    // Ten decimals, then the tail is cut: 1500 becomes "1500.0000000000", then "1500." and finally
    // "1500", while 0.25 stays "0.25". Zeros are cut only when there is a point, so those of a
    // whole number survive.
    QString text = QString::number(rate, 'f', 10);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative rate such as -0.00000000001 rounds to "-0.0000000000" and is cut down to
    // "-0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

std::vector<GridCol<StatementPage::Line>> StatementPage::_columns() const
{
    using Col = GridCol<Line>;
    const L& texts = l();
    // These texts are copied into the column functions, which the grid goes on calling after this
    // method has returned.
    const QString previous = StmtT::previousBalance.of(texts);
    const QString totalText = StmtT::total.of(texts);
    const QString fallbackSym = settings().currency();
    std::vector<Col> columns;
    columns.push_back(Col(StmtT::date.of(texts), 100, [](const Line& line) { return Fmt::date(line.date); }));
    columns.push_back(Col(
        StmtT::document.of(texts), 190,
        [this, previous](const Line& line) {
            if (!line.row)
                return previous;
            return docTypeName(l(), line.row->type) + QStringLiteral(" #")
                + QString::number(line.row->number);
        },
        {}, false, {}, {}, [totalText](const std::vector<Line>&) { return totalText; }));
    columns.push_back(
        Col(StmtT::payMethod.of(texts), 120, [this](const Line& line) { return _payMethodText(line); }));
    columns.push_back(Col(
        StmtT::note.of(texts), 160, [](const Line& line) { return line.row ? line.row->note : QString(); }));
    // The opening line has no debit or credit, so it gives 0: blankZero leaves its cell empty and
    // the column's sum is not affected.
    columns.push_back(
        Col::number(StmtT::debit.of(texts), [](const Line& line) { return line.row ? line.row->debit : 0.0; },
            { .blankZero = true, .sort = false, .sum = true, .width = 110 }));
    columns.push_back(Col::number(StmtT::credit.of(texts),
        [](const Line& line) { return line.row ? line.row->credit : 0.0; },
        { .blankZero = true, .sort = false, .sum = true, .width = 110 }));
    if (_withCash) {
        columns.push_back(Col::number(StmtT::cash.of(texts),
            [](const Line& line) { return line.row ? line.row->cash : 0.0; },
            { .blankZero = true, .sort = false, .sum = true, .width = 110 }));
    }
    // The footer of a running balance is its last value, not a sum. The closing figure is worked
    // out now for the case where the footer function gets no lines.
    const double closing = _closing();
    columns.push_back(Col::number(StmtT::balance.of(texts), [](const Line& line) { return line.balance; },
        { .footer =
                [closing](const std::vector<Line>& lines) {
                    return Fmt::money(lines.empty() ? closing : lines.back().balance);
                },
            .signColor = true,
            .sort = false,
            .width = 120 }));
    // The columns for foreign currency and mixed payment appear only if at least one row needs
    // them, so the set of columns can change with each load.
    bool anyForeign = false;
    bool anyPaid = false;
    for (const db::LedgerRow& row : _rows) {
        anyForeign = anyForeign || _book.isForeign(row.cid, row.rate);
        // Once one row has a paid text, the || skips decoding the stored payment of the rows after
        // it.
        anyPaid = anyPaid || !_paid(row).isEmpty();
    }
    if (anyForeign) {
        columns.push_back(Col(StmtT::currency.of(texts), 80, [this, fallbackSym](const Line& line) {
            return _foreign(line) ? _book.sym(line.row->cid, fallbackSym) : QString();
        }));
        columns.push_back(Col::number(StmtT::amount.of(texts),
            [this](const Line& line) { return _foreign(line) ? line.row->total : 0.0; },
            { .blankZero = true, .sort = false, .width = 110 }));
        // The rate is given in two forms: Money::rateText for the cell, and rateExport with up to
        // ten decimals for the exported table.
        columns.push_back(Col(
            StmtT::rate.of(texts), 100,
            [this](const Line& line) { return _foreign(line) ? Money::rateText(line.row->rate) : QString(); },
            {}, true,
            [this](const Line& line) { return _foreign(line) ? rateExport(line.row->rate) : QString(); }));
    }
    if (anyPaid) {
        columns.push_back(Col(StmtT::paid.of(texts), 300,
            [this](const Line& line) { return line.row ? _paid(*line.row) : QString(); }));
    }
    return columns;
}

void StatementPage::_openDoc(const Line& line)
{
    // The opening line stands for no document, so a tap on it does nothing.
    if (!line.row)
        return;
    const int type = line.row->type;
    const QString guid = line.row->guid;
    // The two voucher types have their own route and the rest open as invoices. Both refresh the
    // statement afterwards, because an edit to the document can change its row and the balances
    // below it.
    if (type == DocCode::ReceiptVoucher || type == DocCode::PaymentVoucher)
        act(openVoucher(this, type, guid), [this] { refresh(); });
    else
        act(openInvoice(this, type, guid), [this](bool) { refresh(); });
}

std::optional<ReportTable> StatementPage::table() const
{
    if (!_party)
        return std::nullopt;
    const L& texts = l();
    // Uses the same columns and lines as the grid, so the optional columns appear in the export
    // under the same conditions.
    return reportTable(HomeTexts::statement.of(texts) + QStringLiteral(" - ") + _party->aNa,
        Fmt::date(_from) + QStringLiteral(" - ") + Fmt::date(_to), _columns(), _lines());
}

QString StatementPage::_text() const
{
    if (!_party)
        return {};
    const L& texts = l();
    const QString fallbackSym = settings().currency();
    const double sign = _sign();
    QString out;
    const auto line = [&out](const QString& text) {
        out += text;
        out += QLatin1Char('\n');
    };
    line(settings().shopName());
    line(HomeTexts::statement.of(texts) + QStringLiteral(": ") + _party->aNa);
    line(Fmt::date(_from) + QStringLiteral(" - ") + Fmt::date(_to));
    line(StmtT::previousBalance.of(texts) + QStringLiteral(": ")
        + Fmt::money(statementSigned(_opening, sign)));
    // Kept without the sign, as in _lines, so the balances in the text match those in the grid.
    double running = _opening;
    for (const db::LedgerRow& row : _rows) {
        running += row.debit - row.credit;
        QString amount;
        // Cash is tested first: such a row shows its cash amount in brackets, whatever its debit
        // and credit are.
        if (row.isCash)
            amount = QLatin1Char('(') + StmtT::cash.of(texts) + QLatin1Char(' ') + Fmt::money(row.cash)
                + QLatin1Char(')');
        else if (row.debit != 0)
            amount = QLatin1Char('+') + Fmt::money(row.debit);
        else
            amount = QLatin1Char('-') + Fmt::money(row.credit);
        // With an opening balance of 100 and a sign of 1, a debit of 50 ends its line in "+50  =
        // 150", each figure in the format of Fmt::money.
        line(Fmt::date(row.date) + QLatin1Char(' ') + docTypeName(texts, row.type) + QStringLiteral(" #")
            + QString::number(row.number) + QStringLiteral("  ") + amount + QStringLiteral("  = ")
            + Fmt::money(statementSigned(running, sign)));
        // Foreign currency and mixed payment go on indented lines of their own under the document,
        // and only where the row has them.
        if (_book.isForeign(row.cid, row.rate)) {
            line(QStringLiteral("   ") + _book.sym(row.cid, fallbackSym) + QLatin1Char(' ')
                + Fmt::money(row.total) + QStringLiteral(" @ ") + Money::rateText(row.rate));
        }
        const QString paid = _paid(row);
        if (!paid.isEmpty())
            line(QStringLiteral("   ") + StmtT::paid.of(texts) + QStringLiteral(": ") + paid);
    }
    line(StmtT::balance.of(texts) + QStringLiteral(": ") + Fmt::money(_closing()) + QLatin1Char(' ')
        + fallbackSym);
    return out;
}

void StatementPage::shareText()
{
    // _render hides the export button while there is no party; this covers calls that come another
    // way.
    if (!_party)
        return;
    TextShare::current().share(this, _text());
}

QString StatementPage::filterSummary() const
{
    // The constructor calls this before the first _render, so it may rely only on the party and
    // the period, which are set by then.
    const QString period = Fmt::date(_from) + QStringLiteral(" - ") + Fmt::date(_to);
    return _party ? _party->aNa + QStringLiteral("  ·  ") + period : period;
}

QWidget* StatementPage::bodyShown() const
{
    return _body->currentWidget();
}

void StatementPage::_render(bool withGrid)
{
    const L& texts = l();
    _export->setVisible(bool(_party));
    // In an exclusive group a checked button ignores setChecked(false); the mark moves when the
    // other button gets setChecked(true).
    _customerButton->setChecked(_kind == 1);
    _supplierButton->setChecked(_kind == 2);
    _partyName->setText(_party ? _party->aNa : StmtT::selectParty.of(texts));
    _cashChip->setChecked(_withCash);
    _range->setRange(_from, _to);
    _filters->setSubtitle(filterSummary());
    _progress->setVisible(_busy);
    if (!_party) {
        // The hidden grid may still hold the rows of the last party. setParty clears the rows and
        // redraws the grid when the next one is chosen.
        _body->setCurrentWidget(_selectText);
        return;
    }
    _body->setCurrentWidget(_gridHolder);
    // Without a grid one is made even when the caller did not ask for it, or the holder would be
    // shown empty.
    if (withGrid || !_grid)
        _renderGrid();
}

void StatementPage::_renderGrid()
{
    const bool group = grouped();
    // Grouping is fixed in the spec when a grid is made, so only a change of grouping needs a new
    // grid; otherwise the existing one takes new columns and rows.
    if (_grid && _gridGrouped == group) {
        _grid->setColumns(_columns());
        _grid->setRows(_lines());
        return;
    }
    // On the first pass this is null and delete does nothing. Later on Qt takes the deleted widget
    // out of _gridColumn by itself.
    delete _grid;
    DataGridSpec<Line> spec;
    spec.columns = _columns();
    spec.rows = _lines();
    // A running balance makes sense only in the order the rows were read, so the user may not sort
    // them.
    spec.sortable = false;
    spec.onTap = [this](const Line& line) { _openDoc(line); };
    spec.rowStyle = [](const Line& line) {
        if (!line.row)
            return GridRowStyle::bold;
        return line.row->isCash ? GridRowStyle::muted : GridRowStyle::normal;
    };
    if (group) {
        const QString previous = StmtT::previousBalance.of(l());
        // The opening line gets a group of its own instead of falling under the first month.
        spec.groupBy
            = [this, previous](const Line& line) { return line.row ? _month(line.date.date()) : previous; };
    }
    _grid = new DataGrid<Line>(std::move(spec), _gridHolder);
    _grid->setObjectName(QStringLiteral("stmt.grid"));
    // Kept for the test at the top, which compares it with the grouping the next period needs.
    _gridGrouped = group;
    _gridColumn->addWidget(_grid);
}

} // namespace tavlo
