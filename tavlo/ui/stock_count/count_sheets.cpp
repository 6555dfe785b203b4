/*
 * Builds two dialogs, one listing count drafts and one listing posted counts, from shared helpers
 * for the frame, an entry and the height. Each sheet draws itself once in its constructor and then
 * subscribes to the database; each answer replaces the stored list, sets `_answered` and rebuilds
 * all entries. Taps and delete buttons only emit signals, and an entry disappears when a later
 * answer no longer contains it.
 */
#include "tavlo/ui/stock_count/count_sheets.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/ui/controls/scroll_fit.h"
#include "tavlo/ui/controls/store_widgets.h"
#include "tavlo/ui/controls/touch_button.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t countSheetDeleteGlyph = 0xE872; // delete
// The sheet's heading and margins around its list.
constexpr int countSheetChrome = 80;

QVBoxLayout* countSheetFrame(QDialog* sheet, const L& l, const QString& heading)
{
    sheet->setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    sheet->setMinimumWidth(420);
    // Seven tenths of the usable height, multiplied first to stay exact in integers: 1000 gives
    // 700. countSheetFit() reads this limit back from the sheet.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        sheet->setMaximumHeight(screen->availableGeometry().height() * 7 / 10);
    auto* outer = new QVBoxLayout(sheet);
    auto* title = new QLabel(heading);
    title->setObjectName(QStringLiteral("countSheet.heading"));
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    outer->addWidget(title);
    auto* scroll = new QScrollArea;
    // The body takes the viewport's width, which goes with the horizontal bar being switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // The caller gets the layout inside the scrolled body, not the sheet's own; clearing it leaves
    // the heading and the scroll area in place.
    return list;
}

// The sheet as high as its entries, up to its own limit, rather than a strip of two lines.
void countSheetFit(QVBoxLayout* list)
{
    // The list's parent is the body, which sits in the viewport of the scroll area, so the area is
    // found a few parents up.
    for (QWidget* up = list->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            const QWidget* sheet = area->window();
            // With a sheet limit of 700 the list may take 700 - 80 = 620. The lower bound of 120
            // keeps the list usable on a very low screen.
            fitScrollToContent(area, std::max(120, sheet->maximumHeight() - countSheetChrome));
            return;
        }
    }
}

void countSheetClear(QVBoxLayout* list)
{
    while (QLayoutItem* item = list->takeAt(0)) {
        // A rebuild can start from within a click on one of these entries, for instance when the
        // receiver of `chosen` calls setOpenDraft(). Deleting at once would destroy the button
        // whose signal is still running.
        if (QWidget* w = item->widget())
            w->deleteLater();
        // takeAt() hands over the layout item, and deleting it does not delete its widget. The
        // closing stretch has no widget and ends here.
        delete item;
    }
}

QLabel* countSheetBadge(const QString& text)
{
    auto* badge = new QLabel(text);
    badge->setAlignment(Qt::AlignCenter);
    // Half of 36 is the style's radius of 18, which makes the square a circle.
    badge->setFixedSize(36, 36);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px; font-weight: bold;")
                             .arg(quv::C::accentSoft().name(), quv::C::accentDeep().name()));
    return badge;
}

// One entry: badge, title over subtitle, and the delete button; the whole entry is a button.
QWidget* countSheetEntry(const QString& key, const QString& badge, const QString& title,
    const QString& subtitle, bool selected, const QString& deleteTip, std::function<void()> onTap,
    std::function<void()> onDelete)
{
    // A plain push button takes neither its layout's height nor a minimum set in code over the
    // style sheet's: its badge and two lines would be squeezed into one text line's height.
    auto* row = new TouchButton(56);
    row->setObjectName(key);
    row->setProperty("quvKind", QStringLiteral("text"));
    row->setCheckable(true);
    // The check mark shows which entry is open; each rebuild sets it anew from `selected`.
    row->setChecked(selected);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    if (!badge.isEmpty())
        line->addWidget(countSheetBadge(badge));
    // Labels pass mouse presses on to their parent, so a tap on the texts counts as a tap on the
    // entry.
    auto* texts = new QVBoxLayout;
    auto* top = new QLabel(title);
    top->setObjectName(QStringLiteral("countSheet.title"));
    QFont bold = top->font();
    bold.setWeight(QFont::DemiBold);
    top->setFont(bold);
    texts->addWidget(top);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle);
        sub->setObjectName(QStringLiteral("countSheet.subtitle"));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::muted().name()));
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    // An empty onDelete means an entry that cannot be deleted, such as "New count". The tool
    // button takes its own clicks, so deleting does not also choose the entry.
    if (onDelete) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("countSheet.delete"));
        remove->setToolTip(deleteTip);
        remove->setIcon(quv::QuvSymbols::icon(countSheetDeleteGlyph, quv::C::danger()));
        remove->setAutoRaise(true);
        QObject::connect(remove, &QToolButton::clicked, row, [onDelete] { onDelete(); });
        line->addWidget(remove);
    }
    // onTap may be empty as well: posted counts pass none, and a tap on them reports nothing.
    QObject::connect(row, &QPushButton::clicked, row, [onTap] {
        if (onTap)
            onTap();
    });
    return row;
}

QLabel* countSheetNothing(const L& l)
{
    auto* nothing = new QLabel(CountTexts::nothingFound.of(l));
    nothing->setObjectName(QStringLiteral("countSheet.nothing"));
    nothing->setAlignment(Qt::AlignCenter);
    return nothing;
}

} // namespace

// `l` is kept as a reference and must outlive the sheet, while the stores are the sheet's own
// copy.
CountDraftsSheet::CountDraftsSheet(const L& l, db::AppDatabase& database, std::vector<db::Store> stores,
    std::optional<qint64> openDraft, std::function<void(std::exception_ptr)> onError, QWidget* parent)
    : QDialog(parent)
    , _l(l)
    , _stores(std::move(stores))
    , _open(openDraft)
{
    setObjectName(QStringLiteral("countDraftsSheet"));
    _list = countSheetFrame(this, l, CountTexts::draftsTip.of(l));
    // Drawn before the database has answered, so that "New count" can be chosen right away.
    _render();
    _stream = database.stock().watchCountDrafts(
        this,
        [this](const std::vector<db::CountDraftInfo>& drafts) {
            // Copied, because the entries are also rebuilt between answers, by setOpenDraft().
            _drafts = drafts;
            _answered = true;
            _render();
        },
        std::move(onError));
}

void CountDraftsSheet::setOpenDraft(std::optional<qint64> cdid)
{
    // The mark is set while an entry is built, so moving it takes a rebuild. With nullopt it goes
    // to "New count".
    _open = cdid;
    _render();
}

QString CountDraftsSheet::entryTitle(const L& l, const db::CountDraft& draft)
{
    QString title = CountTexts::draftName.of(l, { QString::number(draft.num) });
    if (!draft.note.isEmpty())
        title += QStringLiteral(" · ") + draft.note;
    return title;
}

QString CountDraftsSheet::entrySubtitle(
    const L& l, const db::CountDraftInfo& info, const std::vector<db::Store>& stores)
{
    QStringList parts;
    // Parts that turn out empty are left out before joining, so no separator is left without a
    // text beside it.
    const QString when = Fmt::dateTime(info.draft.updatedAt);
    if (!when.isEmpty())
        parts.append(when);
    parts.append(CountTexts::draftItems.of(l, { QString::number(info.lineCount) }));
    // With a single store its name would say nothing new. A draft without a store, or with one
    // whose name comes back empty, just lacks this part.
    if (stores.size() > 1) {
        const QString store = info.draft.wid ? storeName(stores, *info.draft.wid) : QString();
        if (!store.isEmpty())
            parts.append(store);
    }
    return parts.join(QStringLiteral(" · "));
}

void CountDraftsSheet::_render()
{
    countSheetClear(_list);
    _list->addWidget(countSheetEntry(QStringLiteral("countSheet.new"), QString(), CountTexts::newCount.of(_l),
        QString(), !_open, QString(), [this] { emit chosen(std::nullopt); }, {}));
    // Until the first answer an empty list means "not known yet", and saying that nothing was
    // found would be premature.
    if (_answered && _drafts.empty())
        _list->addWidget(countSheetNothing(_l));
    for (const db::CountDraftInfo& info : _drafts) {
        // The handlers run long after this loop, when `_drafts` may have been replaced, so they
        // capture copies of the id and the info instead of references.
        const qint64 cdid = info.draft.cdid;
        _list->addWidget(countSheetEntry(
            QStringLiteral("countSheet.draft"), QString::number(info.draft.num), entryTitle(_l, info.draft),
            entrySubtitle(_l, info, _stores), _open == cdid, CountTexts::remove.of(_l),
            [this, cdid] { emit chosen(cdid); }, [this, info] { emit deleteAsked(info); }));
    }
    // Takes up spare height below the entries, which would otherwise be spread out. It must come
    // last, and the fitting after it, when the list is complete.
    _list->addStretch(1);
    countSheetFit(_list);
}

PostedCountsSheet::PostedCountsSheet(
    const L& l, db::AppDatabase& database, std::function<void(std::exception_ptr)> onError, QWidget* parent)
    : QDialog(parent)
    , _l(l)
{
    setObjectName(QStringLiteral("postedCountsSheet"));
    _list = countSheetFrame(this, l, CountTexts::postedCounts.of(l));
    // Without an answer there is neither an entry nor the "nothing found" line, so this first
    // drawing leaves the list blank.
    _render();
    _stream = database.stock().watchSettlements(
        0, this,
        [this](const std::vector<db::Settlement>& counts) {
            _counts = counts;
            _answered = true;
            _render();
        },
        std::move(onError));
}

void PostedCountsSheet::_render()
{
    countSheetClear(_list);
    if (_answered && _counts.empty())
        _list->addWidget(countSheetNothing(_l));
    for (const db::Settlement& count : _counts) {
        // Never marked as selected and without a tap handler: the one thing a posted count offers
        // here is its delete button, which sends a copy of the whole record.
        _list->addWidget(countSheetEntry(QStringLiteral("countSheet.posted"), QString::number(count.sNum),
            Fmt::dateTime(count.sDate), count.sDoc, false, CountTexts::remove.of(_l), {},
            [this, count] { emit deleteAsked(count); }));
    }
    _list->addStretch(1);
    countSheetFit(_list);
}

} // namespace tavlo
