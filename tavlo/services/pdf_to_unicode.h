#pragma once

#include <QByteArray>
#include <QPointF>

#include <vector>

class QTextLayout;

namespace tavlo::pdf {

// Completes the text that a PDF from QPdfWriter carries for its glyphs. The writer maps a glyph
// to text only when one character of the font's cmap reaches it, so a ligature (lam-alef), a mark
// the ligature carries and a contextual alternate copy out as nothing, and a joining form copies
// out as a presentation-form character. Knowing the laid texts that were painted, this finds each
// unmapped glyph where the page draws it, learns its characters from the layout's clusters and
// writes every font's map again, with the letter presentation forms folded to their letters; the
// glyphs of such a cluster are marked with an /ActualText span holding its letters. The embedded
// subsets are named with a subset tag, each page is told to be read across, a line's runs of
// both directions are shown in their logical order, the cells of a row are parted by an invisible
// space, and a line that pdfium would read out of order carries its text in a span only pdfium
// reads (see the source). What the pages draw stays exactly
// as drawn.
class PdfToUnicode {
public:
    // One text layout as painted: on `page` (counted from 0), drawn at `origin` in page points
    // (top left origin).
    struct Drawn {
        int page = 0;
        QPointF origin;
        const QTextLayout* layout = nullptr;
    };

    // The PDF with its maps completed; the bytes as given when they are not the writer's usual
    // shape or nothing needs completing.
    static QByteArray complete(const QByteArray& pdf, const std::vector<Drawn>& drawn);
};

} // namespace tavlo::pdf
