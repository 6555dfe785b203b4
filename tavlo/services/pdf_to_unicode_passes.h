#pragma once

// The parts of `PdfToUnicode::complete`: the file as the writer left it, the table that ties each
// glyph code the pages show to the glyph a laid text placed there, and one pass per fix-up that a
// reader needs, each editing the text layer and nothing the pages draw.

#include "tavlo/services/pdf_to_unicode.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include <compare>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavlo::pdf::unicode {

using Drawn = PdfToUnicode::Drawn;

// The writer places glyph origins on a grid of 1/64 point; the layout's are the same before that.
constexpr double positionTolerance = 1.5 / 64;

// --- The file's objects (pdf_to_unicode_objects.cpp) ---

QByteArray inflate(const QByteArray& deflated);
// A zlib stream, as FlateDecode reads it.
QByteArray deflate(const QByteArray& data);

// The objects of a PDF as its cross-reference table places them.
class PdfObjects {
public:
    bool read(const QByteArray& pdf);

    const QMap<int, qsizetype>& offsets() const { return _offsets; }
    qsizetype xrefOffset() const { return _xref; }
    const QByteArray& trailer() const { return _trailer; }

    // The object's text from "N 0 obj" to its "endobj".
    QByteArray object(int number) const;
    // The object's dictionary text, before any stream.
    QString dictionary(int number) const;
    // The object's stream, decoded when it is deflated.
    QByteArray stream(int number) const;

    static int reference(const QString& dict, const QString& key);
    static QList<int> references(const QString& text);

private:
    const QByteArray* _pdf = nullptr;
    QMap<int, qsizetype> _offsets;
    qsizetype _xref = 0;
    QByteArray _trailer;
};

// A font's map from glyph codes to text, as a ToUnicode CMap holds it.
using CodeTexts = std::map<quint16, QString>;

QString utf16FromHex(const QString& hex);
QByteArray utf16Hex(const QString& text);
CodeTexts readCMap(const QByteArray& cmap);
QByteArray writeCMap(const CodeTexts& texts);

// A CIDFont's /W array: where it stands in the object and each code's advance.
struct WidthArray {
    qsizetype from = 0, to = 0; // "/W" to its closing bracket
    std::map<int, QByteArray> widths;
};

std::optional<WidthArray> readWidths(const QByteArray& object);
// The CIDFont object with the given advances set in its /W array.
std::optional<QByteArray> withWidths(const QByteArray& object, const std::map<quint16, int>& codes);
// The CIDFont under a Type0 font.
int descendantOf(const PdfObjects& objects, int font);

// --- The pages' streams (pdf_to_unicode_stream.cpp) ---

// One glyph as the page stream draws it.
struct StreamGlyph {
    int font; // the font object
    quint16 code;
    int page;
    QPointF at; // page points, top left origin
    QTransform ctm; // user space to the page's, when it is shown
    QString fontName; // as the page's resources name it
    double size;
    int content; // the content stream object
    int textObject; // counted over the stream
    qsizetype from, to; // the operand and its operator, in the decoded stream
};

// A text object with the saved graphics state around it, "q ... BT ... ET ... Q": the writer draws
// each run of a line so, and such a block can be moved among its neighbours unchanged.
struct TextBlock {
    int content;
    int textObject;
    qsizetype from, to; // from its "q" to just past its "Q"
};

// Follows the stream's graphics and text state far enough to place each glyph code it shows.
void readPageStream(const QByteArray& content, int contentObject, int page, double pageHeight,
    const QHash<QString, int>& fonts, std::vector<StreamGlyph>& out, std::vector<TextBlock>& blocks);

// --- The text layer and the glyph table (pdf_to_unicode_glyphs.cpp) ---

struct FontMap {
    int cmapObject;
    CodeTexts texts;
};

struct FontGlyph {
    int font; // into the list of faces met
    quint32 glyph;
    auto operator<=>(const FontGlyph&) const = default;
};

// A glyph code of a PDF font: the font object and the code.
using FontCode = std::pair<int, quint16>;
// Bytes to put at a position of a decoded content stream.
using Insert = std::pair<qsizetype, QByteArray>;
// A position of a decoded stream as the stream is written again: its piece, then itself.
using StreamPlace = std::pair<size_t, qsizetype>;

// What the file shows and what the passes write into it: the maps, the marks and spans around
// shown glyphs, codes given in place of others, blocks moved.
struct TextLayer {
    PdfObjects objects;
    std::vector<int> pages; // in order
    std::vector<double> heights; // each page's
    std::vector<int> resourceObjects; // each page's, -1 when inline
    std::map<int, FontMap> fontMaps; // font object: its map
    std::vector<StreamGlyph> shown; // in the order the streams show them
    std::vector<TextBlock> blocks;

    // The glyph table. One face at any size: a code of the PDF font is the same glyph in every size
    // it is set in.
    std::vector<QRawFont> faces;
    std::set<FontCode> lacking; // codes the writer gave no text
    std::map<FontCode, FontGlyph> glyphOf;
    std::map<FontGlyph, FontCode> codeOf;
    std::map<FontCode, std::set<int>> drawnWith; // a lacking code: the laid texts drawn with it

    // The edits, by content stream, resources or font object.
    std::map<int, std::map<quint16, int>> widened; // font: code, advance
    std::map<int, std::vector<Insert>> inserts; // content: before what stands at a position
    std::map<int, std::vector<Insert>> closing; // content: after what ends at a position
    std::map<int, std::vector<Insert>> separators; // content: ahead of everything else there
    std::map<int, std::vector<std::pair<qsizetype, QByteArray>>> recoded; // content: new hex digits
    std::map<int, std::vector<qsizetype>> unshown; // content: where a glyph's string starts
    std::map<int, std::vector<std::pair<qsizetype, qsizetype>>> pieces; // content: spans in order
    std::map<int, std::map<QByteArray, QByteArray>> properties; // resources: name, dictionary
    std::map<int, std::map<int, quint16>> aliasGlyphs; // font: new code, the code it draws as

    // The text the writer gave a glyph's code.
    std::optional<QString> knownText(const FontGlyph& glyph) const;
    // Where a position lands in the stream as written again once blocks are moved.
    StreamPlace place(int content, qsizetype at);
};

// One face at any size.
int faceIndex(std::vector<QRawFont>& faces, const QRawFont& face);

// Reads the file's pages, their fonts with a map and the glyphs their streams show; false when the
// bytes are not in the writer's shape.
bool readTextLayer(const QByteArray& pdf, TextLayer& layer);

// Joining forms and letter ligatures, Arabic and Latin, fold to their letters; a sign among the
// forms, the rial's, stays itself.
QString foldPresentationForms(const QString& text);
// Notes the codes the writer left without text, then folds the letter forms of every map.
void foldLetterForms(TextLayer& layer);
// Ties each code shown to the glyph laid at its place, most often; one glyph per code per font.
void matchGlyphs(TextLayer& layer, const std::vector<Drawn>& drawn);

// --- Ligatures and clusters (pdf_to_unicode_clusters.cpp) ---

// Characters shaped together and the glyphs they became. Glyphs drawn at one spot belong to one
// unit: the font sets lam-alef as a lam and an alef of no advance over it.
struct Cluster {
    QString text;
    std::vector<FontGlyph> glyphs;
    double advance = 0.0; // of the unit, in thousandths of the em
};

std::vector<Cluster> clustersOf(const QTextLayout& layout, std::vector<QRawFont>& faces);
// What `whole` has beyond `part`, character by character.
QString without(QString whole, const QString& part);
// A unit of right-to-left characters written from its left end.
QString inReadingPlaces(const QString& text);
// Gives the codes that lack text the letters of their clusters; answers the clusters that hold one.
std::vector<Cluster> learnClusterTexts(TextLayer& layer, const std::vector<Drawn>& drawn);
// An /ActualText span over the glyphs of each cluster of several letters or glyphs.
void spanClusters(TextLayer& layer, const std::vector<Cluster>& clusters);

// --- Glyphs drawn for several characters (pdf_to_unicode_marks.cpp) ---

// A character drawn as the missing-glyph box gets a code of its own saying it.
void recodeMissingGlyphs(TextLayer& layer, const std::vector<Drawn>& drawn);
// A digit or bracket drawn with another character's glyph gets a code of its own; the codes given
// in place of others take their advances.
void recodeSharedGlyphs(TextLayer& layer, const std::vector<Drawn>& drawn);
// The blank glyph of a mark inside a word shows nothing.
void hideMarksInWords(TextLayer& layer, const std::vector<Drawn>& drawn);

// --- Run order and cells (pdf_to_unicode_order.cpp) ---

// A line's runs of both directions shown in their logical order.
void orderRunsLogically(TextLayer& layer, const std::vector<Drawn>& drawn);

// One line of a laid text.
struct LaidLine {
    int page;
    double y; // the baseline
    QString text; // as laid, less the marks that only steer the layout
    QString shown; // from left to right
};

// The laid lines and the text blocks of each.
struct LaidLines {
    std::vector<LaidLine> lines;
    std::map<size_t, std::set<const TextBlock*>> blocks; // line: its blocks
    std::map<std::pair<int, int>, std::optional<size_t>> lineOf; // content, text object: its line
};

LaidLines laidLines(const TextLayer& layer, const std::vector<Drawn>& drawn);
// An invisible space between the cells of a row.
void separateCells(TextLayer& layer, const LaidLines& lines);

// --- poppler's reading (pdf_to_unicode_poppler.cpp) ---

// Right-to-left marks, in spans poppler reads, at each end of a stretch laid left to right inside a
// right-to-left line and on each side of a sign laid right to left there.
void markRunsForPoppler(TextLayer& layer, const std::vector<Drawn>& drawn);

// Where a laid line holding right-to-left letters takes those marks: at a character, how many
// before it (at the left end of a stretch, one for each of its Latin letters; one before a sign)
// and whether one after it (the right end of a stretch, a sign).
struct PopplerMark {
    qsizetype at;
    int before = 0;
    bool after = false;
};
std::vector<PopplerMark> popplerMarks(const QString& line);

// --- pdfium's reading (pdf_to_unicode_pdfium.cpp) ---

// pdfium's own reading of a line: the characters in the order they stand, cut into runs of
// right-to-left letters, of left-to-right letters and figures together, and of the rest; a line
// with right-to-left runs at least as many as the others takes its runs from the right, each
// right-to-left run (and each run of the rest met after one, until a left-to-right run) read
// backwards and mirrored. Figures vote with the Latin letters, so a row of amounts beside an
// Arabic name is read from the left; a left-to-right stretch of several runs inside right-to-left
// text ("Cola 330", "12.99") comes out with its runs swapped.
enum class PdfiumClass { Right, Left, Other };
PdfiumClass pdfiumClass(QChar c);
std::vector<std::pair<PdfiumClass, QString>> pdfiumRuns(const QString& text);
// Counts the runs that decide pdfium's direction of a line: right-to-left, left-to-right.
std::pair<int, int> pdfiumVotes(const QString& text);
// The text pdfium reads from `shown`, standing in a line of the given direction.
QString pdfiumReading(const QString& shown, bool rightToLeft);
// What to show pdfium so that it reads `text`: the inverse of its reading.
QString forPdfium(const QString& text, bool rightToLeft);

// The lines pdfium reads, counted over the page streams, each laid line's glyphs fall in: a line
// goes on while the glyphs the stream shows stay on one baseline.
std::vector<std::set<int>> pdfiumLines(const TextLayer& layer, const LaidLines& lines);
// An invisible space across each page's text, so that pdfium reads the page across.
void spanPageWidth(TextLayer& layer);
// A span over each line pdfium would read otherwise than laid, with what it must be shown.
void spanPdfiumLines(TextLayer& layer, const LaidLines& lines);

// --- The file written again (pdf_to_unicode_write.cpp) ---

// Six capitals drawn from the subset's own bytes.
QString subsetTag(const QByteArray& fontFile);
// The file with the edited streams, maps, widths and resources, the subsets named as subsets and
// the cross references counted anew; the bytes as given when they cannot be.
QByteArray writeTextLayer(const QByteArray& pdf, TextLayer& layer);

} // namespace tavlo::pdf::unicode
