/*
 * Turns sections of blocks into pages and the pages into PDF bytes. layout flows each section from
 * the top of a new page, and only after the last section builds the footers, which need the total
 * page count. write then paints the laid boxes and passes the finished bytes, with the text boxes
 * that have a layout, to PdfToUnicode::complete. Positions are in points from the page's top left
 * corner, and the boxes already include the margins, so painting adds no offset.
 */
#include "tavlo/services/pdf_document.h"

#include "tavlo/db/app_error.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/pdf_to_unicode.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tavlo::pdf {

std::vector<const LaidBox*> LaidPage::texts() const
{
    std::vector<const LaidBox*> out = body.texts();
    if (footer) {
        const auto more = footer->texts();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

PdfDocument::PdfDocument(const PdfFonts& fonts, QString title)
    : _fonts(fonts)
    , _title(std::move(title))
{
}

LayoutContext PdfDocument::_context(Qt::LayoutDirection direction) const
{
    const PdfFonts* fonts = &_fonts;
    // The callback keeps a pointer to _fonts, so a context must not be used once those fonts are
    // gone.
    return LayoutContext(direction, [fonts](const TextStyle& s) { return fonts->font(s.points(), s.bold); });
}

std::vector<LaidPage> PdfDocument::layout() const
{
    std::vector<LaidPage> pages;
    std::vector<size_t> sectionOf;
    for (size_t s = 0; s < _sections.size(); ++s) {
        _laySection(_sections[s], pages);
        // Only the new entries take s: two pages from section 0 and three from section 1 give 0,
        // 0, 1, 1, 1.
        sectionOf.resize(pages.size(), s);
    }
    // The footers know the page count only now.
    const int count = int(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        const Section& section = _sections[sectionOf[p]];
        if (!section.footer)
            continue;
        LaidPage& page = pages[p];
        const LayoutContext ctx = _context(section.direction);
        const double width = page.size.width() - page.margins.left() - page.margins.right();
        LaidBox footer = section.footer(int(p) + 1, count)->lay(width, ctx);
        LaidBox wrap;
        wrap.role = QStringLiteral("footer");
        wrap.rect = QRectF(0, 0, width, footer.rect.height());
        wrap.children.push_back(std::move(footer));
        // The footer sits on the bottom margin: on a page 842 high with a margin of 20, one 30
        // high starts at 792.
        wrap.translate(page.margins.left(), page.size.height() - page.margins.bottom() - wrap.rect.height());
        page.footer = std::move(wrap);
    }
    return pages;
}

void PdfDocument::_laySection(const Section& section, std::vector<LaidPage>& pages) const
{
    const LayoutContext ctx = _context(section.direction);
    const QMarginsF& m = section.margins;
    const double width = section.format.width - m.left() - m.right();

    auto newPage = [&](double height) {
        LaidPage page;
        page.size = QSizeF(section.format.width, height);
        page.margins = m;
        page.direction = section.direction;
        page.body.role = QStringLiteral("page");
        page.body.rect = QRectF(m.left(), m.top(), width, 0);
        pages.push_back(std::move(page));
        // The pointer holds only until the next page is added, since push_back may move the pages;
        // callers take the new one each time.
        return &pages.back();
    };

    if (section.format.isRoll()) {
        // Measure first, then set the page to the content's height.
        LaidPage* page = newPage(0);
        double y = m.top();
        for (const BlockPtr& block : section.blocks) {
            LaidBox laid = block->lay(width, ctx);
            laid.translate(m.left(), y);
            y += laid.rect.height();
            page->body.children.push_back(std::move(laid));
        }
        // With a top margin of 5 and blocks 20 and 30 high, y ends at 55: the body is 50 high and,
        // with a bottom margin of 5, the page 60.
        page->body.rect.setHeight(y - m.top());
        page->size.setHeight(y + m.bottom());
        return;
    }

    double footerReserve = 0.0;
    // The height is measured on a footer for page 1 of 1, as the real numbers are not known yet.
    if (section.footer)
        footerReserve = section.footer(1, 1)->lay(width, ctx).rect.height() + section.footerGap;
    // With a page height of 842, a bottom margin of 20, a footer of 30 and a gap of 6, content may
    // reach down to 786.
    const double bottom = section.format.height - m.bottom() - footerReserve;

    LaidPage* page = newPage(section.format.height);
    double y = m.top();
    auto fresh = [&] { return page->body.children.empty(); };
    auto place = [&](LaidBox laid, std::vector<LaidBox>& into) {
        laid.translate(m.left(), y);
        y += laid.rect.height();
        into.push_back(std::move(laid));
    };

    for (const BlockPtr& block : section.blocks) {
        LaidParts parts = block->split(width, ctx);
        if (parts.parts.size() == 1 && !parts.repeat) {
            LaidBox& only = parts.parts.front();
            // The small tolerance keeps rounding from pushing out a block that exactly fits. A
            // block taller than a page is placed on a fresh page and runs over, since another page
            // would give it no more room.
            if (y + only.rect.height() > bottom + 1e-6 && !fresh()) {
                page = newPage(section.format.height);
                y = m.top();
            }
            place(std::move(only), page->body.children);
            continue;
        }
        // A breakable block: its parts on each page gathered in one group of its role.
        auto openGroup = [&] {
            LaidBox group;
            group.role = parts.role;
            group.rect = QRectF(m.left(), y, width, 0);
            return group;
        };
        LaidBox group = openGroup();
        auto closeGroup = [&] {
            if (group.children.empty())
                return;
            group.rect.setHeight(y - group.rect.top());
            page->body.children.push_back(std::move(group));
        };
        bool repeatPlaced = false;
        for (size_t i = 0; i < parts.parts.size(); ++i) {
            LaidBox& part = parts.parts[i];
            double needs = part.rect.height();
            // A heading keeps its first row with it.
            const bool heading = (parts.repeat || parts.keepFirstWithNext) && i == 0;
            // With bottom at 786 and y at 760, a heading 20 high would fit alone, but with a first
            // row of 15 it needs 35, so both move to the next page.
            if (heading && parts.parts.size() > 1)
                needs += parts.parts[1].rect.height();
            if (y + needs > bottom + 1e-6 && !(fresh() && group.children.empty())) {
                // The group is closed first, because closeGroup uses the old page and the old y.
                closeGroup();
                page = newPage(section.format.height);
                y = m.top();
                group = openGroup();
                // The repeat comes only after the heading part has been placed once; when the
                // break falls before that part, the new page would otherwise start with both.
                if (parts.repeat && repeatPlaced)
                    place(*parts.repeat, group.children);
            }
            if (heading)
                repeatPlaced = true;
            place(std::move(part), group.children);
        }
        closeGroup();
    }
}

namespace {

QPageLayout pdfPageLayout(const QSizeF& size)
{
    // ExactMatch keeps the size as given instead of snapping to a near standard one, which matters
    // for roll pages of any height.
    return QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void paintPdfBox(QPainter& painter, const LaidBox& box)
{
    switch (box.kind) {
    case LaidBox::Kind::Group:
        if (box.background)
            painter.fillRect(box.rect, *box.background);
        break;
    case LaidBox::Kind::Rule:
        painter.fillRect(box.rect, box.color);
        break;
    case LaidBox::Kind::Image: {
        QImage picture;
        if (picture.loadFromData(box.image))
            painter.drawImage(box.rect, picture);
        break;
    }
    case LaidBox::Kind::Text:
        if (box.layout) {
            painter.setPen(box.color);
            box.layout->draw(&painter, box.rect.topLeft());
        }
        break;
    }
    // The clip applies to the children only and is lifted before the border, whose stroke lies
    // half outside the rectangle.
    if (box.clip) {
        painter.save();
        painter.setClipRect(box.rect, Qt::IntersectClip);
    }
    for (const LaidBox& child : box.children)
        paintPdfBox(painter, child);
    if (box.clip)
        painter.restore();
    // Frames last, so that the fills of neighbours do not cover them.
    if (box.border && box.borderWidth > 0) {
        painter.setPen(QPen(*box.border, box.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.rect);
    }
}

} // namespace

QByteArray PdfDocument::write(const std::vector<LaidPage>& pages) const
{
    if (pages.empty())
        throw AppError(QStringLiteral("PDF document without pages"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // One unit of the painter is one point.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("QUV Tavlo"));
        writer.setTitle(_title);
        writer.setPageLayout(pdfPageLayout(pages.front().size));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("PDF writer could not start"));
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The layout is set before newPage, since it takes effect from the next page
                // started.
                writer.setPageLayout(pdfPageLayout(pages[i].size));
                writer.newPage();
            }
            paintPdfBox(painter, pages[i].body);
            if (pages[i].footer)
                paintPdfBox(painter, *pages[i].footer);
        }
        // Ending the painter completes the PDF, so bytes is read only after it.
        painter.end();
    }
    // These entries hold bare pointers into pages, which must stay unchanged until complete
    // returns.
    std::vector<PdfToUnicode::Drawn> drawn;
    for (size_t i = 0; i < pages.size(); ++i) {
        for (const LaidBox* box : pages[i].texts()) {
            if (box->layout)
                drawn.push_back({ int(i), box->rect.topLeft(), box->layout.get() });
        }
    }
    return PdfToUnicode::complete(bytes, drawn);
}

} // namespace tavlo::pdf
