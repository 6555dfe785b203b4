/*
 * Shows the currencies as a list with a default-currency section below it, and carries out the
 * edits made in the currency dialog. Rows arrive from the database stream through load and _take,
 * which refresh the list and then the defaults. A tap or the add button runs _edit, whose answer
 * _apply hands to _delete, _setMain or _save. These write to the database and settings but leave
 * the model alone; the changed rows come back through the stream. In the settings, a default of 0
 * stands for the main currency.
 */
#include "tavlo/ui/currencies/currencies_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/currency_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/doc_type_name.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/currencies/currency_edit_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t currencyStarGlyph = 0xE838; // star
constexpr char32_t currencyStarOutlineGlyph = 0xE83A; // star_border
constexpr int currencyIsMainRole = Qt::UserRole + 3;
// Used for painting and by _take to size the list; the two must agree, or rows would be cut off or
// leave a gap.
constexpr int currencyRowHeight = 60;
constexpr int currencyAddRoom = 96;

// A currency row: the star (filled for the main currency), the title and the second line below it.
class CurrencyRowDelegate : public TwoLineDelegate {
public:
    explicit CurrencyRowDelegate(QObject* parent)
        : TwoLineDelegate(
            Look { currencyRowHeight, QMargins(16, 6, 16, 6), 24, 40, CurrenciesPage::subtitleRole, false },
            parent)
    {
    }

protected:
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem&,
        const QModelIndex& index) const override
    {
        const bool isMain = index.data(currencyIsMainRole).toBool();
        quv::QuvSymbols::paint(*painter, icon, isMain ? currencyStarGlyph : currencyStarOutlineGlyph,
            isMain ? quv::C::amber() : quv::C::muted());
    }
};

} // namespace

CurrenciesPage::CurrenciesPage(QWidget* parent)
    : ListPage(CurrencyTexts::title.of(ContextX::l(parent)),
        Names { QStringLiteral("currenciesPage"), QStringLiteral("currenciesAppBar"),
            QStringLiteral("currencies.list"), QStringLiteral("currencies.add") },
        CurrencyTexts::add.of(ContextX::l(parent)), parent)
{
    const L& texts = l();

    // The subtitle cell below reads the language and the main symbol through this pointer each
    // time it is asked, so the model stores neither and _render need only announce a change.
    QPointer<CurrenciesPage> self(this);
    // A single column: the title is its normal text, and the subtitle and main flag travel as
    // extra roles for the delegate to read.
    std::vector<RowColumn<db::Currency>> columns;
    columns.emplace_back(
        CurrencyTexts::title.of(texts), [](const db::Currency& c) { return QVariant(rowTitle(c)); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::Currency>::Cell>> {
            { subtitleRole,
                [self](const db::Currency& c) {
                    if (!self)
                        return QVariant();
                    return QVariant(rowSubtitle(self->l(), c, self->settings().currency()));
                } },
            { currencyIsMainRole, [](const db::Currency& c) { return QVariant(c.isMain == 1); } },
        });
    _model = new RowModel<db::Currency>(std::move(columns), this);
    setRows(_model, new CurrencyRowDelegate(nullptr));
    QListView* rows = list();
    // The tapped row stays marked while its dialog is open.
    rows->setSelectionMode(QAbstractItemView::SingleSelection);
    // A shop has a handful of currencies: the list is as tall as its rows and the page scrolls.
    rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Takes no space until _take knows the number of rows.
    rows->setFixedHeight(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("currencies.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    // Room under the defaults for the floating add button.
    bodyColumn->setContentsMargins(0, 0, 0, currencyAddRoom);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(rows);

    _defaults = new QWidget;
    _defaults->setObjectName(QStringLiteral("currencies.defaults"));
    auto* defaultsColumn = new QVBoxLayout(_defaults);
    defaultsColumn->setContentsMargins(16, 8, 16, 16);
    auto* heading = new QLabel(CurrencyTexts::defaultsHeading.of(texts));
    quv::QuvTextStyle headingStyle = ThemeText::titleSmall();
    headingStyle.weight = 700;
    headingStyle.applyTo(heading);
    defaultsColumn->addWidget(heading);
    auto* hint = new QLabel(CurrencyTexts::defaultsHint.of(texts));
    quv::QuvTextStyle hintStyle = ThemeText::bodySmall();
    hintStyle.colour = quv::C::muted();
    hintStyle.applyTo(hint);
    hint->setWordWrap(true);
    defaultsColumn->addWidget(hint);
    auto* form = new QFormLayout;
    for (const int type : docTypes) {
        auto* field = new QComboBox;
        field->setObjectName(QStringLiteral("defCur.") + QString::number(type));
        field->setAccessibleName(docTypeName(texts, type));
        // activated reports choices by the user alone, so filling the boxes in _renderDefaults
        // never writes a setting. The first entry carries 0, which stores the main currency as the
        // default.
        connect(field, &QComboBox::activated, this, [this, field, type](int index) {
            const qint64 chosen = field->itemData(index).toLongLong();
            settings().setDefaultCurrency(type, chosen);
        });
        form->addRow(docTypeName(texts, type), field);
        _defaultFields.insert(type, field);
    }
    defaultsColumn->addLayout(form);
    bodyColumn->addWidget(_defaults);
    // Hidden until _renderDefaults sees more than one currency.
    _defaults->hide();
    bodyColumn->addStretch(1);
    // The body gets its layout and contents first, because QScrollArea needs the layout to be in
    // place when the widget is set.
    scroll->setWidget(body);
    setBody(scroll);

    // A new main symbol and chosen defaults show at once.
    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::changed, this, &CurrenciesPage::_render);
}

void CurrenciesPage::open(QWidget* from)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return;
    nav->push(new CurrenciesPage(nav));
}

QString CurrenciesPage::rowTitle(const db::Currency& currency)
{
    const QString sym = currency.code;
    if (sym.isEmpty())
        return currency.aNa;
    // "Dollar" with the code "USD" becomes "Dollar  (USD)".
    return currency.aNa + QStringLiteral("  (") + sym + QLatin1Char(')');
}

QString CurrenciesPage::rowSubtitle(const L& l, const db::Currency& currency, const QString& mainSym)
{
    if (currency.isMain == 1)
        return CurrencyTexts::mainCurrency.of(l);
    return Money::rateQuote(Money::symbol(currency, mainSym), mainSym, currency.price);
}

// Reads without repairing: a stored 7 shows as 7 while currency 7 is live and not main, and as 0
// once it is deleted or made main, but the setting keeps its 7.
qint64 CurrenciesPage::shownDefault(const Settings& settings, const std::vector<db::Currency>& live, int type)
{
    const qint64 stored = settings.defaultCurrency(type);
    if (stored <= 0)
        return 0;
    for (const db::Currency& c : live) {
        if (c.cid == stored)
            return c.isMain == 1 ? 0 : stored;
    }
    return 0;
}

// Subscribes to the live currencies; each delivery is a full list that replaces the rows. The weak
// pointer turns a delivery after the page is gone into nothing.
void CurrenciesPage::load()
{
    QPointer<CurrenciesPage> self(this);
    keep(db().ledger().watchCurrencies(
        this,
        [self](const std::vector<db::Currency>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

// The model is filled first, since both the height and the defaults are read back from it.
void CurrenciesPage::_take(const std::vector<db::Currency>& rows)
{
    _model->setRows(rows);
    // The list never scrolls by itself, so it must be exactly as tall as its rows: 4 rows give 4 *
    // 60 = 240 pixels.
    list()->setFixedHeight(_model->rowCount() * currencyRowHeight);
    _renderDefaults();
}

// Runs when the scope reports a change, such as another main symbol. The rows themselves are the
// same, so it has the views read their texts again instead of resetting the model.
void CurrenciesPage::_render()
{
    // The subtitles read the main symbol when drawn.
    if (!_model->rows().empty())
        emit _model->dataChanged(_model->index(0, 0), _model->index(_model->rowCount() - 1, 0));
    list()->viewport()->update();
    _renderDefaults();
}

// Brings the section in line with the current rows and settings. It is called after new rows and
// after scope changes, so it must give the same result when repeated.
void CurrenciesPage::_renderDefaults()
{
    const std::vector<db::Currency>& live = _model->rows();
    _defaults->setVisible(live.size() > 1);
    const L& texts = l();
    // The main currency appears once, as the "system currency" entry with id 0; the loop skips its
    // own row so that it is not offered twice.
    QList<QPair<QString, qint64>> entries { { CurrencyTexts::systemCurrency.of(texts), 0 } };
    for (const db::Currency& c : live) {
        if (c.isMain != 1)
            entries.append({ c.aNa, c.cid });
    }
    for (const int type : docTypes) {
        QComboBox* field = _defaultFields.value(type);
        // Keeps the refill and the new selection from sending signals as if something had been
        // chosen.
        const QSignalBlocker quiet(field);
        // Compares count, order, names and ids, and refills a box just when one differs. Checking
        // the count first keeps the index within both lists.
        bool same = field->count() == entries.size();
        for (int i = 0; same && i < entries.size(); ++i)
            same = field->itemText(i) == entries[i].first
                && field->itemData(i).toLongLong() == entries[i].second;
        if (!same) {
            field->clear();
            for (const auto& [text, cid] : entries)
                field->addItem(text, QVariant::fromValue<qint64>(cid));
        }
        const qint64 shown = shownDefault(settings(), live, type);
        // findData gives -1 for an id that is not in the box; max turns that into 0, the system
        // currency entry.
        field->setCurrentIndex(std::max(0, field->findData(QVariant::fromValue<qint64>(shown))));
    }
}

void CurrenciesPage::rowClicked(int row)
{
    // _edit works on its own copy of the row, so a stream update that replaces the rows while the
    // dialog is open does not affect it.
    if (const db::Currency* currency = _model->rowAt(row))
        _edit(*currency);
}

void CurrenciesPage::addClicked()
{
    _edit(std::nullopt);
}

// Reads the main currency first, because the dialog quotes the rate against its symbol, then shows
// the dialog and passes its answer to _apply. An empty `currency` means a new one and is carried
// unchanged through the steps.
void CurrenciesPage::_edit(const std::optional<db::Currency>& currency)
{
    flow()
        .then([this] { return db().ledger().mainCurrency(); })
        .then([this, currency](const std::optional<db::Currency>& main) {
            AppScope* scope = AppScope::find(this);
            // The database read takes time, and the page may have been hidden or lost its host
            // meanwhile; the dialog is then not opened.
            if (!scope || !scope->host() || !isVisible())
                throw Flow::Stop();
            const QString mainSym = Money::symbol(main, scope->settings().currency());
            auto* dialog = new CurrencyEditDialog(scope->l(), currency, mainSym, this);
            QPointer<CurrencyEditDialog> guard(dialog);
            // The answer is read from the fields when the dialog closes, together with the action
            // its button stored.
            return runDialog<CurrencyEdit>(
                *scope->host(), dialog, [guard](int) { return guard->answer(guard->action()); },
                CurrencyEdit {});
        })
        .then([this, currency](const CurrencyEdit& edit) { _apply(currency, edit); })
        .start();
}

// Drops the answer if the page is no longer visible. Remove and set-main need an existing
// currency; for a new one they just finish.
void CurrenciesPage::_apply(const std::optional<db::Currency>& currency, const CurrencyEdit& edit)
{
    if (!isVisible())
        return;
    switch (edit.action) {
    case CurrencyEdit::Action::cancel:
        return done();
    case CurrencyEdit::Action::remove:
        if (currency)
            return _delete(*currency);
        return done();
    case CurrencyEdit::Action::setMain:
        if (currency)
            return _setMain(*currency);
        return done();
    case CurrencyEdit::Action::save:
        return _save(currency, edit);
    }
}

void CurrenciesPage::_delete(const db::Currency& currency)
{
    // A currency that is the stored default of a document type is refused here, before the
    // database is asked. The database then decides for itself: a false from deleteCurrency shows
    // the "in use" message.
    for (const int type : docTypes) {
        if (settings().defaultCurrency(type) == currency.cid) {
            ContextX::snack(this, CurrencyTexts::isDefault.of(l()));
            return done();
        }
    }
    QPointer<CurrenciesPage> self(this);
    act(db().ledger().deleteCurrency(currency.cid), [self](bool deleted) {
        if (!deleted)
            ContextX::snack(self, CurrencyTexts::inUse.of(self->l()));
        self->done();
    });
}

// Makes a currency the main one in four steps: check that no data depends on the present one, ask
// the user, change it, then bring the settings in line. The check comes before the question so
// that nobody confirms a change that is then refused.
void CurrenciesPage::_setMain(const db::Currency& currency)
{
    // Copied because the later steps run after this call has returned, when the caller's currency
    // may be gone.
    const qint64 cid = currency.cid;
    // The Arabic question mark in both languages.
    const QString question
        = CurrencyTexts::setMain.of(l()) + QStringLiteral(": ") + currency.aNa + QChar(0x061F);
    flow()
        .then([this] { return db().ledger().hasMainCurrencyData(); })
        .then([this, question](bool held) {
            if (held) {
                ContextX::snack(this, CurrencyTexts::mainLocked.of(l()));
                done();
                throw Flow::Finish();
            }
            return confirm(control(), question);
        })
        .then([this, cid](bool yes) {
            if (!yes) {
                done();
                throw Flow::Stop();
            }
            return db().ledger().setMainCurrency(cid);
        })
        .then([this, cid](bool changed) {
            // The change can still be refused although the first check passed, for example if data
            // was added while the question was open.
            if (!changed) {
                ContextX::snack(this, CurrencyTexts::mainLocked.of(l()));
                done();
                throw Flow::Finish();
            }
            Settings& s = settings();
            // Defaults naming the new main currency go back to 0. Were a 5 left there,
            // shownDefault would hide it for now, but it would come back as the default once
            // another currency became main, and _delete would refuse currency 5 meanwhile.
            for (const int type : docTypes) {
                if (s.defaultCurrency(type) == cid)
                    s.setDefaultCurrency(type, 0);
            }
            return Money::syncSymbol(db(), s);
        })
        .then([this] { done(); })
        .start();
}

// Turns the raw dialog texts into a row, saves it and, for the main currency, updates the symbol
// setting. A name that is blank after trimming saves nothing.
void CurrenciesPage::_save(const std::optional<db::Currency>& currency, const CurrencyEdit& edit)
{
    const QString aNa = edit.aNa.trimmed();
    if (aNa.isEmpty())
        return done();
    const bool isMain = currency && currency->isMain == 1;
    db::CListCompanion row;
    // The id is set when editing an existing currency and stays unset for a new one.
    if (currency)
        row.cid = currency->cid;
    row.aNa = aNa;
    row.eNa = edit.eNa.trimmed();
    row.code = edit.code.trimmed();
    // The main currency is the unit the others are measured in, so its rate is fixed at 1. For the
    // others a rate of 0 or below becomes 1: 0.27 stays 0.27, -3 is stored as 1.
    row.price = isMain ? 1.0 : (edit.rate > 0 ? edit.rate : 1.0);
    // A count of decimals out of any sensible range counts as not a number.
    const std::optional<double> decimals = Fmt::parse(edit.decimals);
    // A parsed 2.6 is rounded to 3; text that is no number, or a value such as 1e13, gives 2. The
    // bound is tested before llround so that the result fits into 64 bits.
    row.subCnt = decimals && std::abs(*decimals) <= 1e12 ? qint64(std::llround(*decimals)) : qint64(2);
    flow()
        .then([this, row] { return db().ledger().saveCurrency(row); })
        .then([this, isMain](qint64) {
            if (!isMain) {
                done();
                throw Flow::Finish();
            }
            // A new symbol or name of the main currency reaches the setting "currency".
            return Money::syncSymbol(db(), settings());
        })
        .then([this] { done(); })
        .start();
}

} // namespace tavlo
