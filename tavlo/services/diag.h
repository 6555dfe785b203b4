#pragma once

#include <QDateTime>
#include <QString>

namespace tavlo {

// The append-only diagnostics log "tavlo-diag.log" with one older copy ".1". Logging never
// fails and never waits: lines go to a background writer in the order they were logged. Safe to
// call from any thread.
class Diag {
public:
    Diag() = delete;

    static constexpr qint64 rotateAt = 1024 * 1024;

    // Opens the log in the application-support directory; any failure leaves it closed.
    static void init();
    // Closes an open log, rotates the file when it has reached 1 MiB, opens it for appending
    // and logs the start line. Any failure leaves the log closed for this run.
    static void initAt(const QString& directory);

    // Appends "yyyy-MM-dd HH:mm:ss.zzz [tag] text" with the text scrubbed and on one line.
    static void log(const QString& tag, const QString& text);

    // Waits until every line logged so far is in the file.
    static void flush();

    // The current log, then (when it exists) a separator and the older copy; empty when the
    // log was never set. Throws FileSystemError when a file that exists cannot be read.
    static QString dump();

    // The log file's path, empty before `initAt`; the older copy is this + ".1".
    static QString logPath();
    static bool isOpen();

    // Closes the log (flushing it); logging does nothing afterwards.
    static void close();

    // One line as written to the file, without the line feed.
    static QString formatLine(const QDateTime& at, const QString& tag, const QString& text);
};

} // namespace tavlo
