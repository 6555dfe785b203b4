/*
 * Edits one voucher, new or stored, from reading it to saving, printing or deleting it. The
 * fields' callbacks put the input into _state, and rebuild() writes the state back into the
 * widgets and decides what shows and what can be used. Database work and dialogs run as Flow
 * chains, whose steps test _shown() after a wait, since the page may have gone meanwhile. A save
 * runs checks, number, write, reading back and an optional print before the page closes. It
 * remembers what it wrote, so that a repeated save writes over the same voucher.
 */
#include "tavlo/ui/vouchers/voucher_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/documents/flow_futures.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/voucher_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/app_party_source.h"
#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/expense_sheet.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/pay_method_field.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/currency/convert_amount.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/currency/list_rate.h"
#include "tavlo/ui/currency/rate_field.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "tavlo/ui/vouchers/voucher_print.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace T = VoucherTexts;

namespace {

// A field that opens a picker when tapped: its caption above, the choice inside.
QPushButton* voucherTapField(const QString& name)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setMinimumHeight(48);
    button->setStyleSheet(QStringLiteral("text-align: start; padding: 0 12px;"));
    return button;
}

// A whole line that reads left to right (its Arabic currency symbol included) while it stays on
// the leading side of the screen: the mark settles the paragraph's direction.
QString voucherLeftToRightLine(const QString& text)
{
    // Text inside an isolate doesn't count when the paragraph's direction is found, so U+200E, the
    // left-to-right mark, stands in front of it and outside it.
    return QChar(0x200E) + ltrIsolate(text);
}

} // namespace

// Without `guid` the page makes a new voucher, and `party` then fills in its party. _datePicker
// has to exist before _build(), which hands the date field a reference to it.
VoucherPage::VoucherPage(
    int pType, std::optional<QString> guid, std::optional<db::Party> party, QWidget* parent)
    : EditorPage(parent)
    , _state(pType)
    , _guid(std::move(guid))
    , _presetParty(std::move(party))
{
    setObjectName(QStringLiteral("voucherPage"));
    setReadOnlyTexts(T::deletedReadOnly, T::partlyOpened);
    const AppScope& scope = AppScope::of(this);
    setLayoutDirection(scope.l().isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    _datePicker = std::make_unique<CalendarDatePicker>(*scope.host(), &scope.l());
    _build();
    rebuild();
}

VoucherPage::~VoucherPage()
{
    markClosing();
    // The widgets call back into the state: they go first.
    const QObjectList kids = children();
    // _state and the other members are gone by the time the base class would delete the children,
    // hence this loop. It runs over a copy, because deleting a child takes it out of children().
    for (QObject* kid : kids)
        delete kid;
}

// The future ends when the page is destroyed, whichever way it closed, so it doesn't tell whether
// the voucher was saved; finished() does. Without a navigator nothing opens and the future is
// ready at once.
QFuture<void> VoucherPage::open(
    QWidget* from, int pType, std::optional<QString> guid, std::optional<db::Party> party)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture();
    auto promise = docDone();
    auto* page = new VoucherPage(pType, std::move(guid), std::move(party), nav);
    QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
    nav->push(page);
    return promise->future();
}

QString VoucherPage::_text(const UiText& text) const
{
    return text.of(l());
}

void VoucherPage::_snack(const QString& text)
{
    if (_shown())
        ContextX::snack(this, text);
}

void VoucherPage::_close(bool saved)
{
    closeEditor([this, saved] { emit finished(saved); });
}

// ---- Building and refreshing the screen

void VoucherPage::_build()
{
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    std::vector<QToolButton*> actions;
    _bar = makeAppBar(docTypeName(texts, _state.pType), QStringLiteral("voucherAppBar"),
        { { 0xE8AD, T::print.of(texts), QStringLiteral("voucher.print") },
            { 0xE872, T::remove.of(texts), QStringLiteral("voucher.delete") } },
        &actions);
    _printAction = actions[0];
    connect(_printAction, &QToolButton::clicked, this, [this] { _print(); });
    _deleteAction = actions[1];
    connect(_deleteAction, &QToolButton::clicked, this, [this] { _delete(); });
    column->addWidget(_bar);

    _loadingView = new QWidget;
    auto* spin = new QVBoxLayout(_loadingView);
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    spin->addStretch(1);
    spin->addWidget(progress, 0, Qt::AlignCenter);
    spin->addStretch(1);
    column->addWidget(_loadingView, 1);

    _form = new QWidget;
    _form->setObjectName(QStringLiteral("voucherForm"));
    auto* fields = new QVBoxLayout(_form);
    fields->setContentsMargins(16, 16, 16, 16);
    fields->setSpacing(12);

    _date = new DateField(
        T::date.of(texts), _state.date,
        [this](const QDateTime& picked) {
            _state.date = picked;
            rebuild();
        },
        *_datePicker);
    _date->setObjectName(QStringLiteral("voucherDate"));
    fields->addWidget(_date);

    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    _targetGroup = new QButtonGroup(segments);
    // The position in this array becomes the button's id, which is cast to VoucherTarget on a
    // click and compared with it in rebuild(). The order has to match the values of the
    // enumerators.
    const std::pair<const UiText*, const char*> kinds[] = { { &T::customer, "voucherCustomer" },
        { &T::supplier, "voucherSupplier" }, { &T::expense, "voucherExpense" } };
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(kinds[i].first->of(texts));
        b->setObjectName(QLatin1String(kinds[i].second));
        b->setCheckable(true);
        b->setProperty("quvKind", QStringLiteral("segment"));
        b->setMinimumHeight(48);
        _targetGroup->addButton(b, i);
        segmentRow->addWidget(b, 1);
        _targetButtons[i] = b;
    }
    _targetButtons[2]->setVisible(_state.isPayment());
    // idClicked comes from a click and not from setChecked(), so rebuild() can check a button
    // without ending up in _setTarget().
    connect(_targetGroup, &QButtonGroup::idClicked, this,
        [this](int id) { _setTarget(static_cast<VoucherTarget>(id)); });
    fields->addWidget(segments);

    _expenseCaption = new QLabel(T::expense.of(texts));
    fields->addWidget(_expenseCaption);
    _expenseField = voucherTapField(QStringLiteral("voucherExpenseField"));
    connect(_expenseField, &QPushButton::clicked, this, [this] { _pickExpense(); });
    fields->addWidget(_expenseField);
    _partyCaption = new QLabel(T::party.of(texts));
    fields->addWidget(_partyCaption);
    _partyField = voucherTapField(QStringLiteral("voucherParty"));
    connect(_partyField, &QPushButton::clicked, this, [this] { _pickParty(); });
    fields->addWidget(_partyField);

    auto* currencyRow = new QHBoxLayout;
    // A currency picked by hand sets curManual, and from then on _setParty() no longer switches to
    // the party's own currency.
    _currency = new CurrencyField(0, [this](const db::Currency& c) {
        _setCurrency(c);
        _state.curManual = true;
        rebuild();
    });
    _currency->setObjectName(QStringLiteral("voucherCurrency"));
    _payMethod = new PayMethodField(0, [this](qint64 payId) {
        _state.payId = payId;
        rebuild();
    });
    _payMethod->setObjectName(QStringLiteral("voucherPayMethod"));
    currencyRow->addWidget(_currency, 1);
    currencyRow->addWidget(_payMethod, 1);
    fields->addLayout(currencyRow);

    RateFieldOptions rateOptions;
    rateOptions.tinted = true;
    // rateByHand is what makes _save() offer this rate to the currency list.
    rateOptions.onChanged = [this](double rate) {
        _state.rate = rate;
        _state.rateByHand = true;
        rebuild();
    };
    _rateField = new RateField(&texts, rateOptions);
    _rateField->setObjectName(QStringLiteral("voucherRate"));
    fields->addWidget(_rateField);

    NumFieldOptions amountOptions;
    amountOptions.allowNegative = false;
    amountOptions.autofocus = !_guid;
    // The parsed number is ignored and the text kept, so a half-typed amount survives the
    // rebuild() that follows. _amount is read through `this` when the callback runs; it isn't
    // assigned yet at this point.
    amountOptions.onChanged = [this](std::optional<double>) {
        _state.amountCtl = _amount->text();
        rebuild();
    };
    _amount = new NumField(&texts, T::amount.of(texts), amountOptions);
    _amount->setObjectName(QStringLiteral("voucherAmount"));
    fields->addWidget(_amount);

    _mainLine = new QLabel;
    _mainLine->setObjectName(QStringLiteral("voucherMainAmount"));
    QFont bold = _mainLine->font();
    bold.setBold(true);
    _mainLine->setFont(bold);
    fields->addWidget(_mainLine);

    _note = new QLineEdit;
    _note->setObjectName(QStringLiteral("voucherNote"));
    _note->setPlaceholderText(T::note.of(texts));
    _note->setMinimumHeight(40);
    // textEdited comes from typing and not from setText(), so filling the field from the state
    // doesn't come back here. Nothing else on the form depends on the note, hence no rebuild().
    connect(_note, &QLineEdit::textEdited, this, [this](const QString& text) { _state.noteCtl = text; });
    fields->addWidget(_note);

    _linkCaption = new QLabel(T::linkedInvoice.of(texts));
    fields->addWidget(_linkCaption);
    _linkField = voucherTapField(QStringLiteral("voucherLink"));
    connect(_linkField, &QPushButton::clicked, this, [this] { _pickInvoice(); });
    fields->addWidget(_linkField);

    fields->addSpacing(12); // 24 with the spacing between groups
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _saveButton = new QPushButton(T::save.of(texts));
    _saveButton->setObjectName(QStringLiteral("voucherSave"));
    _saveButton->setProperty("quvKind", QStringLiteral("filled"));
    _saveButton->setMinimumHeight(48);
    _saveButton->setDefault(true);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(false); });
    _savePrintButton = new QPushButton(T::save.of(texts) + QStringLiteral(" + ") + T::print.of(texts));
    _savePrintButton->setObjectName(QStringLiteral("voucherSavePrint"));
    _savePrintButton->setProperty("quvKind", QStringLiteral("outlined"));
    _savePrintButton->setMinimumHeight(48);
    connect(_savePrintButton, &QPushButton::clicked, this, [this] { _save(true); });
    buttons->addWidget(_saveButton, 1);
    buttons->addWidget(_savePrintButton, 1);
    fields->addLayout(buttons);
    fields->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("voucherScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_form);
    column->addWidget(scroll, 1);
    _scroll = scroll;
}

// Brings the widgets in line with _state, and is called after nearly any change to it. It has to
// bear being called again at any moment, also from a callback of a widget it sets: costly or
// disturbing steps therefore run just when their value differs. While the voucher loads, it stops
// after the title, the actions and the switch to the progress view.
void VoucherPage::rebuild()
{
    if (!_bar)
        return;
    const VoucherState& s = _state;
    const L& texts = l();
    const QString mainSym = settings().currency();

    QString title = docTypeName(texts, s.pType);
    if (s.voucher)
        title += QStringLiteral("  #") + QString::number(s.voucher->pNum);
    _bar->setTitle(title);
    _printAction->setVisible(!s.loading && s.voucher);
    _deleteAction->setVisible(!s.loading && s.voucher && !readOnly());

    _loadingView->setVisible(s.loading);
    _scroll->setVisible(!s.loading);
    if (s.loading)
        return;

    _date->setValue(s.date);
    const int targetId = static_cast<int>(s.target);
    if (_targetGroup->checkedId() != targetId)
        _targetButtons[targetId]->setChecked(true);

    const bool toExpense = s.target == VoucherTarget::expense;
    _expenseCaption->setVisible(toExpense);
    _expenseField->setVisible(toExpense);
    _expenseField->setText(s.expenseKind ? s.expenseKind->aNa : T::expense.of(texts));
    _partyCaption->setVisible(!toExpense);
    _partyField->setVisible(!toExpense);
    _partyField->setText(s.party ? s.party->aNa : T::selectParty.of(texts));

    const qint64 cid = s.cur ? s.cur->cid : 0;
    // The id last handed to the field is remembered, so that setCid() runs on a change of currency
    // and not on each keystroke. 0 stands for no currency.
    if (_currencyShown != cid) {
        _currencyShown = cid;
        _currency->setCid(cid);
    }
    _payMethod->setNatId(s.payId);

    const QString sym = Money::symbol(s.cur, mainSym);
    _rateField->setVisible(s.isForeign());
    if (s.isForeign())
        _rateField->update(s.rate, sym, mainSym);

    // Setting the same text again would move the cursor to the end while the user types.
    if (_amount->text() != s.amountCtl)
        _amount->setText(s.amountCtl);
    _amount->setSuffix(sym);
    _refreshConvert();

    _mainLine->setVisible(s.isForeign());
    if (s.isForeign())
        _mainLine->setText(
            voucherLeftToRightLine(QStringLiteral("= ") + Fmt::money(s.mainAmount()) + u' ' + mainSym));

    if (_note->text() != s.noteCtl)
        _note->setText(s.noteCtl);

    _linkCaption->setVisible(!toExpense);
    _linkField->setVisible(!toExpense);
    // Comes before linkText(). For a new link it starts a read whose answer calls rebuild() again;
    // that second pass finds the link already looked up and shows the result.
    _lookUpLink();
    _linkField->setText(linkText());

    // A deleted voucher is shown as it was stored: nothing on the form can be changed.
    const bool editable = !readOnly();
    for (QWidget* input :
        std::initializer_list<QWidget*> { _date, _targetButtons[0], _targetButtons[1], _targetButtons[2],
            _expenseField, _partyField, _currency, _payMethod, _rateField, _amount, _note, _linkField })
        input->setEnabled(editable);

    const bool canSave = !s.saving && !readOnly();
    _saveButton->setEnabled(canSave);
    _savePrintButton->setEnabled(canSave);
}

// Makes the convert button anew when the currency, the rate or the currency list has changed. The
// key is a text of these: currency 2 at rate 1.5 with the list 1 at 1 and 2 at 1.5 gives
// "2|1.5|1:1|2:1.5". Seventeen digits tell apart two doubles that differ at all.
void VoucherPage::_refreshConvert()
{
    const VoucherState& s = _state;
    QString key = QString::number(s.cur ? s.cur->cid : 0) + u'|' + QString::number(s.rate, 'g', 17);
    for (const db::Currency& c : s.currencies)
        key += u'|' + QString::number(c.cid) + u':' + QString::number(c.price, 'g', 17);
    if (key == _convertKey)
        return;
    _convertKey = key;
    delete _convert;
    // This callback leads through rebuild() back into _refreshConvert(). The amount isn't part of
    // the key, so a conversion that changes just the amount doesn't delete the button in the
    // middle of its own click.
    _convert = ConvertButton::maybe(_amount->input(), s.currencies, s.cur, s.rate, [this] {
        _state.amountCtl = _amount->text();
        rebuild();
    });
    if (_convert) {
        _convert->setObjectName(QStringLiteral("voucherConvert"));
        _amount->setSuffixIcon(_convert);
    }
}

QString VoucherPage::linkText() const
{
    // "None" also stands while the invoice is still being read, and when it is missing or deleted.
    // The link in _state isn't touched by that.
    if (!_state.invGuid || _linkLooked != _state.invGuid || _linkFound.isEmpty())
        return _text(T::none);
    return _linkFound;
}

void VoucherPage::_lookUpLink()
{
    const std::optional<QString> link = _state.invGuid;
    if (_linkLooked == link)
        return;
    // Noted before the read starts, so that a rebuild() during the wait doesn't start a second
    // one.
    _linkLooked = link;
    _linkFound.clear();
    if (!link || link->isEmpty())
        return;
    const QString wanted = *link;
    act(db().posting().invoiceByGuid(wanted), [this, wanted](const std::optional<db::InvoiceHead>& head) {
        // If the user links invoice A and then B before A's answer comes, that answer no longer
        // matches the state and is dropped.
        if (!_shown() || _state.invGuid != wanted)
            return;
        // An invoice numbered 57 reads "#57", the separator and its date; a missing or deleted one
        // leaves the text empty, which linkText() turns into "None".
        _linkFound = head && head->isDelete != 1
            ? u'#' + QString::number(head->iNum) + QStringLiteral("  ·  ") + Fmt::date(head->iDate)
            : QString();
        rebuild();
    });
}

// ---- Opening

void VoucherPage::load()
{
    // A second call would read the voucher again over what has been typed since.
    if (_started)
        return;
    _started = true;
    // Marks the page as closing at the pop itself, without waiting for its destructor.
    if (Navigator* nav = Navigator::of(this)) {
        connect(nav, &Navigator::popped, this, [this](QWidget* page) {
            if (page == this)
                markClosing();
        });
    }
    _load();
}

// Fills _state step by step: the currency list, the default currency and payment method, then for
// a stored voucher its own fields, currency, and expense or party. Currencies come first because
// later lookups search that list. A step with nothing more to read sets `loaded` and throws
// Finish; a page that has gone throws Stop. An error leaves `loaded` false, which is how the end
// tells a full load from a partial one.
QFuture<void> VoucherPage::_load()
{
    auto done = docDone();
    // Shared by the steps: `stored` keeps the voucher for those that run after further waits, and
    // `loaded` tells the end that nothing is left to read.
    struct Loading {
        std::optional<db::Voucher> stored;
        bool loaded = false;
    };
    auto loading = std::make_shared<Loading>();
    // Every answer goes on only while the page is on screen.
    auto onScreen = [this] {
        if (!_shown())
            throw Flow::Stop();
    };
    _shownFlow()
        .then([this] { return db().ledger().currencies(); })
        .then([this, onScreen](std::vector<db::Currency> currencies) {
            onScreen();
            _state.currencies = std::move(currencies);
            return Money::defaultFor(db(), settings(), _state.pType, _presetParty);
        })
        .then([this, onScreen](const std::optional<db::Currency>& currency) {
            onScreen();
            _setCurrency(currency);
            return db().ledger().defaultPayMethod();
        })
        .then([this, onScreen, loading](const std::optional<db::PayMethod>& method) {
            onScreen();
            _state.payId = method ? method->natId : 0;
            if (!_guid) {
                if (_presetParty) {
                    _state.party = _presetParty;
                    _state.target
                        = _presetParty->mType == 1 ? VoucherTarget::customer : VoucherTarget::supplier;
                }
                loading->loaded = true;
                throw Flow::Finish();
            }
            return db().posting().voucherByGuid(*_guid);
        })
        .then([this, onScreen, loading](const std::optional<db::Voucher>& found) {
            onScreen();
            // A GUID that finds nothing counts as a full load: the form opens with the defaults
            // read so far and no voucher in _state.
            if (!found) {
                loading->loaded = true;
                throw Flow::Finish();
            }
            const db::Voucher& v = *found;
            loading->stored = v;
            _state.voucher = v;
            _state.date = v.pDate;
            _state.amountCtl = Fmt::qty(v.total);
            _state.noteCtl = v.pDoc;
            _state.invGuid = v.invGuid;
            _state.payId = v.payId;
            return v.cid >= 1 ? db().ledger().currencyById(v.cid)
                              : QtFuture::makeReadyFuture(std::optional<db::Currency>());
        })
        .then([this](const std::optional<db::Currency>& currency) {
            // A voucher without a known currency shows in the main one.
            if (currency || !_shown())
                return QtFuture::makeReadyFuture(currency);
            return db().ledger().mainCurrency();
        })
        .then([this, onScreen, loading](const std::optional<db::Currency>& currency) {
            onScreen();
            const db::Voucher& v = *loading->stored;
            // The voucher's own rate goes in with its currency. curManual is set below, so that
            // choosing another party later doesn't change the currency of a stored voucher.
            _setCurrency(currency, v.rate);
            _state.curManual = true;
            return v.expId ? db().ledger().expenseById(*v.expId)
                           : QtFuture::makeReadyFuture(std::optional<db::Expense>());
        })
        .then([this, onScreen, loading](const std::optional<db::Expense>& kind) {
            onScreen();
            const db::Voucher& v = *loading->stored;
            // An expense settles the target, and the party is not read. Further down, a csId that
            // is missing or 0 means a voucher without a party.
            if (v.expId) {
                _state.expenseKind = kind;
                _state.target = VoucherTarget::expense;
                loading->loaded = true;
                throw Flow::Finish();
            }
            if (!v.csId || *v.csId == 0) {
                loading->loaded = true;
                throw Flow::Finish();
            }
            return db().ledger().partyById(*v.csId);
        })
        .then([this, onScreen, loading](const std::optional<db::Party>& party) {
            onScreen();
            if (party) {
                _state.party = party;
                _state.target = party->mType == 1 ? VoucherTarget::customer : VoucherTarget::supplier;
            }
            loading->loaded = true;
        })
        .finally([this, loading, done] {
            // Runs on success, stop and failure alike. `done` ends last, so whoever waits on the
            // future finds the form already refreshed.
            if (loading->loaded)
                _doneLoading();
            else if (_shown())
                _loadEnded();
            done->finish();
        })
        .start();
    return done->future();
}

void VoucherPage::_loadEnded()
{
    // What was read so far is shown; a stored voucher read only in part is never written back, or
    // a save would store a second voucher or drop what was not read.
    if (_guid)
        setPartlyLoaded(true);
    // Cleared before rebuild(), which would otherwise stop at the progress view and leave the form
    // hidden.
    _state.loading = false;
    rebuild();
}

void VoucherPage::_doneLoading()
{
    _state.loading = false;
    rebuild();
    if (readOnly())
        _snack(_text(T::deletedReadOnly));
}

// The start of the page's usual chains: an error shows on the page while it is on screen and is
// dropped once it has gone. _save() builds its own Flow, because a failed write must be reported
// even then.
Flow VoucherPage::_shownFlow()
{
    return Flow(this, [this](std::exception_ptr error) {
        if (_shown())
            failed(error);
    });
}

// ---- Header operations

void VoucherPage::_setCurrency(const std::optional<db::Currency>& currency, double rate)
{
    _state.setCurrency(currency, rate);
    rebuild();
}

// Sets the party and, where it has a currency of its own, moves the voucher to it. With the
// voucher in currency 1 and a party whose cid is 2, the voucher switches to 2; if curManual is
// set, it stays in 1 and a message names the currency kept. A cid of 0 or less, or one not in the
// list, changes nothing. _load() sets _state.party directly, so opening a voucher doesn't pass
// through here.
void VoucherPage::_setParty(const std::optional<db::Party>& party)
{
    _state.party = party;
    rebuild();
    if (!party || party->cid <= 0 || (_state.cur && party->cid == _state.cur->cid))
        return;
    const std::optional<db::Currency> theirs = _state.currencyById(party->cid);
    if (!theirs)
        return;
    if (_state.curManual) {
        const QString sym = Money::symbol(_state.cur, settings().currency());
        _snack(T::currencyKept.of(l(), { sym }));
        return;
    }
    _setCurrency(theirs);
}

void VoucherPage::_setTarget(VoucherTarget target)
{
    if (target == VoucherTarget::expense && !_state.isPayment())
        return;
    _state.setTarget(target);
    rebuild();
}

// The picker lists one kind, 1 for customers and 2 for suppliers, and returns a short entry. The
// full party is read by its mid before _setParty() gets it, since that needs the party's currency.
// A dismissed picker leaves the party as it was; the future ends either way.
QFuture<void> VoucherPage::_pickParty()
{
    if (!_shown() || _state.target == VoucherTarget::expense)
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    auto source = std::make_shared<AppPartySource>(db());
    const int kind = _state.target == VoucherTarget::customer ? 1 : 2;
    _shownFlow()
        .then([this, source, kind] { return pickParty(control(), *source, kind); })
        .then([this](const std::optional<PartyEntry>& picked) {
            if (!picked || !_shown())
                throw Flow::Stop();
            return db().ledger().partyById(picked->mid);
        })
        .then([this](const std::optional<db::Party>& party) {
            if (party && _shown())
                _setParty(party);
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

QFuture<void> VoucherPage::_pickExpense()
{
    if (!_shown() || _state.target != VoucherTarget::expense)
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    _shownFlow()
        .then([this] { return pickExpense(this); })
        .then([this](const std::optional<db::Expense>& kind) {
            if (kind && _shown()) {
                _state.expenseKind = kind;
                rebuild();
            }
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// Offers the invoices of the chosen party, or asks without a party if none is chosen, and links
// the one picked. An amount still empty is then filled with the invoice's total. Dismissing the
// dialog keeps the earlier link, while "None" removes it.
QFuture<void> VoucherPage::_pickInvoice()
{
    if (!_shown() || _state.target == VoucherTarget::expense)
        return QtFuture::makeReadyFuture();
    auto done = docDone();
    const std::optional<qint64> partyId
        = _state.party ? std::optional<qint64>(_state.party->mid) : std::nullopt;
    const int type = _state.isPayment() ? 20 : 22;
    // The GUIDs of the offered invoices, in the order of their options.
    auto guids = std::make_shared<QStringList>();
    _shownFlow()
        .then([this, partyId, type] { return db().ledger().invoicesForParty(partyId, type); })
        .then([this, guids](const std::vector<db::DocSummary>& candidates) {
            const ControlContext ctx = control();
            if (!_shown() || !ctx.host)
                throw Flow::Stop();
            auto* dialog = new QDialog(this);
            dialog->setObjectName(QStringLiteral("voucherLinkDialog"));
            dialog->setWindowTitle(_text(T::linkedInvoice));
            auto* column = new QVBoxLayout(dialog);
            column->addWidget(new QLabel(dialog->windowTitle(), dialog));
            // Result 0 is a dismissed dialog, 1 "None", 2 and on the candidates in order.
            auto option = [dialog, column](int result, const QString& text) {
                auto* button = new QPushButton(text, dialog);
                button->setObjectName(QStringLiteral("linkOption%1").arg(result - 1));
                button->setFlat(true);
                // Push buttons in a dialog are auto-default, so without this the Enter key could
                // pick an invoice.
                button->setAutoDefault(false);
                QObject::connect(
                    button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
                column->addWidget(button);
            };
            option(1, _text(T::none));
            for (const db::DocSummary& doc : candidates) {
                // The result is worked out before the GUID is appended: the first candidate finds
                // an empty list and gets 2, the second gets 3. Taking 2 off the result later gives
                // the index in `guids`, so both lines have to stay in this order.
                option(int(guids->size()) + 2,
                    ltrIsolate(QString::number(doc.number)) + QStringLiteral("  ·  ") + Fmt::date(doc.date)
                        + QStringLiteral("  ·  ") + ltrIsolate(Fmt::money(doc.total)));
                guids->append(doc.guid);
            }
            return runDialog<int>(
                *ctx.host, dialog, [](int code) { return code; }, 0);
        })
        .then([this, guids](int result) {
            if (result <= 0 || !_shown())
                throw Flow::Stop();
            if (result == 1) {
                _state.invGuid.reset();
                rebuild();
                throw Flow::Finish();
            }
            const QString guid = guids->value(result - 2);
            _state.invGuid = guid;
            rebuild();
            // An amount already typed is kept, and the invoice need not be read for its total.
            if (!_state.amountCtl.trimmed().isEmpty())
                throw Flow::Finish();
            return db().posting().invoiceByGuid(guid);
        })
        .then([this](const std::optional<db::InvoiceHead>& head) {
            // Tested again, as the user may have typed an amount while the invoice was being read.
            if (head && _shown() && _state.amountCtl.trimmed().isEmpty()) {
                _state.amountCtl = Fmt::qty(head->total);
                rebuild();
            }
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

// ---- Save

void VoucherPage::_showSaving(bool saving)
{
    // A save refused by its checks ends without having set the flag, and then there is nothing to
    // redraw.
    if (!_shown() || _state.saving == saving)
        return;
    _state.saving = saving;
    rebuild();
}

// The save from its checks to the page's close. A refusal ends it quietly; a failed write goes to
// the error bar, even once the page has gone, and the one end below lifts the guard on every road.
QFuture<void> VoucherPage::_save(bool printAfter)
{
    // A second press while one save waits would write a second voucher.
    if (!_shown() || saveRunning() || _state.loading)
        return QtFuture::makeReadyFuture();
    if (readOnly()) {
        _snack(readOnlyText());
        return QtFuture::makeReadyFuture();
    }
    // From here on saveRunning() turns away a second save and a delete, until run->end() in the
    // last step. The callback brings the buttons back.
    std::shared_ptr<SaveRun> run = beginSave([this] { _showSaving(false); }, printAfter);
    auto writing = std::make_shared<Writing>();
    const auto shown = [this] { return _shown(); };
    Flow flow(this, [](std::exception_ptr error) { ErrorReport::report(error); });
    flow.onlyIf([this] { return _passesChecks(); });
    // The voucher is saved whatever became of the offer.
    if (_state.rateByHand)
        flow.then([this] { return _offerListRate(); });
    // The buttons go grey just after the checks and the offer of the rate. No screen test stands
    // between _write() and _wrote(), so a voucher that reached the database is remembered first;
    // the tests after that decide whether it is read back and printed.
    flow.onlyIf(shown)
        .then([this] { _showSaving(true); })
        .then([this] { return _number(); })
        .onlyIf(shown)
        .then([this, writing](qint64 number) { return _write(*writing, number); })
        .then([this, writing](qint64 written) { _wrote(*writing, written); })
        .onlyIf(shown)
        .then([this, writing] { return db().posting().voucherByGuid(writing->guid); })
        .onlyIf(shown)
        .then([this](const std::optional<db::Voucher>& stored) { _saved(stored); })
        // The print ends however it ends; the page closes after it.
        .then([this, run] { return run->printAfter ? _print() : QtFuture::makeReadyFuture(); })
        .finally([this, run](FlowBase::Ending how) {
            // Ending the run lets others act, and they may destroy the page, so the pointer is
            // tested before closing. A save that was refused or failed leaves the page open with
            // its input.
            QPointer<VoucherPage> self(this);
            run->end();
            if (how == FlowBase::Ending::done && self)
                _close(true);
        })
        .start();
    return run->future();
}

bool VoucherPage::_passesChecks()
{
    if (const UiText* problem = _state.firstProblem()) {
        _snack(_text(*problem));
        return false;
    }
    return true;
}

// A rate typed by hand is offered to the currency list; the list is read again once it took it.
QFuture<void> VoucherPage::_offerListRate()
{
    // False while the offer runs, so its errors are shown; once true, an error comes from reading
    // the list again and is kept quiet.
    auto rereading = std::make_shared<bool>(false);
    return startSettled(
        Flow(this,
            [this, rereading](std::exception_ptr error) {
                // A failed read of the list after the offer leaves the rates as they were: the
                // voucher is saved at the rate it shows either way.
                if (!*rereading && _shown())
                    failed(error);
            })
            .then([this] { return offerListRate(this, _state.cur, _state.rate); })
            .onlyIf([this](bool stored) { return stored && _shown(); })
            .then([this, rereading] {
                *rereading = true;
                return db().ledger().currencies();
            })
            .then([this](std::vector<db::Currency> currencies) {
                if (!_shown())
                    return;
                _state.currencies = std::move(currencies);
                // _state.cur is a copy of a list entry and is renewed from the new list.
                // _state.rate stays as typed, so the voucher keeps its rate.
                if (_state.cur) {
                    if (std::optional<db::Currency> again = _state.currencyById(_state.cur->cid))
                        _state.cur = again;
                }
            }));
}

// A number is asked for once per voucher. If number 15 was written but reading it back failed, the
// next save finds _writtenGuid and uses 15 again, where a new request could give 16 and leave a
// gap.
QFuture<qint64> VoucherPage::_number()
{
    if (_state.voucher)
        return QtFuture::makeReadyFuture(_state.voucher->pNum);
    if (_writtenGuid)
        return QtFuture::makeReadyFuture(_writtenNumber);
    return db().posting().nextVoucherNumber(_state.pType);
}

// A stored voucher, or the one a save before this wrote, is written over; a new one gets its GUID.
QFuture<qint64> VoucherPage::_write(Writing& writing, qint64 number)
{
    // Stays empty for a new voucher; with a pid the row of that voucher is written over.
    std::optional<qint64> pid;
    if (_state.voucher) {
        pid = _state.voucher->pid;
        writing.guid = _state.voucher->guid;
    } else if (_writtenGuid) {
        pid = _writtenPid;
        writing.guid = *_writtenGuid;
    }
    // Covers a new voucher, and also a stored one whose GUID is empty.
    if (writing.guid.isEmpty())
        writing.guid = db::newGuid();
    writing.number = number;
    return db().posting().saveVoucher(_state.row(writing.guid, number, pid));
}

// Keeps what the write produced, apart from _state.voucher, which is set when the voucher has been
// read back. Between the two, a failure would otherwise leave the page thinking that nothing was
// written.
void VoucherPage::_wrote(const Writing& writing, qint64 pid)
{
    _writtenPid = pid;
    _writtenGuid = writing.guid;
    _writtenNumber = writing.number;
}

void VoucherPage::_saved(const std::optional<db::Voucher>& stored)
{
    // Comes before the print, which builds its receipt from _state. The rebuild() also puts the
    // voucher's number into the title and shows the print action.
    if (stored)
        _state.voucher = stored;
    rebuild();
    _snack(_text(T::saved));
}

// ---- Print and delete

QFuture<void> VoucherPage::_print()
{
    if (!_shown())
        return QtFuture::makeReadyFuture();
    const Settings& s = settings();
    const int copies = s.printCopies();
    const bool rtl = s.locale() == QLatin1String("ar");
    auto done = docDone();
    auto fail = [this](std::exception_ptr error) {
        if (_shown())
            ContextX::snackError(this, error, _text(T::printFailed));
    };
    QFuture<void> printed;
    try {
        // Building the receipt or starting the print can throw before there is a future to wait
        // on. Such an error gets the same message as one that arrives later through the Flow.
        const ReceiptDoc doc = voucherReceiptDoc(_state, s, l());
        if (s.printPaper() == QLatin1String("a4"))
            printed = output.a4(s, doc, copies, rtl);
        else
            printed = output.roll(s, doc, copies, rtl);
    } catch (...) {
        fail(std::current_exception());
        // The future ends normally after a failure too, so that a save which asked for this print
        // still goes on to close the page.
        done->finish();
        return done->future();
    }
    Flow(this, fail)
        // A failed print shows in the snack bar; the page stays as it is.
        .then([printed] { return printed; })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

QFuture<void> VoucherPage::_delete()
{
    if (!_shown() || !_state.voucher || saveRunning())
        return QtFuture::makeReadyFuture();
    if (readOnly()) {
        _snack(readOnlyText());
        return QtFuture::makeReadyFuture();
    }
    auto done = docDone();
    // Copied now, so that the deletion goes to the voucher the user was asked about, whatever
    // _state holds after the dialog.
    const QString guid = _state.voucher->guid;
    _shownFlow()
        .ask([this] { return confirm(control(), _text(T::deleteRecord)); })
        .onlyIf([this] { return _shown(); })
        .then([this, guid] { return db().posting().deleteVoucher(guid); })
        .then([this, done] {
            // Finishing the future can run a waiting caller that destroys the page, hence the test
            // before _close(). The finish() in the last step serves the roads that don't get here:
            // a refusal, a stop or an error.
            QPointer<VoucherPage> self(this);
            done->finish();
            if (self)
                _close(false);
        })
        .finally([done] { done->finish(); })
        .start();
    return done->future();
}

} // namespace tavlo
