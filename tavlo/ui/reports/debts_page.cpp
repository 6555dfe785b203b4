/*
 * Lists the parties of one kind with their balances, and their count and sum in a footer. Each
 * load puts the list in its waiting state, hides the footer and asks the ledger; _show then takes
 * the answer over as a shared, unchanging vector. The list gets functions that make an entry or
 * open a statement by index, so the vector has to live as long as they do. The row colour comes
 * from overLimit and the second line of a row from subtitle.
 */
#include "tavlo/ui/reports/debts_page.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/type.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/report_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/reports/report_list.h"
#include "tavlo/ui/reports/report_look.h"
#include "tavlo/ui/reports/statement_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace tavlo {

// The rows start as an empty vector and not as a null pointer, because shownRows() dereferences
// them even before the first answer. Kind 1 takes the customers' title; any other value takes the
// suppliers'.
DebtsReportPage::DebtsReportPage(int kind, QWidget* parent)
    : Page(parent)
    , _kind(kind)
    , _rows(std::make_shared<const std::vector<db::PartyDebt>>())
{
    setObjectName(QStringLiteral("debtsPage"));
    setErrorRoute(ErrorRoute::LogOnly, QStringLiteral("debts"));
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar((kind == 1 ? HomeTexts::customerDebts : HomeTexts::supplierBalances).of(texts));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    _list = new ReportList(HomeTexts::nothingFound.of(texts), false);
    _list->setObjectName(QStringLiteral("debts.list"));
    column->addWidget(_list, 1);

    _footer = new QWidget;
    _footer->setObjectName(QStringLiteral("debts.footer"));
    // A plain widget paints no background of its own; with this set it fills itself with the
    // palette's Window colour, which is changed just below.
    _footer->setAutoFillBackground(true);
    QPalette footerPalette = _footer->palette();
    footerPalette.setColor(QPalette::Window, quv::C::coat());
    _footer->setPalette(footerPalette);
    auto* shadow = new QGraphicsDropShadowEffect(_footer);
    shadow->setBlurRadius(12);
    // The negative offset throws the shadow upwards, over the end of the list.
    shadow->setOffset(0, -2);
    shadow->setColor(quv::C::shadow());
    _footer->setGraphicsEffect(shadow);
    auto* footerRow = new QHBoxLayout(_footer);
    footerRow->setContentsMargins(16, 12, 16, 12);
    _count = new QLabel;
    _count->setObjectName(QStringLiteral("debts.count"));
    quv::T::semi(15).applyTo(_count);
    _total = new QLabel;
    _total->setObjectName(QStringLiteral("debts.total"));
    quv::T::bold(18).applyTo(_total);
    footerRow->addWidget(_count);
    footerRow->addStretch(1);
    footerRow->addWidget(_total);
    _footer->hide();
    column->addWidget(_footer);
}

// A limit of zero or less means no limit, and writing the test as a negation also turns away a
// limit that is not a number. With a limit of 0.30, a balance of 0.1 + 0.2 is slightly above it as
// a double, yet both round to 30 and the answer is false; 0.31 gives 31 against 30 and is over.
bool DebtsReportPage::overLimit(int kind, double balance, double limit)
{
    if (kind != 1 || !(limit > 0))
        return false;
    return std::llround(balance * 100) > std::llround(limit * 100);
}

QString DebtsReportPage::subtitle(const db::Party& party) const
{
    QString limit;
    // The same conditions as in overLimit, so a row coloured for passing its limit also names that
    // limit.
    if (_kind == 1 && party.maxBalance > 0)
        limit = ReportTexts::creditLimit.of(l()) + QStringLiteral(": ") + Fmt::money(party.maxBalance);
    return ReportLook::joinParts({ party.tel, limit });
}

void DebtsReportPage::openStatement(const db::Party& party)
{
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    nav->push(new StatementPage(party, std::nullopt, std::nullopt, nav));
}

QString DebtsReportPage::footerCount() const
{
    // Asks whether the footer itself was hidden, not whether it is on screen, so the text can be
    // read while the page is covered.
    return _footer->isHidden() ? QString() : _count->text();
}

QString DebtsReportPage::footerTotal() const
{
    return _footer->isHidden() ? QString() : _total->text();
}

void DebtsReportPage::load()
{
    _list->showWaiting();
    // The former total must not stand under a list that is still waiting.
    _footer->hide();
    QPointer<DebtsReportPage> self(this);
    fetch(db().ledger().debts(_kind), [self](std::vector<db::PartyDebt> answer) {
        if (self)
            self->_show(std::move(answer));
    });
}

void DebtsReportPage::_show(std::vector<db::PartyDebt> answer)
{
    _rows = std::make_shared<const std::vector<db::PartyDebt>>(std::move(answer));
    // The functions given to the list hold this pointer as well, so a later answer can replace
    // _rows while the list still reads the earlier vector.
    auto kept = _rows;
    const QString symbol = settings().currency();
    const QColor error = quv::tavloTheme().scheme.error;
    QPointer<DebtsReportPage> self(this);
    const int kind = _kind;
    _list->setEntries(
        int(kept->size()),
        [self, kept, symbol, error, kind](int i) {
            const auto& [party, balance] = (*kept)[size_t(i)];
            ReportListEntry entry;
            entry.title = party.aNa;
            entry.subtitle = self ? self->subtitle(party) : QString();
            entry.amount = ReportLook::amountText(balance, symbol);
            if (overLimit(kind, balance, party.maxBalance))
                entry.amountColour = error;
            return entry;
        },
        [self, kept](int i) {
            if (self)
                self->openStatement((*kept)[size_t(i)].first);
        });
    // Summed from the whole answer, whichever entries the list has asked for: 120.50 and 79.50
    // give a count of 2 and a total of 200.
    double sum = 0;
    for (const auto& row : *kept)
        sum += row.second;
    _count->setText(ReportTexts::total.of(l()) + QStringLiteral(" (") + QString::number(kept->size())
        + QStringLiteral(")"));
    _total->setText(ReportLook::amountText(sum, symbol));
    // An empty answer keeps the footer hidden, and footerCount() and footerTotal() then give empty
    // strings.
    _footer->setVisible(!kept->empty());
}

} // namespace tavlo
