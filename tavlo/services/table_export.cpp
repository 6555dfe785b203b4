#include "tavlo/services/table_export.h"

#include "tavlo/core/file_name_text.h"
#include "tavlo/core/strict_utf8.h"

#include "tavlo/services/file_ops.h"
#include "tavlo/services/table_save_dialogs.h"

#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>

#include <exception>

namespace tavlo {

namespace {

void appendCsvField(QString& out, const QString& field)
{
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
        if (i > 0)
            out += u',';
        appendCsvField(out, fields[i]);
    }
    out += QStringLiteral("\r\n");
}

using SavePromise = std::shared_ptr<QPromise<std::optional<QString>>>;

void finishSave(const SavePromise& promise, std::optional<QString> file)
{
    promise->addResult(std::move(file));
    promise->finish();
}

void failSave(const SavePromise& promise, std::exception_ptr error)
{
    promise->setException(error);
    promise->finish();
}

void writeSaved(const SavePromise& promise, const QString& path, const QByteArray& bytes)
{
    try {
        TableExport::writeFile(path, bytes);
    } catch (...) {
        failSave(promise, std::current_exception());
        return;
    }
    finishSave(promise, path);
}

} // namespace

QString TableExport::csv(const ReportTable& table)
{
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
    if (name.isEmpty())
        name = QStringLiteral("report");
    return name + u' ' + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

QString TableExport::withCsvSuffix(const QString& path)
{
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
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("write"), path, reason);
    };
    if (!source.isOpen() && !source.open(QIODevice::ReadOnly))
        fail(source.errorString());
    if (!source.seek(0))
        fail(source.errorString());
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
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> result = promise->future();
    QByteArray bytes;
    try {
        bytes = strictUtf8(csv(table));
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return result;
    }
    QFuture<std::optional<QString>> chosen
        = dialogs->chooseSavePath(table.title, fileName(table.title), QStringLiteral("csv"));
    // Continuations that take the future itself run for an error too, so the promise always ends.
    chosen.then([promise, dialogs, bytes](QFuture<std::optional<QString>> answer) {
        try {
            answer.waitForFinished(); // rethrows the dialog's error
        } catch (...) {
            failSave(promise, std::current_exception());
            return;
        }
        // A dialog that went away without an answer counts as cancelled.
        const std::optional<QString> picked = answer.resultCount() > 0 ? answer.result() : std::nullopt;
        if (!picked || picked->isEmpty()) {
            finishSave(promise, std::nullopt);
            return;
        }
        const QString path = withCsvSuffix(*picked);
        if (!QFileInfo(path).isFile()) {
            writeSaved(promise, path, bytes);
            return;
        }
        dialogs->confirmReplace(path).then([promise, path, bytes](QFuture<bool> replace) {
            try {
                replace.waitForFinished();
            } catch (...) {
                failSave(promise, std::current_exception());
                return;
            }
            if (replace.resultCount() > 0 && replace.result())
                writeSaved(promise, path, bytes);
            else
                finishSave(promise, std::nullopt);
        });
    });
    return result;
}

} // namespace tavlo
