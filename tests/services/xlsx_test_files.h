#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Workbooks and archives written in memory for the spreadsheet reader's tests.
namespace tavlo::test {

struct ZipEntry {
    QString name;
    QByteArray data;
};

// A ZIP archive of the entries in this order, deflated (or stored when `store`).
QByteArray zipOf(const QList<ZipEntry>& entries, bool store = false);

// An entry of `size` bytes: `head`, then spaces (which XML allows after the root element).
struct PaddedEntry {
    QString name;
    QByteArray head;
    qint64 size = 0;
};

// A ZIP archive of the `plain` entries followed by the padded ones. A padded entry is deflated
// once per head and size and kept for the binary's run, so big ones are cheap to repeat.
QByteArray zipOfPadded(const QList<ZipEntry>& plain, const QList<PaddedEntry>& padded);

struct TestSheet {
    QString name;
    QByteArray sheetData; // the XML inside <sheetData>
    QString state; // "", "hidden" or "veryHidden"
};

// The parts of a plain workbook: package and workbook relationships, the workbook with its sheet
// list, one worksheet part per sheet and, when given, the shared strings (the XML inside <sst>).
QList<ZipEntry> workbookParts(const QList<TestSheet>& sheets, const QByteArray& sharedStrings = {});

QByteArray workbookOf(const QList<TestSheet>& sheets, const QByteArray& sharedStrings = {});

// A one-sheet workbook named "Sheet1".
QByteArray workbookOfRows(const QByteArray& sheetData, const QByteArray& sharedStrings = {});

} // namespace tavlo::test
