/*
 * Builds the reports menu and opens the report behind a tapped entry. One static table of
 * sections, made afresh for the language in use, feeds both the constructor, which lays the
 * sections out as foldable cards, and open, which looks up an entry's label there. A tap travels
 * from the row's clicked signal to open with the entry's id, then to PageTargets for the page and
 * to the Navigator that shows it. The ids in the table are therefore the link between a row and
 * its report.
 */
#include "tavlo/ui/reports/reports_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/ui/controls/home_labels.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/routes/page_targets.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// Forward: pointing to the end side, mirrored right to left.
constexpr char32_t reportsChevronGlyph = 0xE5CC; // chevron_right

// One entry of the menu: icon, label and chevron; the whole row answers a tap.
class ReportsEntryRow : public QAbstractButton {
public:
    explicit ReportsEntryRow(const ReportsPage::Entry& entry)
    {
        setObjectName(QStringLiteral("rep.") + entry.id);
        // paintEvent does not draw the button's own text; the QLabel below shows it.
        setText(entry.label);
        setAccessibleName(entry.label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(14);
        // A mirrored entry takes the same glyph class as the chevron, so it turns with the layout
        // direction.
        QWidget* icon = entry.mirrored
            ? static_cast<QWidget*>(new DirectedGlyph(entry.icon, ThemeText::primary(), 22))
            : static_cast<QWidget*>(new quv::QuvGlyph(entry.icon, ThemeText::primary(), 22));
        auto* label = new QLabel(entry.label);
        ThemeText::bodyLarge().applyTo(label);
        auto* chevron = new DirectedGlyph(reportsChevronGlyph, quv::C::muted(), 20);
        // The row itself must be the target of press and release, not the glyphs and label lying
        // on it.
        for (QWidget* w : { icon, static_cast<QWidget*>(label), static_cast<QWidget*>(chevron) })
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addWidget(label, 1);
        row->addWidget(chevron);
    }

    // The vertical policy is Fixed, so the layout takes the row's height from here; the width may
    // grow.
    QSize sizeHint() const override { return QSize(240, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // At rest nothing is painted, so the card behind the row shows through; the child widgets
        // draw the content.
        if (!underMouse() && !isDown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor hover = quv::C::accentSoft();
        // Pressed wins over hovered, since a pressed row is normally under the mouse too.
        hover.setAlphaF(isDown() ? 0.9 : 0.55);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 10, 10);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // paintEvent depends on underMouse, and entering the row does not by itself ask for a
        // repaint.
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

} // namespace

QList<ReportsPage::Section> ReportsPage::sections(const L& l)
{
    // The keys and ids are not display text: an id is what reportPage receives, and a key names
    // the fold whose state is persisted. Changing either one breaks that link.
    return {
        { QStringLiteral("sales"), HomeTexts::sales.of(l),
            {
                { QStringLiteral("summary"), HomeTexts::dailySummary.of(l), 0xE8DF },
                { QStringLiteral("comparison"), HomeTexts::comparison.of(l), 0xE9E6 },
                { QStringLiteral("itemProfit"), HomeTexts::itemProfit.of(l), 0xE8E5, true },
                { QStringLiteral("invoiceProfits"), HomeTexts::invoiceProfits.of(l), 0xEF6E },
                { QStringLiteral("xcenter"), HomeTexts::attributesReport.of(l), 0xE40A },
            } },
        { QStringLiteral("stock"), HomeTexts::stock.of(l),
            {
                { QStringLiteral("inventory"), HomeTexts::generalInventory.of(l), 0xE179 },
                { QStringLiteral("movements"), HomeTexts::movements.of(l), 0xE8D5 },
            } },
        { QStringLiteral("accounts"), HomeTexts::accounts.of(l),
            {
                { QStringLiteral("customerDebts"), HomeTexts::customerDebts.of(l), 0xE7FD },
                { QStringLiteral("supplierBalances"), HomeTexts::supplierBalances.of(l), 0xE558 },
            } },
    };
}

ReportsPage::ReportsPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("reportsPage"));
    const L& texts = l();
    auto* inner = new QWidget;
    // The fold scope comes first: sections find their controller when they are first polished.
    _fold = new FoldHost(QStringLiteral("reports"), inner, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_fold);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(
        HomeTexts::reports.of(texts), quv::QuvAppBarOptions().withActions({ new FoldAllButton }));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // In place before the list goes in: handing it over polishes the sections.
    column->addWidget(scroll, 1);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(16, 12, 16, 16);
    listColumn->setSpacing(12);
    for (const Section& section : sections(texts)) {
        QList<QWidget*> rows;
        for (const Entry& entry : section.entries) {
            auto* row = new ReportsEntryRow(entry);
            // Copied for the lambda, because `entry` refers into a temporary list that is gone
            // once the loop ends.
            const QString id = entry.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { open(id); });
            rows.append(row);
        }
        auto* fold = new FoldSection(FoldSectionSpec(section.key, section.title)
                                         .withCount(int(section.entries.size()))
                                         .withChildren(rows)
                                         .withPersist(true)
                                         .withInitiallyOpen(true)
                                         .withCard(true)
                                         .withBodyPadding({ 4, 4, 4, 8 }));
        // The colon here and the dot in the rows' names keep sections and entries apart when
        // looked up by object name.
        fold->setObjectName(QStringLiteral("rep:") + section.key);
        listColumn->addWidget(fold);
    }
    // Takes up the spare height, so folded sections stay at the top instead of spreading out.
    listColumn->addStretch(1);
    scroll->setWidget(list);
}

void ReportsPage::open(const QString& entryId)
{
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    QString title;
    // The title comes from the table in the current language. An id that is not in the table
    // leaves it empty, and the method then returns without asking for a page.
    for (const Section& section : sections(l())) {
        for (const Entry& entry : section.entries) {
            if (entry.id == entryId)
                title = entry.label;
        }
    }
    if (title.isEmpty())
        return;
    // Without a page for the id nothing is pushed and the menu stays in front.
    if (QWidget* page = PageTargets::reportPage(entryId, title, nav))
        nav->push(page);
}

} // namespace tavlo
