/*
 * Builds the card's form from an optional party, reads the currencies afterwards, and turns the
 * inputs back into a row when the user saves. A save runs as a flow: check the inputs, write the
 * row, read it back by its key, then close with what was read. open() wraps this in a future that
 * gets its value when the page is destroyed. _closing is shared by the user's actions and by the
 * flow steps, so an answer that arrives after the card has closed changes nothing. The chosen
 * currency lives in _cid, not in the drop-down, because the drop-down may be missing or rebuilt.
 */
#include "tavlo/ui/parties/party_edit_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/party_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/routes/report_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace PartyCardT = PartyTexts;

namespace {

constexpr char32_t partyCardStatementGlyph = 0xE873;
constexpr char32_t partyCardDeleteGlyph = 0xE872;
constexpr char32_t partyCardSaveGlyph = 0xE161;

// The name serves both as the object name and as the accessible name, so a button without a tip
// can still be told apart. It is returned without a parent; _build hands it on through the app
// bar's options.
QToolButton* partyCardAction(char32_t glyph, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(quv::QuvSymbols::icon(glyph, quv::C::ink()));
    if (!tip.isEmpty())
        button->setToolTip(tip);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

// A caption over its input, as the card's text fields show them.
QWidget* partyCardLabelled(const QString& caption, QWidget* control)
{
    // The box's own layout stays reachable through layout(); _build uses that to put the error
    // line under the name field.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(caption));
    column->addWidget(control);
    return box;
}

// The label wraps because the form's horizontal scroll bar is switched off, so a long hint could
// not be scrolled into view.
QLabel* partyCardSmall(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    quv::QuvTextStyle small = ThemeText::bodySmall();
    small.colour = ThemeText::outline();
    small.applyTo(label);
    return label;
}

} // namespace

// The currency and the kept numbers are set before _build, which fills the fields from them; for a
// new party _cid stays 0. The kind comes from the argument even when a party is given, and _row
// writes it back, so callers must pass the party's own kind.
PartyEditPage::PartyEditPage(std::optional<db::Party> party, int kind, QWidget* parent)
    : Page(parent)
    , _party(std::move(party))
    , _kind(kind)
{
    setObjectName(QStringLiteral("partyEditPage"));
    setErrorRoute(ErrorRoute::ErrorBar);
    setLayoutDirection(l().isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    if (_party) {
        _cid = _party->cid;
        _openKept = KeptNumber::of(_party->fBalance);
        _limitKept = KeptNumber::of(_party->maxBalance, true);
    }
    _build();
}

PartyEditPage::~PartyEditPage() = default;

// Without a navigator above the widget the future is ready at once and holds no party. Otherwise
// it stays open until the page is gone, so a caller that waits for it goes on after the card has
// left the screen.
QFuture<std::optional<db::Party>> PartyEditPage::open(QWidget* from, std::optional<db::Party> party, int kind)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(std::optional<db::Party>());
    auto promise = std::make_shared<QPromise<std::optional<db::Party>>>();
    promise->start();
    auto result = std::make_shared<std::optional<db::Party>>();
    auto* page = new PartyEditPage(std::move(party), kind, nav);
    // Closing just stores the party here; the future is resolved by destroyed. A page destroyed
    // without having emitted finished therefore still ends the wait, with no party.
    QObject::connect(
        page, &PartyEditPage::finished, [result](const std::optional<db::Party>& saved) { *result = saved; });
    // When destroyed is emitted the PartyEditPage part no longer exists, so the lambda holds the
    // two shared pointers and must not touch the page.
    QObject::connect(page, &QObject::destroyed, [promise, result] {
        promise->addResult(*result);
        promise->finish();
    });
    nav->push(page);
    return promise->future();
}

void PartyEditPage::_build()
{
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QString title;
    QList<QWidget*> actions;
    // Statement and delete need a stored party, so for a new one both button pointers stay null.
    if (_party) {
        title = _party->aNa;
        _statementButton = partyCardAction(
            partyCardStatementGlyph, PartyCardT::statement.of(texts), QStringLiteral("party.statement"));
        connect(_statementButton, &QToolButton::clicked, this, [this] { _statement(); });
        _deleteButton = partyCardAction(partyCardDeleteGlyph, QString(), QStringLiteral("party.delete"));
        connect(_deleteButton, &QToolButton::clicked, this, [this] { _delete(); });
        actions << _statementButton << _deleteButton;
    } else {
        title = PartyCardT::add.of(texts) + QStringLiteral(" - ")
            + (_kind == 1 ? PartyCardT::customer : PartyCardT::supplier).of(texts);
    }
    _bar = new quv::QuvAppBar(title, quv::QuvAppBarOptions().withActions(actions));
    _bar->setObjectName(QStringLiteral("partyAppBar"));
    _bar->setBackVisible(true);
    // Back drops whatever was typed, without a question.
    connect(_bar, &quv::QuvAppBar::backPressed, this, [this] { _close(std::nullopt); });
    column->addWidget(_bar);

    auto* inner = new QWidget;
    auto* form = new QVBoxLayout(inner);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(12);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    const db::Party* p = _party ? &*_party : nullptr;
    const auto line = [&](const QString& key, const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setObjectName(key);
        return edit;
    };

    _aNa = line(QStringLiteral("party.aNa"), p ? p->aNa : QString());
    QWidget* nameBox = partyCardLabelled(PartyCardT::name.of(texts), _aNa);
    _nameError = new QLabel;
    _nameError->setObjectName(QStringLiteral("party.aNa.error"));
    _nameError->setStyleSheet(QStringLiteral("color: %1").arg(quv::C::danger().name()));
    _nameError->hide();
    nameBox->layout()->addWidget(_nameError);
    form->addWidget(nameBox);

    _eNa = line(QStringLiteral("party.eNa"), p ? p->eNa : QString());
    form->addWidget(partyCardLabelled(PartyCardT::nameEn.of(texts), _eNa));

    _tel = line(QStringLiteral("party.tel"), p ? p->tel : QString());
    // Numbers read from left to right even when the page itself is laid out from right to left;
    // the tax number gets the same treatment.
    _tel->setLayoutDirection(Qt::LeftToRight);
    _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(partyCardLabelled(PartyCardT::phone.of(texts), _tel));

    _tax = line(QStringLiteral("party.tax"), p ? p->taxNum : QString());
    _tax->setLayoutDirection(Qt::LeftToRight);
    form->addWidget(partyCardLabelled(PartyCardT::taxNumber.of(texts), _tax));

    _addr = line(QStringLiteral("party.addr"), p ? p->address : QString());
    form->addWidget(partyCardLabelled(PartyCardT::address.of(texts), _addr));

    const QString symbol = settings().currency();
    NumFieldOptions signedMoney;
    signedMoney.allowNegative = true;
    signedMoney.suffix = symbol;
    _open = new NumField(&texts, PartyCardT::openingBalance.of(texts), signedMoney);
    _open->setObjectName(QStringLiteral("party.open"));
    // The field has to start with the kept number's own text, since _number later gives the
    // field's text back to the same kept object.
    _open->setText(_openKept.initialText);
    auto* openBox = new QWidget;
    auto* openColumn = new QVBoxLayout(openBox);
    openColumn->setContentsMargins(0, 0, 0, 0);
    openColumn->setSpacing(2);
    openColumn->addWidget(_open);
    openColumn->addWidget(partyCardSmall(PartyCardT::openingHint.of(texts)));
    form->addWidget(openBox);

    // For any other kind _limit stays null, which _validate and _row both check for.
    if (_kind == 1) {
        NumFieldOptions money;
        money.suffix = symbol;
        _limit = new NumField(&texts, PartyCardT::creditLimit.of(texts), money);
        _limit->setObjectName(QStringLiteral("party.limit"));
        _limit->setText(_limitKept.initialText);
        auto* limitBox = new QWidget;
        auto* limitColumn = new QVBoxLayout(limitBox);
        limitColumn->setContentsMargins(0, 0, 0, 0);
        limitColumn->setSpacing(2);
        limitColumn->addWidget(_limit);
        limitColumn->addWidget(partyCardSmall(PartyCardT::limitHint.of(texts)));
        form->addWidget(limitBox);
    }

    // Filled once the currencies are read; empty while there is no other live currency.
    _currencyBox = new QWidget;
    _currencyBox->setObjectName(QStringLiteral("party.currencyBox"));
    _currencyColumn = new QVBoxLayout(_currencyBox);
    _currencyColumn->setContentsMargins(0, 0, 0, 0);
    _currencyColumn->setSpacing(2);
    _currencyBox->hide();
    form->addWidget(_currencyBox);

    form->addSpacing(12); // with the spacing, 24 above the button
    auto* save = new QPushButton(
        quv::QuvSymbols::icon(partyCardSaveGlyph, quv::C::onAccent()), PartyCardT::save.of(texts));
    save->setObjectName(QStringLiteral("party.save"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    form->addWidget(save);
    form->addStretch(1);
}

// The party's own fields were filled in _build, so the answer rebuilds the currency box and leaves
// typed input alone. Until it arrives the card can already be saved with the _cid it has.
void PartyEditPage::load()
{
    fetch(
        db().ledger().currencies(), [this](const std::vector<db::Currency>& live) { _fillCurrencies(live); });
}

void PartyEditPage::_fillCurrencies(const std::vector<db::Currency>& live)
{
    std::vector<db::Currency> others;
    for (const db::Currency& c : live) {
        if (c.isMain != 1)
            others.push_back(c);
    }
    // takeAt hands over the layout item but not its widget, so both are released separately;
    // without this a second load would stack another drop-down under the first.
    while (QLayoutItem* item = _currencyColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Cleared before the early return below, or it would go on pointing at a widget waiting for
    // deletion.
    _currency = nullptr;
    _currencyBox->setVisible(!others.empty());
    if (others.empty())
        return;
    const L& texts = l();
    _currency = new QComboBox;
    _currency->setObjectName(QStringLiteral("party.currency"));
    _currency->addItem(PartyCardT::systemCurrency.of(texts), qint64(0));
    int shown = 0;
    for (const db::Currency& c : others) {
        // count() is read before the item is added, so it equals the index the item is about to
        // get. With 2 and 3 on offer and _cid 3, the system entry is 0, currency 2 is 1, and shown
        // becomes 2.
        if (c.cid == _cid)
            shown = _currency->count();
        _currency->addItem(c.aNa, c.cid);
    }
    // A currency not offered (the main one, a deleted one) stays the party's until chosen anew.
    _currency->setCurrentIndex(shown);
    // activated fires for a choice by the user and not for setCurrentIndex, so showing entry 0 for
    // a currency that is not on offer leaves _cid as it was.
    connect(_currency, &QComboBox::activated, this,
        [this](int index) { _cid = _currency->itemData(index).toLongLong(); });
    _currencyColumn->addWidget(new QLabel(PartyCardT::defaultCurrency.of(texts)));
    _currencyColumn->addWidget(_currency);
    _currencyColumn->addWidget(new HintText(&texts, UiTexts::partyCurrencyHint.of(texts)));
}

// Checks go on after the first problem, so that all wrong fields are marked in one try.
bool PartyEditPage::_validate()
{
    bool ok = true;
    if (_aNa->text().trimmed().isEmpty()) {
        _nameError->setText(PartyCardT::required.of(l()));
        _nameError->show();
        ok = false;
    } else {
        _nameError->hide();
    }
    for (NumField* field : { _open, _limit }) {
        if (!field)
            continue;
        const std::optional<QString> problem = numberProblem(&l(), field->text());
        // Passed on even when there is no problem, so that a message from an earlier try does not
        // remain.
        field->setErrorText(problem);
        if (problem)
            ok = false;
    }
    return ok;
}

std::optional<double> PartyEditPage::_number(const NumField* field, const KeptNumber& kept) const
{
    return kept.read(field->text());
}

// For a new party mid and guid are left unset. Texts are trimmed just as _validate trims the name,
// so "  Noor " is saved as "Noor". A number field that yields no value is saved as 0, and so is
// the limit of a supplier, who has no such field.
db::CustSuppCompanion PartyEditPage::_row() const
{
    db::CustSuppCompanion row;
    if (_party) {
        row.mid = _party->mid;
        row.guid = _party->guid;
    }
    row.mType = qint64(_kind);
    row.aNa = _aNa->text().trimmed();
    row.eNa = _eNa->text().trimmed();
    row.tel = _tel->text().trimmed();
    row.taxNum = _tax->text().trimmed();
    row.address = _addr->text().trimmed();
    row.fBalance = _number(_open, _openKept).value_or(0.0);
    row.maxBalance = _limit ? _number(_limit, _limitKept).value_or(0.0) : 0.0;
    row.cid = _cid;
    return row;
}

void PartyEditPage::_save()
{
    if (_closing || !_validate())
        return;
    // The party handed to finished is the row as the database returns it, not the inputs. _closing
    // is tested again after the write and after the read, because Back may close the card while
    // either is under way.
    flow()
        .then([this] { return db().ledger().saveParty(_row()); })
        .onlyIf([this] { return !_closing; })
        .then([this](qint64 mid) { return db().ledger().partyById(mid); })
        .then([this](const std::optional<db::Party>& saved) {
            if (_closing)
                return;
            ContextX::snack(this, PartyCardT::saved.of(l()));
            _close(saved);
        })
        .start();
}

void PartyEditPage::_delete()
{
    if (_closing || !_party)
        return;
    // The key is copied so that the later steps do not depend on _party.
    const qint64 mid = _party->mid;
    flow()
        .ask([this] { return confirm(control(), PartyCardT::deleteRecord.of(l())); })
        .onlyIf([this] { return !_closing; })
        .then([this, mid] { return db().ledger().deleteParty(mid); })
        .then([this](bool deleted) {
            if (_closing)
                return;
            if (deleted)
                _close(std::nullopt);
            else
                ContextX::snack(this, PartyCardT::cannotDelete.of(l()));
        })
        .start();
}

// Passes on the party as the card received it, so edits not yet saved do not reach the statement.
void PartyEditPage::_statement()
{
    if (_closing || !_party)
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(statementPage(*_party, std::nullopt, std::nullopt, nav));
}

void PartyEditPage::_close(std::optional<db::Party> saved)
{
    if (_closing)
        return;
    // Set before the signal goes out, so a slot that leads back here returns at once and finished
    // is emitted a single time.
    _closing = true;
    emit finished(saved);
    // pop takes no page, so it is called just when the card is on top; with the statement lying
    // over it, the wrong page would go.
    if (Navigator* nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

} // namespace tavlo
