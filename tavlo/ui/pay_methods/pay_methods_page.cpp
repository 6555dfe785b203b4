/*
 * Shows the pay methods grouped by kind and writes the user's changes to the ledger. load() starts
 * a watch whose answers go to _take(), which keeps the sections and rebuilds their rows. The
 * switches, the add dialog and the defaults button write through savePayMethod() and leave the
 * shown list alone, which changes when the watch answers. The country setting decides which
 * defaults the button adds, and _renderCountry() keeps the drop-down and the button's text in step
 * with it.
 */
#include "tavlo/ui/pay_methods/pay_methods_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/pay_methods_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/pay_methods/pay_method_add_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace PayT = PayMethodsTexts;

constexpr char32_t payCashGlyph = 0xF17E; // point_of_sale
constexpr char32_t payCardGlyph = 0xE870; // credit_card
constexpr char32_t payWalletGlyph = 0xE850; // account_balance_wallet
// sectionKinds() starts with these, in this order, so their sections exist even without a method.
constexpr int payFixedKinds[] = { 37, 27, 7 };

char32_t payKindGlyph(int tp)
{
    switch (tp) {
    case 37:
        return payCashGlyph;
    case 27:
        return payCardGlyph;
    // Every other kind shares the wallet icon, also 50, to which kindTitle() gives a title of its
    // own.
    default:
        return payWalletGlyph;
    }
}

// One method's row: the kind's icon, the Arabic name and its switch.
QWidget* payMethodRow(const db::PayMethod& method, QCheckBox** box)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("payMethod.row.") + QString::number(method.natId));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(12);
    line->addWidget(new quv::QuvGlyph(payKindGlyph(int(method.tp)), quv::C::muted(), 22));
    auto* name = new QLabel(method.aNa);
    name->setObjectName(QStringLiteral("payMethod.name"));
    // The stretch gives the name all spare width, which puts the switches of all rows at the right
    // or left end, by layout direction.
    line->addWidget(name, 1);
    *box = new QCheckBox;
    (*box)->setObjectName(QStringLiteral("payMethod.active.") + QString::number(method.natId));
    (*box)->setAccessibleName(method.aNa);
    (*box)->setChecked(method.isActive == 1);
    line->addWidget(*box);
    return row;
}

} // namespace

// The texts come through `parent`, because the base class is not built yet while its arguments are
// worked out.
PayMethodsPage::PayMethodsPage(QWidget* parent)
    : ListPage(PayT::title.of(ContextX::l(parent)),
        Names { QStringLiteral("payMethodsPage"), QStringLiteral("payMethodsAppBar"), QString(),
            QStringLiteral("payMethods.add") },
        PayT::add.of(ContextX::l(parent)), parent)
{
    // The page catches nothing: every failure is the application's.
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("payMethods.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 96);
    bodyColumn->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* countryCaption = new QLabel(PayT::country.of(texts));
    top->addWidget(countryCaption);
    _country = new QComboBox;
    _country->setObjectName(QStringLiteral("payMethods.country"));
    _country->setAccessibleName(PayT::country.of(texts));
    // The item data are the values written to the setting. _renderCountry() falls back to index 2,
    // so "Other" has to stay the third entry.
    _country->addItem(PayT::syria.of(texts), QStringLiteral("SY"));
    _country->addItem(PayT::saudi.of(texts), QStringLiteral("SA"));
    _country->addItem(PayT::other.of(texts), QString(QLatin1String("")));
    countryCaption->setBuddy(_country);
    // `activated` comes from the user's choice only and not from setCurrentIndex(), so
    // _renderCountry() cannot write the setting back.
    connect(_country, &QComboBox::activated, this, [this](int index) {
        // The settings tell their listeners; the button follows through `changed`.
        settings().setCountry(_country->itemData(index).toString());
        // Called directly as well, since the connection to `changed` exists only when a scope was
        // found.
        _renderCountry();
    });
    top->addWidget(_country, 1);
    _defaults = new QPushButton;
    _defaults->setObjectName(QStringLiteral("payMethods.defaults"));
    _defaults->setProperty("quvKind", QStringLiteral("tonal"));
    connect(_defaults, &QPushButton::clicked, this, &PayMethodsPage::_addDefaults);
    top->addWidget(_defaults);
    bodyColumn->addLayout(top);

    _sectionColumn = new QVBoxLayout;
    _sectionColumn->setSpacing(12);
    bodyColumn->addLayout(_sectionColumn);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // The methods are switches in sections, not rows of a list.
    setBody(scroll);

    // Both calls need the widgets built above: _renderCountry() the drop-down and the button,
    // _take() the section column. The empty list already creates the three fixed sections, which
    // later answers fill.
    _renderCountry();
    // Until the first answer the list counts as empty.
    _take({});
    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::changed, this, &PayMethodsPage::_renderCountry);
}

void PayMethodsPage::open(QWidget* from)
{
    // The navigator is passed as the parent, so the constructor can find the texts through it.
    if (Navigator* nav = Navigator::of(from))
        nav->push(new PayMethodsPage(nav));
}

// _addDefaults() recognises a method by its Arabic name. After a change of spelling here, the
// button would add the method again where the old name is in use.
std::vector<PayMethodsPage::DefaultMethod> PayMethodsPage::defaultsFor(const QString& country)
{
    if (country == QLatin1String("SY"))
        return {
            { QStringLiteral("شام كاش"), QStringLiteral("Sham Cash"), 7 },
            { QStringLiteral("سيرياتيل كاش"), QStringLiteral("Syriatel Cash"), 7 },
            { QStringLiteral("MTN كاش"), QStringLiteral("MTN Cash"), 7 },
            { QStringLiteral("فيزا"), QStringLiteral("Visa"), 27 },
            { QStringLiteral("ماستركارد"), QStringLiteral("MasterCard"), 27 },
        };
    if (country == QLatin1String("SA"))
        return {
            { QStringLiteral("مدى"), QStringLiteral("mada"), 27 },
            { QStringLiteral("فيزا"), QStringLiteral("Visa"), 27 },
            { QStringLiteral("ماستركارد"), QStringLiteral("MasterCard"), 27 },
            { QStringLiteral("STC Pay"), QStringLiteral("STC Pay"), 7 },
            { QStringLiteral("Apple Pay"), QStringLiteral("Apple Pay"), 27 },
        };
    return {
        { QStringLiteral("فيزا"), QStringLiteral("Visa"), 27 },
        { QStringLiteral("ماستركارد"), QStringLiteral("MasterCard"), 27 },
    };
}

QString PayMethodsPage::countryName(const L& l, const QString& country)
{
    if (country == QLatin1String("SY"))
        return PayT::syria.of(l);
    if (country == QLatin1String("SA"))
        return PayT::saudi.of(l);
    return PayT::other.of(l);
}

QString PayMethodsPage::kindTitle(const L& l, int tp)
{
    switch (tp) {
    case 37:
        return PayT::cashBox.of(l);
    case 27:
        return PayT::card.of(l);
    case 50:
        return PayT::delivery.of(l);
    default:
        return PayT::wallet.of(l);
    }
}

std::vector<int> PayMethodsPage::sectionKinds(const std::vector<db::PayMethod>& methods)
{
    // With method 3 of kind 12 and method 5 of kind 50 the result is 37, 27, 7, 12, 50, whatever
    // order the methods came in. The sort works on a copy, so the caller's list keeps its order.
    std::vector<int> kinds(std::begin(payFixedKinds), std::end(payFixedKinds));
    std::vector<db::PayMethod> byKey = methods;
    std::stable_sort(byKey.begin(), byKey.end(),
        [](const db::PayMethod& a, const db::PayMethod& b) { return a.natId < b.natId; });
    for (const db::PayMethod& m : byKey) {
        if (std::find(kinds.begin(), kinds.end(), int(m.tp)) == kinds.end())
            kinds.push_back(int(m.tp));
    }
    return kinds;
}

QList<FoldSection*> PayMethodsPage::sections() const
{
    // Walks _order because the map iterates by key, which would give 7, 27, 37.
    QList<FoldSection*> out;
    for (const int tp : _order)
        out << _sections.value(tp);
    return out;
}

QCheckBox* PayMethodsPage::switchOf(qint64 natId) const
{
    // The name must match the one payMethodRow() gives to the switch.
    return findChild<QCheckBox*>(QStringLiteral("payMethod.active.") + QString::number(natId));
}

void PayMethodsPage::load()
{
    // The guarded pointer turns an answer that comes after the page is gone into nothing.
    QPointer<PayMethodsPage> self(this);
    keep(db().ledger().watchPayMethods(
        this,
        [self](const std::vector<db::PayMethod>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void PayMethodsPage::addClicked()
{
    _add();
}

void PayMethodsPage::_renderCountry()
{
    const QString country = settings().country();
    const L& texts = l();
    const int index = _country->findData(country);
    {
        // Keeps the drop-down quiet while it follows the setting, so that showing a value does not
        // pass for a choice. The block ends the silence before the button is updated.
        const QSignalBlocker quiet(_country);
        // A value the drop-down does not offer shows as "Other", as the button names it.
        _country->setCurrentIndex(index >= 0 ? index : 2);
    }
    _defaults->setText(PayT::addDefaults.of(texts) + countryName(texts, country));
}

// Brings the page in line with a new list in three passes: drop the sections whose kind is gone,
// create missing sections and refill the rows of each, then put the sections in order. A section
// lives on from one answer to the next as long as its kind does, so only its rows are replaced.
void PayMethodsPage::_take(const std::vector<db::PayMethod>& rows)
{
    _methods = rows;
    const L& texts = l();
    const std::vector<int> kinds = sectionKinds(rows);
    // Sections of kinds that left the list go.
    for (auto it = _sections.begin(); it != _sections.end();) {
        // The fixed kinds never end up here, as sectionKinds() always returns them. The row layout
        // belongs to the section's content and dies with it, so both maps have to forget the kind
        // together. erase() returns the next entry, hence the loop without an increment of its
        // own.
        if (std::find(kinds.begin(), kinds.end(), it.key()) == kinds.end()) {
            it.value()->deleteLater();
            _rows.remove(it.key());
            it = _sections.erase(it);
        } else {
            ++it;
        }
    }
    for (const int tp : kinds) {
        std::vector<db::PayMethod> ofKind;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(ofKind),
            [tp](const db::PayMethod& m) { return int(m.tp) == tp; });
        // Sorted by key, so a method keeps its place among the others however the answer is
        // ordered.
        std::stable_sort(ofKind.begin(), ofKind.end(),
            [](const db::PayMethod& a, const db::PayMethod& b) { return a.natId < b.natId; });
        FoldSection* fold = _sections.value(tp);
        if (!fold) {
            // The holder is handed to the section once. Later answers change only the contents of
            // its layout, which _rows remembers.
            auto* holder = new QWidget;
            holder->setObjectName(QStringLiteral("payMethods.rows.") + QString::number(tp));
            auto* holderColumn = new QVBoxLayout(holder);
            holderColumn->setContentsMargins(0, 0, 0, 0);
            holderColumn->setSpacing(0);
            fold = new FoldSection(
                FoldSectionSpec(QStringLiteral("kind") + QString::number(tp), kindTitle(texts, tp))
                    .withCount(int(ofKind.size()))
                    .withChildren({ holder })
                    .withPersist(true)
                    .withCard(true));
            fold->setObjectName(QStringLiteral("payMethods.section.") + QString::number(tp));
            _sections.insert(tp, fold);
            _rows.insert(tp, holderColumn);
        }
        fold->setCount(int(ofKind.size()));
        QVBoxLayout* holderColumn = _rows.value(tp);
        // takeAt() gives up the layout item but leaves its widget a child of the holder, so both
        // are deleted. Without that, old rows would stay visible under the new ones.
        while (QLayoutItem* item = holderColumn->takeAt(0)) {
            if (QWidget* w = item->widget())
                delete w;
            delete item;
        }
        for (size_t i = 0; i < ofKind.size(); ++i) {
            // Dividers stand between rows only: three methods get two.
            if (i > 0) {
                auto* divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setFixedHeight(1);
                divider->setStyleSheet(
                    QStringLiteral("background: %1; border: none;").arg(quv::C::line().name()));
                holderColumn->addWidget(divider);
            }
            QCheckBox* box = nullptr;
            holderColumn->addWidget(payMethodRow(ofKind[i], &box));
            // Connected after payMethodRow() has set the state, so filling the list writes nothing
            // to the ledger. The lambda holds the method's key rather than its position, which may
            // differ in the next answer.
            connect(box, &QCheckBox::toggled, this,
                [this, natId = ofKind[i].natId](bool on) { _setActive(natId, on); });
        }
    }
    // The sections in their order, the new ones in their place.
    for (const int tp : kinds)
        _sectionColumn->removeWidget(_sections.value(tp));
    // The loop above only took the sections out of the layout without deleting them. Adding all of
    // them again also places a new kind ahead of an older section: kind 12 with method 3 goes
    // before kind 50 with method 5.
    for (const int tp : kinds)
        _sectionColumn->addWidget(_sections.value(tp));
    _order = kinds;
}

void PayMethodsPage::_setActive(qint64 natId, bool on)
{
    db::EmpProfCompanion row;
    // The key names an existing method. _apply() and _insertDefaults() leave it unset, as theirs
    // are new.
    row.natId = natId;
    row.isActive = on ? 1 : 0;
    QPointer<PayMethodsPage> self(this);
    act(db().ledger().savePayMethod(row), [self](qint64) { self->done(); });
}

void PayMethodsPage::_add()
{
    QPointer<PayMethodsPage> self(this);
    editInDialog([this] { return new PayMethodAddDialog(l(), this); },
        [self](const PayMethodAdd& add) { self->_apply(add); });
}

void PayMethodsPage::_apply(const PayMethodAdd& add)
{
    // Surrounding blanks are not stored, and a name of blanks only counts as empty.
    const QString aNa = add.aNa.trimmed();
    // Nothing is written without "Save", without a name, or once the page is no longer visible.
    // done() is called on this path too, as it is after a write.
    if (!add.saved || aNa.isEmpty() || !isVisible())
        return done();
    db::EmpProfCompanion row;
    row.aNa = aNa;
    row.tp = add.tp;
    QPointer<PayMethodsPage> self(this);
    act(db().ledger().savePayMethod(row), [self](qint64) { self->done(); });
}

void PayMethodsPage::_addDefaults()
{
    // Asks the ledger for the names instead of using _methods, which is empty until the watch
    // first answers.
    flow()
        .then([this] { return db().ledger().payMethods(false); })
        .then([this](const std::vector<db::PayMethod>& live) {
            QSet<QString> taken;
            for (const db::PayMethod& m : live)
                taken.insert(m.aNa);
            std::vector<DefaultMethod> missing;
            // The country is read when the names arrive, not at the click. Names must match
            // exactly: for "SA", with Visa and MasterCard present under their Arabic names, mada,
            // STC Pay and Apple Pay are left to add.
            for (const DefaultMethod& d : defaultsFor(settings().country())) {
                if (!taken.contains(d.aNa))
                    missing.push_back(d);
            }
            _insertDefaults(std::move(missing));
        })
        .start();
}

// Saves the first method and calls itself with the others after that write. Three missing methods
// give calls with 3, 2, 1 and 0 entries, and the last one calls done(). The list is passed by
// value, so each step owns what is left.
void PayMethodsPage::_insertDefaults(std::vector<DefaultMethod> rest)
{
    if (rest.empty())
        return done();
    const DefaultMethod next = rest.front();
    rest.erase(rest.begin());
    db::EmpProfCompanion row;
    row.aNa = next.aNa;
    // Defaults bring their English name along; a method from the dialog has none.
    row.eNa = next.eNa;
    row.tp = next.tp;
    // One write after the other, in the order of the list.
    flow()
        .then([this, row] { return db().ledger().savePayMethod(row); })
        .then([this, rest] { _insertDefaults(rest); })
        .start();
}

} // namespace tavlo
