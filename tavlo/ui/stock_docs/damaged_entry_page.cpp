/*
 * Collects damaged items, their quantities, a date, a store and a note, and hands them to the
 * stock database in one call. Items come from the item picker or from a scanned code; both ways
 * meet in _add, which gives a new item its card and then reads the stock shown on the cards. Each
 * entry of _lines points at the quantity field on its card, and _stock holds the figures last
 * read, by item id. Changing the store reads them again. Adds, refreshes and saves report their
 * end through _done, so a listener on acted can follow work that finishes later.
 */
#include "tavlo/ui/stock_docs/damaged_entry_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/store_defaults.h"
#include "tavlo/ui/controls/app_item_source.h"
#include "tavlo/ui/controls/date_field.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/pickers.h"
#include "tavlo/ui/controls/scan_page.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace DamagedEntryT = DamagedTexts;

constexpr int damagedDocType = 122;
constexpr char32_t damagedSaveGlyph = 0xE161; // save
constexpr int damagedLongPressMs = 600;

// The card of one line; holding it down removes the line.
class DamagedLineCard : public QFrame {
public:
    DamagedLineCard(std::function<void()> onLongPress, QWidget* parent = nullptr)
        : QFrame(parent)
        , _onLongPress(std::move(onLongPress))
    {
        // One press gives at most one removal: the press starts the timer and the release stops
        // it. Letting go after 400 ms does nothing, while at 600 ms the handler is due with the
        // button still down.
        _timer.setSingleShot(true);
        _timer.setInterval(damagedLongPressMs);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            // The line goes with its card: leave that to the event loop.
            QTimer::singleShot(0, this, [fn = _onLongPress] { fn(); });
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        _timer.start();
        QFrame::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        _timer.stop();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onLongPress;
    QTimer _timer;
};

} // namespace

DamagedEntryPage::DamagedEntryPage(QWidget* parent)
    : EditorPage(parent)
    , scanCode([](const ControlContext& ctx) { return ScanPage::scan(ctx); })
    , _date(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("damagedEntryPage"));
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    // The widgets added below take their direction from the page, so texts other than English run
    // right to left.
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = makeAppBar(DamagedEntryT::add.of(texts) + QStringLiteral(" - ") + DamagedEntryT::kind.of(texts),
        QStringLiteral("damagedEntryAppBar"), QList<QWidget*>());
    column->addWidget(_bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("damagedEntry.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(16, 12, 16, 16);
    fields->setSpacing(10);

    auto* hint = new QLabel(DamagedEntryT::hint.of(texts));
    hint->setObjectName(QStringLiteral("damagedEntry.hint"));
    hint->setWordWrap(true);
    QFont hintFont = hint->font();
    // One point smaller than the normal text but never under 7: 9 becomes 8, and 7.5 becomes 7. A
    // font sized in pixels reports -1 here and also ends at 7.
    hintFont.setPointSizeF(std::max(7.0, hintFont.pointSizeF() - 1));
    hint->setFont(hintFont);
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, quv::C::muted());
    hint->setPalette(hintPalette);
    fields->addWidget(hint);

    AppScope& scope = AppScope::of(this);
    // The page owns the picker because the date field is handed just a reference to it.
    _datePicker = std::make_unique<CalendarDatePicker>(*scope.host(), &scope.l());
    _dateField = new DateField(
        DamagedEntryT::date.of(texts), _date, [this](const QDateTime& picked) { _date = picked; },
        *_datePicker);
    _dateField->setObjectName(QStringLiteral("damagedEntry.date"));
    fields->addWidget(_dateField);

    QPointer<DamagedEntryPage> self(this);
    // Starts with no stores and hidden. load() fills it and decides whether it is shown.
    _storeField = new StoreField({}, std::nullopt, DamagedEntryT::store.of(texts), [self](qint64 wid) {
        if (self)
            self->_setStore(wid);
    });
    _storeField->setObjectName(QStringLiteral("damagedEntry.store"));
    _storeField->hide();
    fields->addWidget(_storeField);

    auto* noteCaption = new QLabel(DamagedEntryT::note.of(texts));
    fields->addWidget(noteCaption);
    _note = new QLineEdit;
    _note->setObjectName(QStringLiteral("damagedEntry.note"));
    _note->setAccessibleName(DamagedEntryT::note.of(texts));
    noteCaption->setBuddy(_note);
    fields->addWidget(_note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* scan = new QPushButton(DamagedEntryT::scan.of(texts));
    scan->setObjectName(QStringLiteral("damagedEntry.scan"));
    scan->setProperty("quvKind", QStringLiteral("outlined"));
    connect(scan, &QPushButton::clicked, this, [this] { _scan(); });
    auto* pick = new QPushButton(DamagedEntryT::addItem.of(texts));
    pick->setObjectName(QStringLiteral("damagedEntry.addItem"));
    pick->setProperty("quvKind", QStringLiteral("outlined"));
    connect(pick, &QPushButton::clicked, this, [this] { _pick(); });
    buttons->addWidget(scan, 1);
    buttons->addWidget(pick, 1);
    fields->addLayout(buttons);

    // Cards are appended to this inner layout later on, so they stay between the two buttons and
    // Save however many there are.
    _linesColumn = new QVBoxLayout;
    _linesColumn->setSpacing(8);
    fields->addLayout(_linesColumn);

    _saveButton = new QPushButton(DamagedEntryT::save.of(texts));
    _saveButton->setObjectName(QStringLiteral("damagedEntry.save"));
    _saveButton->setProperty("quvKind", QStringLiteral("filled"));
    _saveButton->setIcon(quv::QuvSymbols::icon(damagedSaveGlyph, quv::C::onAccent()));
    _saveButton->setMinimumHeight(44);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    fields->addWidget(_saveButton);
    fields->addStretch(1);
    // The body gets its layout before it goes into the scroll area; a layout added afterwards
    // would leave the body without its proper size.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// Defined here and not in the header, where CalendarDatePicker is just forward declared:
// destroying the unique_ptr needs the complete type.
DamagedEntryPage::~DamagedEntryPage() = default;

void DamagedEntryPage::setDate(const QDateTime& date)
{
    // _save reads the member and the user sees the field, so both are set together.
    _date = date;
    _dateField->setValue(date);
}

void DamagedEntryPage::load()
{
    // The flag is set when both reads are in, so a load() after a failed read tries again, while
    // one after a successful read keeps the store the user has chosen since.
    if (_loaded)
        return;
    // A step receives just the result of the step before it, so the list of stores travels to the
    // last step in this shared holder.
    auto stores = std::make_shared<std::vector<db::Store>>();
    readFlow()
        .then([this] { return db().stock().stores(); })
        .then([this, stores](const std::vector<db::Store>& found) {
            *stores = found;
            return defaultStoreFor(db(), settings(), damagedDocType);
        })
        .then([this, stores](qint64 wid) {
            _loaded = true;
            _stores = *stores;
            // The list and the chosen store change together, after both reads, so a failure in the
            // second read leaves neither half set.
            _wid = wid;
            _storeField->update(_stores, _wid);
            // With a single store there is nothing to choose; the field stays hidden, yet _wid
            // still holds the default store and is used for reads and for the save.
            _storeField->setVisible(_stores.size() > 1);
            _done();
        })
        .start();
}

void DamagedEntryPage::failed(std::exception_ptr error)
{
    // Counts the failed action as ended too, so whoever waits for acted is not left hanging after
    // an error.
    Page::failed(error);
    _done();
}

NumField* DamagedEntryPage::fieldOf(qint64 mid) const
{
    for (const Line& line : _lines) {
        if (line.item.mid == mid)
            return line.field;
    }
    return nullptr;
}

QString DamagedEntryPage::subtitleOf(qint64 mid) const
{
    for (const Line& line : _lines) {
        if (line.item.mid != mid)
            continue;
        const auto it = _stock.constFind(mid);
        // Until a figure for the chosen store has been read, the line shows the stock that came
        // with the item. An item added with 12 shows 12, then 5 once the read for the store
        // answers 5.
        const double figure = it != _stock.constEnd() ? *it : line.item.stock;
        return stockText(&l(), figure, line.item.weighed(), line.item.digits());
    }
    return {};
}

void DamagedEntryPage::_add(const ItemEntry& item)
{
    // Services get no line. The action still counts as ended, since no stock read follows that
    // would report it.
    if (item.isService())
        return _done();
    // An item has at most one line. Adding it again leaves the typed quantity as it is and goes
    // straight to the stock refresh, which reports the end of the add.
    if (!fieldOf(item.mid)) {
        Line line;
        line.item = item;
        _lines.push_back(line);
        _rebuildLines();
    }
    _refreshStock();
}

void DamagedEntryPage::_remove(qint64 mid)
{
    const auto it = std::find_if(
        _lines.begin(), _lines.end(), [mid](const Line& line) { return line.item.mid == mid; });
    if (it == _lines.end())
        return;
    // The field's parent is the card, because the card's layout took the field in. It has to be
    // looked up before the erase, which invalidates the iterator.
    QWidget* card = it->field ? it->field->parentWidget() : nullptr;
    _lines.erase(it);
    // The call can come from the card's own long press, so the card is deleted later and not in
    // the middle of its handler. Its line is already gone by then, so no entry in _lines points at
    // a deleted field.
    if (card)
        card->deleteLater();
}

void DamagedEntryPage::_rebuildLines()
{
    const L& texts = l();
    for (Line& line : _lines) {
        // Lines that have a card are skipped, which keeps the quantities typed into them. New
        // cards go to the end, so the cards stay in the order of _lines.
        if (line.field)
            continue;
        const qint64 mid = line.item.mid;
        QPointer<DamagedEntryPage> self(this);
        auto* card = new DamagedLineCard([self, mid] {
            if (self)
                self->_remove(mid);
        });
        card->setObjectName(QStringLiteral("damagedEntry.line"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 12, 8);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* name = new QLabel(line.item.aNa);
        name->setObjectName(QStringLiteral("damagedEntry.lineName"));
        name->setWordWrap(true);
        QFont nameFont = name->font();
        nameFont.setWeight(QFont::DemiBold);
        name->setFont(nameFont);
        auto* stock = new QLabel;
        stock->setObjectName(QStringLiteral("damagedEntry.lineStock"));
        QPalette stockPalette = stock->palette();
        stockPalette.setColor(QPalette::WindowText, quv::C::muted());
        stock->setPalette(stockPalette);
        text->addWidget(name);
        text->addWidget(stock);
        row->addLayout(text, 1);
        line.field = new NumField(&texts, DamagedEntryT::qty.of(texts));
        line.field->setObjectName(QStringLiteral("damagedEntry.qty"));
        line.field->setFixedWidth(110);
        line.field->setText(QStringLiteral("1"));
        row->addWidget(line.field);
        _linesColumn->addWidget(card);
    }
    _updateSubtitles();
}

void DamagedEntryPage::_updateSubtitles()
{
    for (const Line& line : _lines) {
        if (!line.field)
            continue;
        // The label is found by its object name inside the card, so this name has to match the one
        // given in _rebuildLines; otherwise the stock text stays empty.
        if (auto* label
            = line.field->parentWidget()->findChild<QLabel*>(QStringLiteral("damagedEntry.lineStock")))
            label->setText(subtitleOf(line.item.mid));
    }
}

void DamagedEntryPage::_pick()
{
    auto source = std::make_shared<AppItemSource>(&db());
    QPointer<DamagedEntryPage> self(this);
    // pickItem gets the source by reference. The callback captures the shared pointer without
    // using it, to keep the source alive while the picker is open.
    act(pickItem(control(), *source, settings().currency(), _wid),
        [self, source](const std::optional<ItemEntry>& item) {
            if (!item)
                return self->_done();
            self->_add(*item);
        });
}

void DamagedEntryPage::_scan()
{
    auto source = std::make_shared<AppItemSource>(&db());
    flow()
        .then([this] { return scanCode(control()); })
        .then([this, source](const std::optional<QString>& code) {
            if (!code) {
                // This step has to return a future, so without a code it leaves by throwing. The
                // action is counted first, because the steps below are skipped.
                _done();
                throw Flow::Stop();
            }
            return itemForCode(control(), *source, *code);
        })
        .then([this](const CodeChoice& choice) {
            if (choice.cancelled)
                return _done();
            if (!choice.item) {
                ContextX::snack(this, DamagedEntryT::noBarcode.of(l()));
                return _done();
            }
            _add(*choice.item);
        })
        .start();
}

void DamagedEntryPage::_setStore(qint64 wid)
{
    _wid = wid;
    _refreshStock();
}

void DamagedEntryPage::_refreshStock()
{
    std::vector<qint64> mids;
    for (const Line& line : _lines)
        mids.push_back(line.item.mid);
    // Without a chosen store the figures come from the main store, whose id has to be read first.
    // _wid itself stays empty.
    if (_wid)
        return _readStock(mids, *_wid);
    flow()
        .then([this] { return db().stock().mainStoreId(); })
        .then([this, mids](qint64 main) { _readStock(mids, main); })
        .start();
}

void DamagedEntryPage::_readStock(const std::vector<qint64>& mids, qint64 wid)
{
    if (mids.empty()) {
        // After the last line is removed, old figures would otherwise linger in the map.
        _stock.clear();
        _updateSubtitles();
        return _done();
    }
    std::vector<QFuture<double>> reads;
    for (const qint64 mid : mids)
        reads.push_back(db().stock().stockOfIn(mid, wid));
    // Results are matched to items by position, so the reads must stay in the order of mids.
    QFuture<std::vector<double>> figures = allOf(std::move(reads));
    flow()
        .then([figures] { return figures; })
        .then([this, mids](const std::vector<double>& figures) {
            QMap<qint64, double> found;
            for (size_t i = 0; i < mids.size(); ++i)
                found.insert(mids[i], figures[i]);
            // The map is replaced whole, so figures of another store or of removed lines do not
            // survive. A line added while the reads ran is missing from it and shows its item's
            // own stock until its refresh answers.
            _stock = found;
            _updateSubtitles();
            _done();
        })
        .start();
}

void DamagedEntryPage::_save()
{
    // A second click while a save runs must not post the same write-off twice.
    if (saveRunning())
        return;
    db::DamagedEntries quantities;
    for (const Line& line : _lines) {
        const std::optional<double> quantity = line.field ? Fmt::parse(line.field->text()) : std::nullopt;
        // Lines with unreadable text, zero or a negative number are left out without a message.
        // Fields holding 3 and 0 give one entry; if no entry remains, nothing is posted and the
        // page stays open.
        if (quantity && *quantity > 0)
            quantities.emplace_back(line.item.mid, *quantity);
    }
    if (quantities.empty()) {
        ContextX::snack(this, DamagedEntryT::atLeastOne.of(l()));
        return _done();
    }
    auto run = beginSave([this] { _saveButton->setEnabled(true); });
    _saveButton->setEnabled(false);
    // The save ends after a failure as after a success; the failure itself goes on to the error
    // bar.
    flow()
        .then([this, quantities = std::move(quantities)]() mutable {
            // The quantities were gathered at the click and are moved out here, which is why the
            // lambda is mutable. An empty _wid is passed on as it is.
            return db().stock().saveDamaged(_date, _note->text().trimmed(), std::move(quantities), _wid);
        })
        .then([this, run](const QString&) {
            // Ended here and not left to the last step, so the save is already over when the
            // listeners of acted run and the page closes.
            run->end();
            ContextX::snack(this, DamagedEntryT::saved.of(l()));
            _done();
            closeEditor();
        })
        .finally([run] { run->end(); })
        .start();
}

void DamagedEntryPage::_done()
{
    // Raised before the signal, so a slot that reads actionsDone() sees the new count.
    ++_actionsDone;
    emit acted();
}

} // namespace tavlo
