/*
 * Builds and runs the card that adds or edits one item, and carries the chain of database calls
 * that saves or deletes it. The form is built once in the constructor; load() then fills in units,
 * groups, stores, stock, attributes and pictures as their answers arrive. Ids, decimals and
 * pictures live in members from which the boxes are refilled, while the number and text fields
 * hold their own values until a save reads them. Choices that affect what shows go through
 * _redraw(). Every way out made here ends in _close(), which reports the result once before the
 * page leaves the navigator.
 */
#include "tavlo/ui/items/item_edit_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/text_limits.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/item_card_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/scan_page.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/items/group_dialogs.h"
#include "tavlo/ui/items/text_limit_line.h"
#include "tavlo/ui/items/unit_row.h"
#include "tavlo/ui/pictures/item_picture_strip.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace CardT = ItemCardTexts;

namespace {

// The button shows just an icon, so the tip doubles as its accessible name. It has no parent yet;
// the layout it is put into gives it one.
QToolButton* itemCardButton(char32_t glyph, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(quv::QuvSymbols::icon(glyph, quv::C::ink()));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

// A caption over its control, as the text fields of the card show them.
QWidget* itemCardLabelled(const QString& caption, QWidget* control, QWidget* suffix = nullptr)
{
    // The outer column stays reachable as box->layout(), which is how the form adds an error line
    // under the control.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(caption));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(control, 1);
    if (suffix)
        line->addWidget(suffix);
    column->addLayout(line);
    return box;
}

QWidget* itemCardPair(QWidget* first, QWidget* second)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // A message under one field makes the row taller; both fields keep to the top line.
    line->addWidget(first, 1, Qt::AlignTop);
    line->addWidget(second, 1, Qt::AlignTop);
    return row;
}

void itemCardClear(QVBoxLayout* column)
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting a
    // row's widget takes its children along; whatever must survive has to be moved out first, as
    // _fillStores() does with its fields.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
}

} // namespace

ItemEditPage::ItemEditPage(ItemEditArgs args, QWidget* parent)
    : Page(parent)
    , _args(std::move(args))
{
    setObjectName(QStringLiteral("itemEditPage"));
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    // These members are filled before _buildForm() and _redraw(), which read the title, the units,
    // the group and the decimals from them.
    if (_args.item) {
        const db::Mat& m = _args.item->mat;
        _title = m.aNa;
        _catId = m.catId;
        _uid = m.uid;
        _uid2 = m.uid2;
        _uid3 = m.uid3;
        const std::vector<qint64> ids = db::CatalogueDb::xCenterIds(m.xCenterList);
        _xIds = std::set<qint64>(ids.begin(), ids.end());
        // The decimals box offers 0 to 4, so a stored 7 becomes 4 and a negative value becomes 0.
        _digits = QString::number(std::clamp<qint64>(m.scaleDigits, 0, 4));
    } else {
        _title = CardT::add.of(texts) + QStringLiteral(" - ") + CardT::items.of(texts);
        _catId = _args.group;
        _digits = QStringLiteral("3");
        // Nothing stored to wait for.
        _picturesLoaded = true;
    }
    _buildForm();
    _redraw();
}

ItemEditPage::~ItemEditPage() = default;

QFuture<std::optional<db::ItemView>> ItemEditPage::open(QWidget* from, ItemEditArgs args)
{
    Navigator* nav = Navigator::of(from);
    if (!nav)
        return QtFuture::makeReadyFuture(std::optional<db::ItemView>());
    auto promise = std::make_shared<QPromise<std::optional<db::ItemView>>>();
    promise->start();
    // Two signals work together: finished() stores the result and destroyed() delivers it. A page
    // that goes away without finished() therefore still completes the future, with an empty
    // result.
    auto result = std::make_shared<std::optional<db::ItemView>>();
    auto* page = new ItemEditPage(std::move(args), nav);
    QObject::connect(page, &ItemEditPage::finished,
        [result](const std::optional<db::ItemView>& saved) { *result = saved; });
    QObject::connect(page, &QObject::destroyed, [promise, result] {
        promise->addResult(*result);
        promise->finish();
    });
    nav->push(page);
    return promise->future();
}

QFuture<std::optional<db::ItemView>> ItemEditPage::open(const ControlContext& ctx, const QString& code)
{
    // If the calling screen is no longer shown there is nothing to push the card onto, and the
    // caller gets an empty result at once.
    if (!ctx.shown())
        return QtFuture::makeReadyFuture(std::optional<db::ItemView>());
    ItemEditArgs args;
    args.code = code;
    return open(ctx.screen.data(), std::move(args));
}

// ---- Building

void ItemEditPage::_buildForm()
{
    const L& texts = l();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QList<QWidget*> actions;
    // A new item has no record to delete, so its bar carries no bin.
    if (!_isNew()) {
        QToolButton* remove = itemCardButton(0xE872, CardT::remove.of(texts), QStringLiteral("item.delete"));
        connect(remove, &QToolButton::clicked, this, [this] { _delete(); });
        actions << remove;
    }
    _bar = new quv::QuvAppBar(_title, quv::QuvAppBarOptions().withActions(actions));
    _bar->setObjectName(QStringLiteral("itemAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, [this] { _close(std::nullopt); });
    column->addWidget(_bar);

    auto* inner = new QWidget;
    _form = new QVBoxLayout(inner);
    _form->setContentsMargins(16, 12, 16, 24);
    _form->setSpacing(10);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    column->addWidget(new FoldHost(QStringLiteral("itemCard"), scroll), 1);

    auto* strip = new ItemPictureStrip(_pictures, {}, inner);
    // A refused change (the stored pictures not read yet) puts the card's list back.
    strip->setOnChanged([this, strip](const QStringList& pictures) {
        _changePictures(pictures);
        strip->setPictures(_pictures);
    });
    _pictureArea = strip;
    _form->addWidget(_pictureArea);

    const db::Mat* m = _args.item ? &_args.item->mat : nullptr;
    // A stored item's code wins; the code passed in the arguments, if there is one, just prefills
    // a new card.
    _code = new QLineEdit(m ? m->code : _args.code.value_or(QString()));
    _code->setObjectName(QStringLiteral("item.code"));
    _code->setLayoutDirection(Qt::LeftToRight);
    QToolButton* scan = itemCardButton(0xE4F7, CardT::scan.of(texts), QStringLiteral("item.scan"));
    connect(scan, &QToolButton::clicked, this, [this] { _scan(); });
    QWidget* codeBox = itemCardLabelled(CardT::barcode.of(texts), _code, scan);
    _codeError = textLimitLine(QStringLiteral("item.code.error"));
    codeBox->layout()->addWidget(_codeError);
    holdToTextLimit(_code, _codeError, CardT::codeTooLong, texts);
    _form->addWidget(codeBox);

    _aNa = new QLineEdit(m ? m->aNa : QString());
    _aNa->setObjectName(QStringLiteral("item.aNa"));
    auto* nameBox = itemCardLabelled(CardT::name.of(texts), _aNa);
    _nameError = textLimitLine(QStringLiteral("item.aNa.error"));
    nameBox->layout()->addWidget(_nameError);
    holdToTextLimit(_aNa, _nameError, CardT::nameTooLong, texts);
    _form->addWidget(nameBox);

    _eNa = new QLineEdit(m ? m->eNa : QString());
    _eNa->setObjectName(QStringLiteral("item.eNa"));
    auto* nameEnBox = itemCardLabelled(CardT::nameEn.of(texts), _eNa);
    _nameEnError = textLimitLine(QStringLiteral("item.eNa.error"));
    nameEnBox->layout()->addWidget(_nameEnError);
    holdToTextLimit(_eNa, _nameEnError, CardT::nameTooLong, texts);
    _form->addWidget(nameEnBox);

    _group = new QComboBox;
    _group->setObjectName(QStringLiteral("item.group"));
    _group->setPlaceholderText(CardT::noGroup.of(texts));
    connect(_group, &QComboBox::activated, this, [this](int index) {
        if (_building)
            return;
        // The entry for no group carries no data, so its QVariant is invalid and choosing it
        // clears _catId.
        const QVariant id = _group->itemData(index);
        _catId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        _redraw();
    });
    QToolButton* newGroup
        = itemCardButton(0xE145, CardT::newGroup.of(texts), QStringLiteral("item.newGroup"));
    connect(newGroup, &QToolButton::clicked, this, [this] { _newGroup(); });
    _form->addWidget(itemCardLabelled(CardT::group.of(texts), _group, newGroup));

    _service = new QCheckBox(CardT::service.of(texts));
    _service->setObjectName(QStringLiteral("item.service"));
    _service->setChecked(m && m->isMat == 11);
    connect(_service, &QCheckBox::toggled, this, [this] { _redraw(); });
    _form->addWidget(_service);

    _scale = new QCheckBox(CardT::scale.of(texts));
    _scale->setObjectName(QStringLiteral("item.scale"));
    _scale->setChecked(m && m->scaleItem == 1);
    connect(_scale, &QCheckBox::toggled, this, [this] { _redraw(); });
    _scaleRow = _scale;
    _form->addWidget(_scale);

    _digitsBox = new QComboBox;
    _digitsBox->setObjectName(QStringLiteral("item.digits"));
    // Read left to right in Arabic too: the point of "1." would otherwise move to the front.
    for (int d = 0; d <= 4; ++d)
        _digitsBox->addItem(
            ltrIsolate(QString::number(d) + QStringLiteral("  (") + Fmt::weight(1, d) + u')'), d);
    connect(_digitsBox, &QComboBox::activated, this, [this](int index) {
        if (_building)
            return;
        _digits = QString::number(_digitsBox->itemData(index).toInt());
        _redraw();
    });
    _digitsRow = itemCardLabelled(CardT::weightDecimals.of(texts), _digitsBox);
    _form->addWidget(_digitsRow);

    const QString symbol = settings().currency();
    NumFieldOptions priced;
    priced.suffix = symbol;
    _sale = new NumField(&texts, CardT::salePrice.of(texts), priced);
    _sale->setObjectName(QStringLiteral("item.sale"));
    _buy = new NumField(&texts, CardT::purchasePrice.of(texts), priced);
    _buy->setObjectName(QStringLiteral("item.buy"));
    _form->addWidget(itemCardPair(_sale, _buy));

    _open = new NumField(&texts, CardT::openingQty.of(texts));
    _open->setObjectName(QStringLiteral("item.open"));
    _form->addWidget(_open);
    // The single opening field and this box per store are both part of the form; _redraw() shows
    // at most one of them, by the number of stores.
    _storesBox = new QWidget;
    _storesBox->setObjectName(QStringLiteral("item.openings"));
    _storesColumn = new QVBoxLayout(_storesBox);
    _storesColumn->setContentsMargins(0, 0, 0, 0);
    _form->addWidget(_storesBox);
    _balanceBox = new QWidget;
    _balanceBox->setObjectName(QStringLiteral("item.balance"));
    _balanceColumn = new QVBoxLayout(_balanceBox);
    _balanceColumn->setContentsMargins(0, 0, 0, 0);
    _form->addWidget(_balanceBox);

    _taxSale = new NumField(&texts, CardT::saleTax.of(texts));
    _taxSale->setObjectName(QStringLiteral("item.taxSale"));
    _taxBuy = new NumField(&texts, CardT::purchaseTax.of(texts));
    _taxBuy->setObjectName(QStringLiteral("item.taxBuy"));
    _taxRow = itemCardPair(_taxSale, _taxBuy);
    _form->addWidget(_taxRow);

    // Only a stored item's numbers go through _keep(). On a new card these fields stay empty and
    // _number() parses them as typed.
    if (_args.item) {
        const db::ItemView& v = *_args.item;
        _keep(_sale, KeptNumber::of(v.price.price4));
        _keep(_buy, KeptNumber::of(v.price.price3));
        _keep(_open, KeptNumber::of(v.mat.fBalance));
        _keep(_taxSale, KeptNumber::of(v.mat.taxRate));
        _keep(_taxBuy, KeptNumber::of(v.mat.taxRate2));
    }

    const QList<QWidget*> units
        = foldSections({ new FoldHeading(CardT::units.of(texts), QStringLiteral("units")), _buildUnits() });
    for (QWidget* w : units)
        _form->addWidget(w);
    // The attributes arrive after the form is built. Their place is remembered here, before the
    // save button is added, so that they later slip in between the units and that button.
    _attributesAt = _form->count();

    _saveButton = new QPushButton(CardT::save.of(texts));
    _saveButton->setObjectName(QStringLiteral("item.save"));
    _saveButton->setDefault(true);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    _form->addWidget(_saveButton);
    // Ctrl+S saves from any field, as on the document editors.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The shortcut answers while the focus is on the page or one of its children, so it does not
    // fire for another page of the same window.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { _save(); });
    _form->addStretch(1);
}

QWidget* ItemEditPage::_buildUnits()
{
    const L& texts = l();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("item.units"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Makes one unit's box with its button for a new unit and hands the box out through `combo`,
    // which refers to the member _unit1, _unit2 or _unit3.
    auto unitBox = [this, &texts](int which, const QString& caption, QComboBox*& combo) {
        combo = new QComboBox;
        combo->setObjectName(QStringLiteral("item.unit%1").arg(which));
        // The member must be set before this line: capturing `combo` by value copies the pointer
        // it holds now, not the reference.
        connect(combo, &QComboBox::activated, this, [this, which, combo](int index) {
            if (_building)
                return;
            // In the second and third box the first entry has no id and takes the unit away again;
            // the base unit's box has no such entry.
            const QVariant id = combo->itemData(index);
            const std::optional<qint64> uid
                = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
            (which == 1 ? _uid : which == 2 ? _uid2 : _uid3) = uid;
            _redraw();
        });
        QToolButton* add = itemCardButton(
            0xE145, CardT::newUnitTitle.of(texts), QStringLiteral("item.newUnit%1").arg(which));
        connect(add, &QToolButton::clicked, this, [this, which] { _newUnit(which); });
        return itemCardLabelled(caption, combo, add);
    };

    column->addWidget(unitBox(1, CardT::baseUnit.of(texts), _unit1));

    _cu2 = new NumField(&texts, CardT::factor.of(texts));
    _cu2->setObjectName(QStringLiteral("item.cu2"));
    _pU1 = new NumField(&texts, CardT::unitPrice.of(texts));
    _pU1->setObjectName(QStringLiteral("item.pU1"));
    _row2 = new UnitRow(unitBox(2, CardT::unit2.of(texts), _unit2), _cu2, _pU1);
    column->addWidget(_row2);
    column->addWidget(new HintText(&texts, CardT::unitHint.of(texts)));

    _cu3 = new NumField(&texts, CardT::factor.of(texts));
    _cu3->setObjectName(QStringLiteral("item.cu3"));
    _pU2 = new NumField(&texts, CardT::unitPrice.of(texts));
    _pU2->setObjectName(QStringLiteral("item.pU2"));
    _row3 = new UnitRow(unitBox(3, CardT::unit3.of(texts), _unit3), _cu3, _pU2);
    column->addWidget(_row3);

    if (_args.item) {
        const db::ItemView& v = *_args.item;
        _keep(_cu2, KeptNumber::of(v.mat.cu2, true));
        _keep(_pU1, KeptNumber::of(v.price.priceU1, true));
        _keep(_cu3, KeptNumber::of(v.mat.cu3, true));
        _keep(_pU2, KeptNumber::of(v.price.priceU2, true));
    }
    // No units are loaded yet, so this just puts the entry for no unit into the second and third
    // box; _loadUnits() fills them again once the list is there.
    _fillUnits();
    return box;
}

void ItemEditPage::_keep(NumField* field, KeptNumber kept)
{
    // The text is set before `kept` is moved into the map, as the move may leave its initialText
    // empty. Calling this again for the same field replaces both the text and what is remembered
    // about it.
    field->setText(kept.initialText);
    _kept[field] = std::move(kept);
}

std::optional<double> ItemEditPage::_number(const NumField* field) const
{
    // A field filled through _keep() is read by its KeptNumber, which knows the text the field
    // began with; other fields are parsed from what they show.
    const auto found = _kept.find(field);
    if (found != _kept.end())
        return found->second.read(field->text());
    return Fmt::parse(field->text());
}

// ---- Drawing

void ItemEditPage::_redraw()
{
    // The one place that decides which rows show, so a change of service, weighing, stores or
    // stock has to end here. A service shows neither weight nor opening rows; with one store the
    // single opening field shows, with three the box per store does. The unit boxes are not
    // refilled here, since their entries change only when units are loaded.
    const bool service = _service->isChecked();
    const bool many = _stores.size() >= 2;
    _scaleRow->setVisible(!service);
    _digitsRow->setVisible(!service && _scale->isChecked());
    _open->setVisible(!service && !many);
    _storesBox->setVisible(!service && many);
    // Balances show only for a stored item that is no service, when there are at least two stores
    // and the stock has answered.
    _balanceBox->setVisible(!service && many && !_isNew() && !_stockRows.empty());
    _taxRow->setVisible(settings().taxEnabled());
    _pictureArea->setEnabled(_picturesLoaded);
    _fillDigits();
    _fillGroups();
    _fillBalance();
    // There are no chips until the attributes have arrived. After that their checked state is set
    // from _xIds, which is the set that gets saved.
    if (_chipsBox) {
        for (QToolButton* chip : _chipsBox->findChildren<QToolButton*>())
            chip->setChecked(_xIds.count(chip->property("xId").toLongLong()) > 0);
    }
}

void ItemEditPage::_fillDigits()
{
    // While _building is set, the boxes' handlers ignore what reaches them. It is a plain flag and
    // not a counter, so the fill methods must run one after another and not inside each other.
    _building = true;
    // The entries were added in order from 0 to 4, so the number of decimals is also the index.
    _digitsBox->setCurrentIndex(itemCardDigits(_digits));
    _building = false;
}

void ItemEditPage::_fillGroups()
{
    _building = true;
    _group->clear();
    _group->addItem(CardT::noGroup.of(l()));
    int shown = -1;
    for (const db::ItemGroup& g : _groups) {
        // The count before adding is the index the entry is about to get: the entry for no group
        // sits at 0, so the first loaded group gets 1.
        if (_catId && g.catId == *_catId)
            shown = _group->count();
        _group->addItem(g.aNa, g.catId);
    }
    // A group that is not among the loaded ones stays the item's, with the hint shown.
    _group->setCurrentIndex(_catId ? shown : 0);
    _building = false;
}

void ItemEditPage::_fillUnits()
{
    _building = true;
    const std::pair<QComboBox*, std::optional<qint64>> boxes[]
        = { { _unit1, _uid }, { _unit2, _uid2 }, { _unit3, _uid3 } };
    for (const auto& [combo, uid] : boxes) {
        combo->clear();
        // Stays at -1, an empty box, when the chosen unit is not among the loaded ones; the id
        // itself is not touched. With _uid2 at 7 and units 5 and 7 loaded, the entries are none, 5
        // and 7, and index 2 is shown.
        int shown = -1;
        if (combo != _unit1) {
            combo->addItem(CardT::noUnit.of(l()));
            if (!uid)
                shown = 0;
        }
        for (const db::Unit& u : _units) {
            if (uid && u.uid == *uid)
                shown = combo->count();
            combo->addItem(u.aNa, u.uid);
        }
        combo->setCurrentIndex(shown);
    }
    _building = false;
}

void ItemEditPage::_fillStores()
{
    const L& texts = l();
    // The fields stay with the card; only their rows are laid out anew.
    for (auto& [wid, field] : _storeOpen)
        field->setParent(this);
    // Clearing deletes the rows with their children. Had the fields not been moved to the page
    // first, _storeOpen and _kept would be left with pointers to deleted fields.
    itemCardClear(_storesColumn);
    // The same limit of two stores is used in _redraw() and _input(); the three have to change
    // together, or the card would show one kind of opening and save the other.
    if (_stores.size() >= 2) {
        _storesColumn->addWidget(new QLabel(CardT::openingPerStore.of(texts)));
        for (const db::Store& s : _stores) {
            // A reference into the map, so the field made here is stored there and found again on
            // the next call, with whatever was typed in it.
            NumField*& field = _storeOpen[s.wid];
            if (!field) {
                field = new NumField(&texts, CardT::openingQty.of(texts));
                field->setObjectName(QStringLiteral("item.open.%1").arg(s.wid));
                field->setFixedWidth(140);
                // The openings may not have been read yet, in which case 0 stands here until
                // load() puts the real quantity in.
                _keep(field, KeptNumber::of(_openings.value(s.wid, 0.0), true));
            }
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* name = new QLabel(s.aNa);
            name->setWordWrap(true);
            name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
            line->addWidget(name, 1);
            line->addWidget(field);
            // Changing a widget's parent hides it, so a reused field has to be shown again in its
            // new row.
            field->show();
            _storesColumn->addWidget(row);
        }
    }
    _redraw();
}

void ItemEditPage::_fillBalance()
{
    // The rows are made anew on each redraw, because the weighing mark and the decimals both
    // change how the quantities are written. Clearing comes before the test for no rows, so old
    // ones cannot remain.
    itemCardClear(_balanceColumn);
    if (_stockRows.empty())
        return;
    _balanceColumn->addWidget(new QLabel(CardT::balancePerStore.of(l())));
    const bool weighed = _scale->isChecked();
    for (const auto& [wid, qty] : _stockRows) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const auto store = _storeMap.find(wid);
        // Stock can lie in a store the map does not know; its quantity still gets a row, with an
        // empty name.
        line->addWidget(new QLabel(store != _storeMap.end() ? store->second.aNa : QString()), 1);
        auto* amount = new QLabel(weighed ? Fmt::weight(qty, itemCardDigits(_digits)) : Fmt::qty(qty));
        amount->setObjectName(QStringLiteral("item.balance.%1").arg(wid));
        QString style = QStringLiteral("font-weight: 600;");
        if (qty < 0)
            style += QStringLiteral("color: %1;").arg(quv::C::danger().name());
        amount->setStyleSheet(style);
        line->addWidget(amount);
        _balanceColumn->addWidget(row);
    }
}

void ItemEditPage::_fillAttributes()
{
    // The section is built once; a second call or an empty list of attributes changes nothing.
    if (_attributesSection || _xDefs.empty())
        return;
    _chipsBox = new QWidget;
    _chipsBox->setObjectName(QStringLiteral("item.attributes"));
    auto* flow = new QVBoxLayout(_chipsBox);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const db::XCenterDef& def : _xDefs) {
        auto* chip = new QToolButton;
        const qint64 id = def.attribute.id;
        chip->setObjectName(QStringLiteral("item.x.%1").arg(id));
        chip->setProperty("xId", id);
        chip->setText(def.attribute.aNa);
        chip->setCheckable(true);
        chip->setChecked(_xIds.count(id) > 0);
        // clicked() comes from the user alone, not from setChecked(), so the redraw below cannot
        // call this handler again. erase() returns 0 when the id was not in the set, and then it
        // is added: one handler switches both ways.
        connect(chip, &QToolButton::clicked, this, [this, id] {
            if (!_xIds.erase(id))
                _xIds.insert(id);
            _redraw();
        });
        flow->addWidget(chip, 0, Qt::AlignLeading);
    }
    const QList<QWidget*> section = foldSections(
        { new FoldHeading(CardT::attributes.of(l()), QStringLiteral("attributes")), _chipsBox });
    _attributesSection = section.value(0);
    _form->insertWidget(_attributesAt, _attributesSection);
}

// ---- Loading

void ItemEditPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Just the first showing moves the focus; when the card is shown again, the focus stays where
    // it is.
    if (_focusGiven)
        return;
    _focusGiven = true;
    // The barcode is the card's first field, and a scanner's code arrives as typing in the
    // focused one.
    _code->setFocus(Qt::OtherFocusReason);
}

void ItemEditPage::load()
{
    // The reads run once for a card, because from then on its fields hold the user's changes.
    if (loads() > 1)
        return;
    _loadUnits();
    _loadGroups();
    // The stock by store is asked beside the openings; each applies once it answered.
    auto stock = std::make_shared<QFuture<db::StockDb::StockMap>>();
    readFlow()
        .then([this] { return db().stock().stores(); })
        .then([this](const std::vector<db::Store>& stores) {
            _stores = stores;
            _fillStores();
            return db().stock().storeMap();
        })
        .then([this, stock](const std::map<qint64, db::Store>& map) {
            _storeMap = map;
            // A new item has neither openings nor stock, so the chain ends here. What follows may
            // rely on _args.item being there.
            if (_isNew()) {
                _redraw();
                throw Flow::Finish();
            }
            const qint64 mid = _args.item->mat.mid;
            // Both questions are asked before either is waited for. The openings are returned as
            // this step's answer, while the stock's future is kept for the step after.
            QFuture<db::StockDb::StockMap> openings = db().stock().openingsOf(mid);
            *stock = db().stock().itemStockByStore(mid);
            return openings;
        })
        .then([this, stock](const db::StockDb::StockMap& openings) {
            _openings = openings;
            // A field the user already typed in keeps the typing.
            for (auto& [wid, field] : _storeOpen) {
                // A text that still equals its initial one was not touched and takes the stored
                // opening. If the user typed 5 before an opening of 12 arrived, the 5 stays.
                if (field->text() == _kept[field].initialText)
                    _keep(field, KeptNumber::of(_openings.value(wid, 0.0), true));
            }
            return *stock;
        })
        .then([this](const db::StockDb::StockMap& stock) {
            _stock = stock;
            // Offered stores get a row even at 0; another store gets one only when something lies
            // there. With stores 1 and 2 and a stock of 4 in store 1, -2 in store 9 and 0 in store
            // 8, the rows are 1 with 4, 2 with 0 and 9 with -2.
            _stockRows.clear();
            for (const db::Store& s : _stores)
                _stockRows.emplace_back(s.wid, _stock.value(s.wid, 0.0));
            for (auto it = _stock.cbegin(); it != _stock.cend(); ++it) {
                const bool offered = std::any_of(
                    _stores.begin(), _stores.end(), [&](const db::Store& s) { return s.wid == it.key(); });
                if (!offered && it.value() != 0.0)
                    _stockRows.emplace_back(it.key(), it.value());
            }
            _redraw();
        })
        .start();
    fetch(db().catalogue().xCenterDefs(), [this](const std::vector<db::XCenterDef>& defs) {
        _xDefs = defs;
        _fillAttributes();
    });
    if (!_isNew()) {
        fetch(db().catalogue().itemPictures(_args.item->mat.mid), [this](const QStringList& pictures) {
            if (!_picturesChanged)
                _pictures = pictures;
            // From here on _changePictures() accepts changes and _redraw() enables the strip.
            // Before this answer _picturesChanged stays false, so a save leaves the stored
            // pictures alone.
            _picturesLoaded = true;
            static_cast<ItemPictureStrip*>(_pictureArea)->setPictures(_pictures);
            _redraw();
        });
    }
}

// `select` names a unit box, 1 to 3, and the id it should take once the new list is there;
// _newUnit() uses it to choose the unit just named.
void ItemEditPage::_loadUnits(std::optional<std::pair<int, qint64>> select)
{
    act(db().catalogue().unitsList(), [this, select](const std::vector<db::Unit>& units) {
        _units = units;
        if (select)
            (select->first == 1 ? _uid : select->first == 2 ? _uid2 : _uid3) = select->second;
        // Only a missing base unit is filled in. The unit from the settings is taken if it is in
        // the list, else the first one: with 4 wanted and units 2 and 3 loaded, it becomes 2. An
        // empty list leaves it missing.
        if (!_uid) {
            const qint64 wanted = settings().defaultUnit();
            const auto found = std::find_if(
                units.begin(), units.end(), [&](const db::Unit& u) { return u.uid == wanted; });
            if (found != units.end())
                _uid = found->uid;
            else if (!units.empty())
                _uid = units.front().uid;
        }
        _fillUnits();
        _redraw();
    });
}

void ItemEditPage::_loadGroups(std::optional<qint64> select)
{
    act(db().catalogue().groupsList(), [this, select](const std::vector<db::ItemGroup>& groups) {
        _groups = groups;
        // Without a group to select, the item's own choice stays as it is; the redraw then finds
        // it in the new list.
        if (select)
            _catId = select;
        _redraw();
    });
}

bool ItemEditPage::_changePictures(const QStringList& pictures)
{
    // Until the stored pictures answered, a change would replace pictures the card never saw.
    if (!_picturesLoaded)
        return false;
    _pictures = pictures;
    _picturesChanged = true;
    return true;
}

// ---- Small dialogs

void ItemEditPage::_scan()
{
    act(ScanPage::scan(control()), [this](const std::optional<QString>& code) {
        if (code)
            _code->setText(*code);
    });
}

void ItemEditPage::_newGroup()
{
    act(editGroup(control()), [this](std::optional<qint64> id) {
        // No id means no group came out of the dialog. Otherwise the list is read again before the
        // id is chosen, since the box can show only groups it has loaded.
        if (id)
            _loadGroups(id);
    });
}

void ItemEditPage::_newUnit(int which)
{
    const ControlContext ctx = control();
    if (!ctx.shown() || !ctx.host)
        return;
    const L& texts = l();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("newUnitDialog"));
    dialog->setWindowTitle(CardT::newUnitTitle.of(texts));
    dialog->setLayoutDirection(layoutDirection());
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(CardT::newUnitTitle.of(texts)));
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("newUnitName"));
    name->setPlaceholderText(CardT::name.of(texts));
    column->addWidget(name);
    QLabel* nameTooLong = textLimitLine(QStringLiteral("newUnitName.error"));
    column->addWidget(nameTooLong);
    holdToTextLimit(name, nameTooLong, CardT::nameTooLong, texts);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(CardT::cancel.of(texts), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* save = buttons->addButton(CardT::save.of(texts), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    // A name over the limit keeps the dialog open with its message showing. An empty one is let
    // through and is dealt with after the dialog.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, name] {
        if (!anyTextTooLong({ name }))
            dialog->accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    name->setFocus();
    // Cancelling and saving an empty name both give an empty string, so the next step needs a
    // single test to stop. The name is read inside the callback, while the dialog's field still
    // exists.
    QFuture<QString> typed = runDialog<QString>(
        *ctx.host, dialog,
        [name](int code) { return code == QDialog::Accepted ? name->text().trimmed() : QString(); },
        QString());
    flow()
        .then([typed] { return typed; })
        .then([this](const QString& text) {
            if (text.isEmpty())
                throw Flow::Stop();
            return db().catalogue().unitIdByName(text);
        })
        .then([this, which](qint64 uid) { _loadUnits(std::make_pair(which, uid)); })
        .start();
}

// ---- Save and delete

bool ItemEditPage::_validate()
{
    // Nothing returns early here: each check runs, so the user sees the problems together and not
    // one for each try.
    bool ok = true;
    if (_aNa->text().trimmed().isEmpty()) {
        _nameError->setText(CardT::required.of(l()));
        // One label serves both the missing name and the name that is too long, and this property
        // tells which of them it shows. With it false, the branch below may hide the message once
        // a name is there; a message about the limit is left alone.
        _nameError->setProperty("textLimit", false);
        _nameError->show();
        ok = false;
    } else if (!_nameError->property("textLimit").toBool()) {
        _nameError->hide();
    }
    // The limit's messages are already shown, while the text is over it.
    if (anyTextTooLong({ _code, _aNa, _eNa }))
        ok = false;
    QList<NumField*> fields { _sale, _buy, _open, _taxSale, _taxBuy, _cu2, _pU1, _cu3, _pU2 };
    for (auto& [wid, field] : _storeOpen)
        fields << field;
    for (NumField* field : fields) {
        const std::optional<QString> problem = numberProblem(&l(), field->text());
        // Also called when there is no problem, so that a message from an earlier try goes away.
        field->setErrorText(problem);
        if (problem)
            ok = false;
    }
    return ok;
}

ItemCardInput ItemEditPage::_input() const
{
    ItemCardInput in;
    // Without an id the input stands for a new item; _save() relies on that when it looks for
    // other items with the same code.
    if (_args.item) {
        in.mid = _args.item->mat.mid;
        in.guid = _args.item->mat.guid;
    }
    in.code = _code->text();
    in.aNa = _aNa->text();
    in.eNa = _eNa->text();
    in.uid = _uid;
    in.uid2 = _uid2;
    in.cu2 = _number(_cu2);
    in.uid3 = _uid3;
    in.cu3 = _number(_cu3);
    in.service = _service->isChecked();
    in.scale = _scale->isChecked();
    in.digits = _digits;
    in.taxSale = _number(_taxSale);
    in.taxBuy = _number(_taxBuy);
    in.opening = _number(_open);
    // Tells the save that the openings are written for each store in a step of their own, instead
    // of the one number in `opening`.
    in.perStore = _stores.size() >= 2;
    in.xIds = _xIds;
    in.catId = _catId;
    return in;
}

void ItemEditPage::_save()
{
    if (_closing || !_validate())
        return;
    // Taken once and copied into the steps, so the code that was checked is also the code that is
    // written, even if a question stood open in between.
    const ItemCardInput in = _input();
    // Shared between the steps: the id is known once the item is written, and the pictures and the
    // final read need it.
    auto id = std::make_shared<qint64>(0);
    // After every answer the card goes on only while it is not closing.
    auto open = [this] { return !_closing; };
    flow()
        .then([this, in] { return db().catalogue().itemsByCode(in.code); })
        .ask([this, in](const db::ItemViews& found) {
            if (_closing)
                throw Flow::Stop();
            // Collects the other items with this code; the item being edited does not count. If
            // item 5 is saved and the code belongs to 5 and 8, only the name of 8 is asked about.
            // A new item has no id, so each one found counts.
            QStringList names;
            for (const db::ItemView& v : found) {
                if (!in.mid || v.mat.mid != *in.mid)
                    names << v.mat.aNa;
            }
            // Nothing to ask: the step answers yes by itself and the chain goes on.
            if (names.isEmpty())
                return QtFuture::makeReadyFuture(true);
            const QString text = UiTexts::barcodeInUse.of(l(), { names.join(QStringLiteral("، ")) });
            return confirm(control(), text, QStringLiteral("barcodeInUse"));
        })
        .onlyIf(open)
        .then([this, in] {
            const Settings& s = settings();
            const db::MatsCompanion row
                = itemCardRow(in, { s.taxEnabled(), s.saleTaxRate(), s.purchaseTaxRate() });
            return db().catalogue().saveItem(row, _number(_sale).value_or(0.0), _number(_buy).value_or(0.0),
                _number(_pU1).value_or(0.0), _number(_pU2).value_or(0.0));
        })
        .onlyIf(open)
        .then([this, in, id](qint64 written) {
            *id = written;
            // With fewer than two stores the opening went along in the input the item's row was
            // made from, so nothing more is written here.
            if (!in.perStore)
                return QtFuture::makeReadyFuture();
            db::StockDb::QuantityList byStore;
            for (const db::Store& store : _stores) {
                // Each loaded store is written, not just the changed ones. A service writes 0
                // everywhere, which clears openings left from before it was marked so. A store
                // without a field keeps the opening that was read.
                double qty = 0.0;
                if (!in.service) {
                    const auto field = _storeOpen.find(store.wid);
                    qty = field != _storeOpen.end() ? _number(field->second).value_or(0.0)
                                                    : _openings.value(store.wid, 0.0);
                }
                byStore.emplace_back(store.wid, qty);
            }
            return db().stock().saveOpenings(written, std::move(byStore));
        })
        .onlyIf(open)
        .then([this, id] {
            // Untouched pictures are not written again.
            if (!_picturesChanged)
                return QtFuture::makeReadyFuture();
            std::vector<std::optional<QString>> texts(_pictures.begin(), _pictures.end());
            return db().catalogue().saveItemPictures(*id, std::move(texts));
        })
        .onlyIf(open)
        .then([this, id] { return db().catalogue().itemById(*id); })
        .then([this](const std::optional<db::ItemView>& saved) {
            if (_closing)
                return;
            // The message comes before closing, because it is shown through this page, which
            // _close() takes away.
            ContextX::snack(this, CardT::saved.of(l()));
            _close(saved);
        })
        .start();
}

void ItemEditPage::_delete()
{
    if (_closing || _isNew())
        return;
    const qint64 mid = _args.item->mat.mid;
    flow()
        .ask([this] { return confirm(control(), CardT::deleteRecord.of(l())); })
        .onlyIf([this] { return !_closing; })
        .then([this, mid] { return db().catalogue().deleteItem(mid); })
        .then([this, mid](bool deleted) {
            if (_closing)
                throw Flow::Stop();
            // A deleted item closes the card, and Finish keeps the next step from running. When
            // the database refused, the card stays open and the uses are read to say why.
            if (deleted) {
                _close(std::nullopt);
                throw Flow::Finish();
            }
            return db().catalogue().itemUses(std::vector<qint64> { mid });
        })
        .then([this, mid](const db::ItemUses& uses) {
            const auto found = uses.find(mid);
            // The deletion was refused but no use is listed for the item, so the general message
            // about documents is shown in place of a list.
            if (found == uses.end() || found->second.empty())
                ContextX::snack(this, CardT::cannotDeleteDocuments.of(l()));
            else
                ContextX::snack(this, CardT::cannotDelete.of(l(), { itemUsesText(&l(), found->second) }));
        })
        .start();
}

void ItemEditPage::_close(std::optional<db::ItemView> saved)
{
    if (_closing)
        return;
    // Set before the signal, so that a handler calling back into the card cannot close it twice,
    // and the running chains see it after their next answer.
    _closing = true;
    // Must come before the pop: open() stores the result on this signal and hands it out when the
    // page is destroyed.
    emit finished(saved);
    // pop() takes the top page away, so it is called only while that is this card; otherwise it
    // would remove a page lying above it.
    if (Navigator* nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

} // namespace tavlo
