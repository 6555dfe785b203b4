/*
 * Builds two store drop-downs, one that picks a store and one that filters by store, and the texts
 * for a store's name and stock. In both widgets wantedValue() works out which entry the owner's
 * data calls for, fill() rebuilds the entries and selects one, and shownValue() reads the
 * selection back from the combo. update() compares the wanted value and the number of stores with
 * those of the last fresh start, and so decides whether the user's selection survives. The owner's
 * callback hangs on the combo's activated signal, which follows a user's choice and not a
 * selection made in code.
 */
#include "tavlo/ui/controls/store_widgets.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/ui/controls/controls_look.h"
#include "tavlo/ui/controls/lang_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

// The kit's store (warehouse) glyph.
constexpr char32_t storeGlyph = 0xEBB8;

bool storeListed(const std::vector<db::Store>& stores, qint64 wid)
{
    return std::any_of(stores.begin(), stores.end(), [wid](const db::Store& s) { return s.wid == wid; });
}

// A store's name on one line.
QString storeEntryText(const db::Store& store)
{
    QString text = store.aNa;
    // Swaps character for character, so a name with "\r\n" in it gets two spaces there.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

QComboBox* storeCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // The width hint comes from the minimum length of 6 characters and not from the longest name,
    // so one long store name cannot widen the whole form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    combo->view()->setTextElideMode(Qt::ElideRight);
    return combo;
}

// Puts the entry whose value is `value` on screen, without a signal; -1 index when none is.
void storeSelect(QComboBox* combo, std::optional<qint64> value)
{
    const QSignalBlocker quiet(combo);
    // findData() gives -1 for a value without an entry, so an unlisted store leaves the combo
    // blank instead of on a wrong one.
    combo->setCurrentIndex(value ? combo->findData(QVariant::fromValue(*value)) : -1);
}

} // namespace

QString storeName(const std::vector<db::Store>& stores, qint64 wid)
{
    for (const db::Store& s : stores) {
        if (s.wid == wid)
            return s.aNa;
    }
    return {};
}

QString stockText(const L* l, double quantity, bool weighed, int decimals, const QString& unit)
{
    QString text = inLang(l, "In stock", "المتوفر") + QStringLiteral(": ")
        + ltrIsolate(Fmt::qtyOf(quantity, weighed, decimals));
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

StoreField::StoreField(std::vector<db::Store> stores, std::optional<qint64> wid, const QString& label,
    OnStore onChanged, bool enabled, std::optional<QString> noneText, QWidget* parent)
    : QWidget(parent)
    , _stores(std::move(stores))
    , _wid(wid)
    , _onChanged(std::move(onChanged))
    , _noneText(std::move(noneText))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _caption = new QLabel(label, this);
    _caption->setObjectName(QStringLiteral("storeFieldLabel"));
    column->addWidget(_caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new quv::QuvGlyph(storeGlyph, look::sub(), 20, this));
    _combo = storeCombo(this, QStringLiteral("storeField"));
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _combo->setAccessibleName(label);
    _caption->setBuddy(_combo);
    row->addWidget(_combo, 1);
    column->addLayout(row);
    // The signal also comes when the user picks the entry already on screen, so the callback can
    // get the same value twice in a row.
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _combo->itemData(index);
        if (value.isValid() && _onChanged)
            _onChanged(value.toLongLong());
    });
    setEnabled(enabled);
    _startedWith = wantedValue();
    _startedCount = _stores.size();
    fill(_startedWith);
}

// The order is the rule: the owner's store if listed, then the none entry, then the first store.
// With stores 3 and 5 and a wid of 9, the field shows 0 if it has a none text, else 3. Without
// stores or a none text there is no value and the combo stays blank.
std::optional<qint64> StoreField::wantedValue() const
{
    if (_wid && storeListed(_stores, *_wid))
        return *_wid;
    if (_noneText)
        return 0;
    if (!_stores.empty())
        return _stores.front().wid;
    return std::nullopt;
}

void StoreField::update(std::vector<db::Store> stores, std::optional<qint64> wid)
{
    // Must be read before fill(), which clears the combo and the user's selection with it.
    const std::optional<qint64> onScreen = shownValue();
    _stores = std::move(stores);
    _wid = wid;
    const std::optional<qint64> wanted = wantedValue();
    // With stores 3 and 5 and wid 3, a user's pick of 5 survives an update that brings wid 3
    // again, since the wanted value is still 3. An update with wid 5, or with a third store,
    // starts afresh.
    if (wanted != _startedWith || _stores.size() != _startedCount) {
        _startedWith = wanted;
        _startedCount = _stores.size();
        fill(wanted);
        return;
    }
    // Same start: the names may have changed, the user's selection stays where it still can.
    const bool kept = onScreen && ((*onScreen == 0 && _noneText) || storeListed(_stores, *onScreen));
    // If store 5 was on screen and 7 has taken its place, the count is still 2 but 5 is no longer
    // listed, so the field goes back to the wanted value.
    fill(kept ? onScreen : wanted);
}

void StoreField::fill(std::optional<qint64> select)
{
    // A combo makes the first entry added to it current, so the clearing and filling need the
    // blocker as much as the selecting does.
    const QSignalBlocker quiet(_combo);
    _combo->clear();
    if (_noneText)
        _combo->addItem(*_noneText, QVariant::fromValue(qint64(0)));
    for (const db::Store& s : _stores)
        _combo->addItem(storeEntryText(s), QVariant::fromValue(s.wid));
    storeSelect(_combo, select);
}

std::optional<qint64> StoreField::shownValue() const
{
    const QVariant value = _combo->currentData();
    if (!value.isValid())
        return std::nullopt;
    return value.toLongLong();
}

StoreFilter::StoreFilter(
    const L* l, std::vector<db::Store> stores, std::optional<qint64> wid, OnStore onChanged, QWidget* parent)
    : QWidget(parent)
    , _l(l)
    , _stores(std::move(stores))
    , _wid(wid)
    , _onChanged(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new quv::QuvGlyph(storeGlyph, look::sub(), 18, this));
    _caption = new QLabel(inLang(_l, "Store", "المستودع"), this);
    _caption->setObjectName(QStringLiteral("storeFilterLabel"));
    row->addWidget(_caption);
    _combo = storeCombo(this, QStringLiteral("storeFilter"));
    _combo->setAccessibleName(_caption->text());
    _caption->setBuddy(_combo);
    row->addWidget(_combo, 1);
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _combo->itemData(index);
        if (!value.isValid() || !_onChanged)
            return;
        const qint64 wid = value.toLongLong();
        // The -1 of "All stores" stays inside the widget; the owner gets an empty optional for it.
        _onChanged(wid < 0 ? std::nullopt : std::optional<qint64>(wid));
    });
    _startedWith = wantedValue();
    _startedCount = _stores.size();
    fill(_startedWith);
}

qint64 StoreFilter::wantedValue() const
{
    // No wid and an unlisted wid both give -1, so a store that has left the list widens the filter
    // to all stores.
    return _wid && storeListed(_stores, *_wid) ? *_wid : -1;
}

void StoreFilter::update(std::vector<db::Store> stores, std::optional<qint64> wid)
{
    const qint64 onScreen = shownValue();
    _stores = std::move(stores);
    _wid = wid;
    const qint64 wanted = wantedValue();
    if (wanted != _startedWith || _stores.size() != _startedCount) {
        _startedWith = wanted;
        _startedCount = _stores.size();
        fill(wanted);
        return;
    }
    // A negative value is "All stores", which fill() adds each time, so that choice can be kept
    // without looking in the list. A store id is kept while it is listed.
    fill(onScreen < 0 || storeListed(_stores, onScreen) ? onScreen : wanted);
}

void StoreFilter::fill(qint64 select)
{
    const QSignalBlocker quiet(_combo);
    _combo->clear();
    _combo->addItem(inLang(_l, "All stores", "كل المستودعات"), QVariant::fromValue(qint64(-1)));
    for (const db::Store& s : _stores)
        _combo->addItem(storeEntryText(s), QVariant::fromValue(s.wid));
    storeSelect(_combo, select);
}

qint64 StoreFilter::shownValue() const
{
    const QVariant value = _combo->currentData();
    return value.isValid() ? value.toLongLong() : -1;
}

} // namespace tavlo
