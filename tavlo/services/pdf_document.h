#pragma once

#include "tavlo/services/pdf_layout.h"
#include "tavlo/services/pdf_page_format.h"

#include <QByteArray>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavlo {
class PdfFonts;
}

namespace tavlo::pdf {

// One laid-out page: its size in points (a roll page as tall as its content), its direction, the
// body boxes and the page footer.
struct LaidPage {
    QSizeF size;
    QMarginsF margins;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    LaidBox body;
    std::optional<LaidBox> footer;

    std::vector<const LaidBox*> texts() const;
};

// A printed document: sections of blocks, each section starting on a new page. A section on a
// page of fixed height continues on as many pages as it needs; a section on a roll is one page as
// tall as its content, measured before the page is set. `layout` gives the pages to inspect,
// `write` paints them as PDF.
class PdfDocument {
public:
    struct Section {
        PdfPageFormat format;
        QMarginsF margins;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::vector<BlockPtr> blocks;
        // Laid at the foot of every page of the section, with the page's number and the page
        // count of the document, both counted from 1.
        std::function<BlockPtr(int page, int pageCount)> footer;
        // Space between the body and the footer.
        double footerGap = 0.0;
    };

    explicit PdfDocument(const PdfFonts& fonts, QString title = {});

    void add(Section section) { _sections.push_back(std::move(section)); }

    std::vector<LaidPage> layout() const;
    QByteArray write(const std::vector<LaidPage>& pages) const;
    QByteArray toPdf() const { return write(layout()); }

private:
    void _laySection(const Section& section, std::vector<LaidPage>& pages) const;
    LayoutContext _context(Qt::LayoutDirection direction) const;

    const PdfFonts& _fonts;
    QString _title;
    std::vector<Section> _sections;
};

} // namespace tavlo::pdf
