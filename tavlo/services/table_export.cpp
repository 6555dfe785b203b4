/*
 * Turns a report table into CSV text, builds a file name for it and writes it to disk. Saving
 * first encodes the whole CSV to bytes, then asks for a path, settles the suffix, asks about
 * replacing an existing file, and only then writes. The steps run later than the call, so they
 * share the chosen path through one shared pointer and carry their own copies of the title and
 * bytes. Both writers go through QSaveFile, so the target changes only at the commit.
 */
#include "tavlo/services/table_export.h"

#include "tavlo/core/file_name_text.h"
#include "tavlo/core/flow.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/db/failed_future.h"

#include "tavlo/services/file_ops.h"
#include "tavlo/services/table_save_dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace tavlo {

namespace {

void appendCsvField(QString& out, const QString& field)
{
    // A bare CR or LF must be quoted too, or it would end the record early. For example a"b,c is
    // written as "a""b,c", while plain text goes out without quotes.
    const bool quoted
        = field.contains(u'"') || field.contains(u',') || field.contains(u'\r') || field.contains(u'\n');
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    out += QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\""));
    out += u'"';
}

void appendCsvLine(QString& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The comma goes before each field but the first, so an empty field still keeps its column
        // and no comma trails.
        if (i > 0)
            out += u',';
        appendCsvField(out, fields[i]);
    }
    out += QStringLiteral("\r\n");
}

} // namespace

QString TableExport::csv(const ReportTable& table)
{
    // The mark lets spreadsheet programs recognise the file as UTF-8. It is part of the text, so
    // encoding turns it into the three bytes EF BB BF.
    QString out(QChar(0xFEFF));
    appendCsvLine(out, table.headers);
    for (const QStringList& row : table.csvRows)
        appendCsvLine(out, row);
    if (table.csvFooter)
        appendCsvLine(out, *table.csvFooter);
    return out;
}

QString TableExport::fileName(const QString& title, const QDate& today)
{
    // One character is replaced by one, so "a/b: c" becomes "a-b- c" and the length stays the
    // same.
    QString name = title;
    for (QChar& c : name) {
        switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            c = u'-';
            break;
        default:
            break;
        }
    }
    // A party's name in a title may carry direction marks or controls; a long one would make a
    // name the file system refuses.
    name = FileNameText::cutToBytes(FileNameText::visible(name).trimmed()).trimmed();
    // Tested after the cleaning, because a title of only spaces becomes empty here.
    if (name.isEmpty())
        name = QStringLiteral("report");
    return name + u' ' + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

QString TableExport::withCsvSuffix(const QString& path)
{
    // The existing ending is kept as typed: "x.CSV" stays, while "x.txt" becomes "x.txt.csv".
    if (path.toLower().endsWith(QStringLiteral(".csv")))
        return path;
    return path + QStringLiteral(".csv");
}

void TableExport::writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(QStringLiteral("open"), path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken first because cancelWriting sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("write"), path, reason);
    }
    // Flushes to disk, then puts the file in place of the old one in one step.
    if (!file.commit())
        throw FileSystemError(QStringLiteral("write"), path, file.errorString());
}

void TableExport::writeFile(const QString& path, QIODevice& source)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(QStringLiteral("open"), path, file.errorString());
    // It throws every time, so the code after a failed check never runs.
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("write"), path, reason);
    };
    if (!source.isOpen() && !source.open(QIODevice::ReadOnly))
        fail(source.errorString());
    // The source may have been read before, so it is rewound. A sequential device cannot seek and
    // fails here.
    if (!source.seek(0))
        fail(source.errorString());
    // One buffer of 1 MiB serves every round, so memory use does not grow with the source. Only
    // the `got` bytes just read are written from it.
    QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0)
            fail(source.errorString());
        if (got == 0)
            break;
        if (file.write(chunk.constData(), got) != got)
            fail(file.errorString());
    }
    // Flushes to disk, then puts the file in place of the old one in one step.
    if (!file.commit())
        throw FileSystemError(QStringLiteral("write"), path, file.errorString());
}

QFuture<std::optional<QString>> TableExport::saveCsv(
    const ReportTable& table, std::shared_ptr<TableSaveDialogs> dialogs)
{
    using Saved = std::optional<QString>;
    // The bytes are made before any question is asked, so a table that cannot be encoded fails at
    // once, and `table` need not outlive this call.
    QByteArray bytes;
    try {
        bytes = strictUtf8(csv(table));
    } catch (...) {
        return db::failedFuture<Saved>(std::current_exception());
    }
    auto saved = std::make_shared<Saved>();
    return Flow(QCoreApplication::instance(), nullptr)
        .then([dialogs, title = table.title] {
            return dialogs->chooseSavePath(title, fileName(title), QStringLiteral("csv"));
        })
        .then([saved](const Saved& picked) {
            // An empty path counts as a cancel, and `saved` is still unset at that point.
            if (!picked || picked->isEmpty())
                throw Flow::Stop();
            *saved = withCsvSuffix(*picked);
        })
        .ask([dialogs, saved] {
            // The test is on the name with its suffix: picking "sales" when "sales.csv" exists
            // asks about "sales.csv". With no such file the answer is yes without a question.
            return QFileInfo(**saved).isFile() ? dialogs->confirmReplace(**saved)
                                               : QtFuture::makeReadyFuture(true);
        })
        .then([saved, bytes] { writeFile(**saved, bytes); })
        // A dialog that went away without an answer, or a "no" to the replace, saves nothing.
        .startAnswering([saved] { return *saved; }, Saved());
}

} // namespace tavlo
