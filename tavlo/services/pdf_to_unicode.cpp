#include "tavlo/services/pdf_to_unicode.h"

#include "tavlo/services/pdf_to_unicode_passes.h"

namespace tavlo::pdf {

QByteArray PdfToUnicode::complete(const QByteArray& pdf, const std::vector<Drawn>& drawn)
{
    using namespace unicode;
    TextLayer layer;
    if (!readTextLayer(pdf, layer))
        return pdf;
    // Every reader: the maps of joining forms and of the glyphs no character reaches.
    foldLetterForms(layer);
    matchGlyphs(layer, drawn);
    const std::vector<Cluster> clusters = learnClusterTexts(layer, drawn);
    // poppler and pdfium: the letters of a cluster as one span.
    spanClusters(layer, clusters);
    // pdfium: a page of short cells read across, not down.
    spanPageWidth(layer);
    // Every reader: a character drawn as the missing-glyph box says itself.
    recodeMissingGlyphs(layer, drawn);
    // Every reader: digits and brackets drawn alike say their own characters.
    recodeSharedGlyphs(layer, drawn);
    // MuPDF: no space inside a word where a mark steers the layout.
    hideMarksInWords(layer, drawn);
    // MuPDF: a line's runs in their logical order.
    orderRunsLogically(layer, drawn);
    // poppler: a line's left-to-right stretches held to what was laid so.
    markRunsForPoppler(layer, drawn);
    const LaidLines lines = laidLines(layer, drawn);
    // MuPDF: the cells of a row apart.
    separateCells(layer, lines);
    // pdfium: a line it would read otherwise than laid.
    spanPdfiumLines(layer, lines);
    return writeTextLayer(pdf, layer);
}

} // namespace tavlo::pdf
