#pragma once

#include "tavlo/services/sheet_data.h"
#include "tavlo/services/sheet_limits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <optional>
#include <utility>

namespace tavlo {

// Reads an Office Open XML workbook just far enough for the imports: the first visible worksheet
// with content as rows of cell texts (no styles, no formulas but their stored results, no dates as
// dates), and the names of the further visible worksheets with content. Columns A to BL are kept.
//
// Failures are KindedError(ErrorKind::format) with "not a zip", "no workbook", "damaged xml" or
// "damaged zip entry"; a workbook beyond SheetLimits raises CountFileException(tooLarge), checked
// while unpacking and reading, so a small archive that unpacks to gigabytes stops early. A part
// with a document type declaration counts as damaged: workbooks have none, and refusing them
// leaves no room for entity expansion.
//
// Keeps no state; safe to call from any thread.
class XlsxReader {
public:
    XlsxReader() = delete;

    static SheetData read(const QByteArray& bytes, const SheetLimits& limits = {});

    // A number as stored in a cell, written out in full: 1.2E+5 gives 120000, 6.2E-2 gives 0.062,
    // 1.500 gives 1.5, .5 gives 0.5; leading zeros stay unless there was an exponent (007 stays).
    // Anything that is not such a number, or whose exponent lies beyond ±400, is kept as it is.
    static QString plainNumber(const QString& text);

    // Columns with an index beyond this are not kept (BL is index 63).
    static constexpr int lastColumn = 63;

private:
    struct _Rel {
        QString id;
        QString type;
        QString target;
    };
    class _Package;
    class _RowBuilder;
    // The limits of one read and the XML elements it has walked so far, over all parts.
    struct _Budget {
        const SheetLimits& limits;
        qint64 elements = 0;
    };

    static QList<_Rel> _relationships(const QString& part, const QString& base, _Budget& budget);
    static QString _join(const QString& base, const QString& target);
    static QList<std::pair<QString, QString>> _visibleSheets(const QString& workbook, _Budget& budget);
    static QStringList _sharedStrings(const QString& part, _Budget& budget);
    // All non-blank rows when `keep`; else at most the first (the sheet is still read to its end).
    static QList<SheetRow> _rows(const QString& sheet, const QStringList& shared, bool keep, _Budget& budget);
    static QString _cellValue(
        QStringView type, const QString& value, const QString& inlineText, const QStringList& shared);
    static std::optional<int> _column(QStringView reference);
    static QStringView _attr(const QXmlStreamAttributes& attributes, QStringView name);
    template <typename Handler> static void _walk(const QString& text, Handler& handler, _Budget& budget);
};

} // namespace tavlo
