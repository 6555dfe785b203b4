/*
 * Offers two currency pickers that report the user's choice through a callback. `CurrencyField`
 * reads the currencies from the ledger itself, asynchronously, and fills its combo when the answer
 * arrives; `CurrencyDropdown` gets its list from the caller and refills at once. Both keep the
 * combo entries in the order of their `_currencies`, so that a combo index finds the currency, and
 * both color a choice that is not the main currency. A choice does not change the stored `_cid`:
 * the caller sets it through `setCid` or `update`.
 */
#include "tavlo/ui/currency/currency_pickers.h"

#include "quv_ui/src/type.h"
#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/money_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// The index of `cid` among `rows`, else the first.
int currencyIndexOf(const std::vector<db::Currency>& rows, qint64 cid)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].cid == cid)
            return int(i);
    }
    // An unknown id falls back to the first row. For an empty list this index points at nothing,
    // so callers must rule that case out before they use it; `_apply` and `_refresh` both return
    // early.
    return 0;
}

} // namespace

CurrencyField::CurrencyField(qint64 cid, OnCurrency onChanged, QWidget* parent)
    : QWidget(parent)
    , _cid(cid)
    , _onChanged(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _caption = new QLabel(this);
    _caption->setObjectName(QStringLiteral("currencyLabel"));
    column->addWidget(_caption);
    _combo = new QComboBox(this);
    _combo->setObjectName(QStringLiteral("currencyCombo"));
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width follows the minimum length of 8 characters instead of the longest entry, so a long
    // currency name cannot stretch the form. The popup list cuts such names at the right.
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _combo->setMinimumContentsLength(8);
    _combo->view()->setTextElideMode(Qt::ElideRight);
    _caption->setBuddy(_combo);
    column->addWidget(_combo);
    // `activated` fires only for a choice by the user, so filling the combo or setting its index
    // from code never calls `_onChanged`.
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || size_t(index) >= _currencies.size())
            return;
        // A copy, since the callback may lead to a new list replacing `_currencies` while it still
        // uses the currency.
        const db::Currency chosen = _currencies[size_t(index)];
        if (_onChanged)
            _onChanged(chosen);
    });
    // Hidden until `_apply` finds at least two currencies.
    _caption->hide();
    _combo->hide();
}

void CurrencyField::setCid(qint64 cid)
{
    // Reads the list again even when the id is unchanged, so this also serves as a reload.
    _cid = cid;
    _load();
}

qint64 CurrencyField::shownCid() const
{
    const int index = _combo->currentIndex();
    // Tests the combo's own hidden flag instead of `isVisible()`, which would also be false while
    // a parent is not on screen. A filled field therefore still reports its id then.
    if (_combo->isHidden() || index < 0 || size_t(index) >= _currencies.size())
        return 0;
    return _currencies[size_t(index)].cid;
}

void CurrencyField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first read waits for the first show, when the widget sits in its screen and the scope
    // can be found from it. Later shows do not read again; only `setCid` does.
    if (!_loadedOnce) {
        _loadedOnce = true;
        _load();
    }
}

void CurrencyField::_load()
{
    AppScope* scope = AppScope::find(this);
    if (!scope)
        return;
    // Only the answer of the latest read is shown.
    const int load = ++_loads;
    // Two quick calls of `setCid` start reads 1 and 2. When the answer of read 1 comes, `_loads`
    // is already 2, so that answer is dropped and cannot overwrite the newer one, in whatever
    // order they arrive.
    Flow(this, [this](std::exception_ptr error) { ContextX::snackError(this, error); })
        .whileCurrent([this, load] { return load == _loads; })
        .then([scope] { return scope->db().ledger().currencies(); })
        .then([this](std::vector<db::Currency> rows) { _apply(std::move(rows)); })
        .start();
}

void CurrencyField::_apply(std::vector<db::Currency> rows)
{
    _currencies = std::move(rows);
    // With a single currency there is nothing to choose, so caption and combo both stay hidden.
    const bool shown = _currencies.size() >= 2;
    _caption->setVisible(shown);
    _combo->setVisible(shown);
    if (!shown)
        return;
    const L* l = AppScope::find(this) ? &AppScope::find(this)->l() : nullptr;
    _caption->setText(inLang(l, MoneyTexts::currency));
    _combo->setAccessibleName(_caption->text());
    // Clearing and filling moves the current index. The blocker keeps those steps from anyone
    // listening to the combo through `combo()`.
    const QSignalBlocker quiet(_combo);
    _combo->clear();
    for (const db::Currency& c : _currencies) {
        QString entry = c.aNa;
        // Rates are counted in the main currency, so its own entry goes without one.
        if (c.isMain != 1)
            entry += QStringLiteral("  (") + Money::rateText(c.price) + u')';
        _combo->addItem(entry, c.cid);
    }
    const int index = currencyIndexOf(_currencies, _cid);
    _combo->setCurrentIndex(index);
    _tinted = _currencies[size_t(index)].isMain != 1;
    _combo->setStyleSheet(_tinted
            ? QStringLiteral("QComboBox { background-color: %1; }").arg(Foreign::soft().name(QColor::HexArgb))
            : QString());
}

CurrencyDropdown::CurrencyDropdown(
    std::vector<db::Currency> currencies, qint64 cid, OnCurrency onChanged, bool tinted, QWidget* parent)
    : QWidget(parent)
    , _currencies(std::move(currencies))
    , _cid(cid)
    , _onChanged(std::move(onChanged))
    , _tinted(tinted)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _box = new QWidget(this);
    _box->setAttribute(Qt::WA_StyledBackground);
    auto* inner = new QHBoxLayout(_box);
    inner->setContentsMargins(6, 0, 2, 0);
    _combo = new QComboBox(_box);
    _combo->setObjectName(QStringLiteral("currencyDropdown"));
    _combo->setFrame(false);
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    inner->addWidget(_combo);
    outer->addWidget(_box);
    // Taken before the first `_refresh`, which may already apply the foreign look. These copies
    // are what brings the plain look back later.
    _plainFont = _combo->font();
    _plainPalette = _combo->palette();
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || size_t(index) >= _currencies.size())
            return;
        // A copy, because the callback may call `update`, which replaces `_currencies` on the
        // spot.
        const db::Currency chosen = _currencies[size_t(index)];
        if (_onChanged)
            _onChanged(chosen);
    });
    _refresh();
}

// Hides `QWidget::update()` for callers that hold this type; a repaint request has to go through
// the base class.
void CurrencyDropdown::update(std::vector<db::Currency> currencies, qint64 cid)
{
    _currencies = std::move(currencies);
    _cid = cid;
    _refresh();
}

qint64 CurrencyDropdown::shownCid() const
{
    const int index = _combo->currentIndex();
    if (index < 0 || size_t(index) >= _currencies.size())
        return 0;
    return _currencies[size_t(index)].cid;
}

void CurrencyDropdown::_refresh()
{
    // One currency is enough to show this picker, unlike `CurrencyField`, which needs two.
    setVisible(!_currencies.empty());
    const QSignalBlocker quiet(_combo);
    _combo->clear();
    for (const db::Currency& c : _currencies)
        _combo->addItem(c.code.isEmpty() ? c.aNa : c.code, c.cid);
    // The cleared combo has the index -1, so `shownCid` gives 0 from here on.
    if (_currencies.empty()) {
        _marked = false;
        return;
    }
    const int index = currencyIndexOf(_currencies, _cid);
    _combo->setCurrentIndex(index);
    _marked = _tinted && _currencies[size_t(index)].isMain != 1;
    // The style sheet below selects the box by this name, with the dot escaped, so its border and
    // fill are not inherited by the combo inside. The name also tells whether the mark is on.
    _box->setObjectName(_marked ? QStringLiteral("currency.foreign") : QString());
    if (_marked) {
        _box->setStyleSheet(
            QStringLiteral("QWidget#currency\\.foreign { background-color: %1; border: 1px solid %2; "
                           "border-radius: 8px; }")
                .arg(Foreign::soft().name(QColor::HexArgb), Foreign::border().name(QColor::HexArgb)));
        quv::T::bold(15, Foreign::ink()).applyTo(_combo);
        // Starts from the combo's current palette, so only the two text colors differ from it.
        QPalette pal = _combo->palette();
        pal.setColor(QPalette::ButtonText, Foreign::ink());
        pal.setColor(QPalette::Text, Foreign::ink());
        _combo->setPalette(pal);
    } else {
        // Undoes each part of the mark, as an `update` can move the picker from a foreign currency
        // back to the main one.
        _box->setStyleSheet(QString());
        _combo->setFont(_plainFont);
        _combo->setPalette(_plainPalette);
    }
}

} // namespace tavlo
