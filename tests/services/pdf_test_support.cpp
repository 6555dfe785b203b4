/*
 * Helpers for the PDF tests: settings kept in the fixture's own directory, the layout of a single
 * block, and text read back from PDF bytes by running a poppler tool on a temporary file. A tool
 * that fails marks the test as failed and yields an empty string.
 */
#include "pdf_test_support.h"

#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace tavlo::test {

PdfSettingsFixture::PdfSettingsFixture()
{
    SafePrefsStore::Options options;
    // The lambda holds its own copy of the path.
    options.directory = [dir = _dir.path()] { return dir; };
    _store = std::make_unique<SafePrefsStore>(std::move(options));
    // Settings are loaded through a raw pointer, so the store is created first and kept as a
    // member.
    _settings = await(Settings::load(_store.get()));
}

pdf::LaidBox layPdf(const pdf::BlockPtr& block, bool rtl, double width)
{
    const PdfFonts& fonts = PdfFonts::get();
    const pdf::LayoutContext ctx(rtl ? Qt::RightToLeft : Qt::LeftToRight,
        [&fonts](const pdf::TextStyle& s) { return fonts.font(s.points(), s.bold); });
    return block->lay(width, ctx);
}

QString popplerText(const QString& tool, const QStringList& arguments, const QByteArray& pdf)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tavlo-pdf-XXXXXX.pdf"));
    if (!file.open()) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    file.write(pdf);
    // The tool is another process and sees only bytes that have left the buffer.
    file.flush();
    QProcess process;
    QStringList args = arguments;
    if (args.contains(QStringLiteral("%pdf")))
        args.replaceInStrings(QStringLiteral("%pdf"), file.fileName());
    else
        args << file.fileName();
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pdfTextLines(const QByteArray& pdf)
{
    QString text
        = popplerText(QStringLiteral("pdftotext"), { QStringLiteral("%pdf"), QStringLiteral("-") }, pdf);
    // Invisible direction marks would break comparisons with plain text.
    text.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    // Turns Arabic presentation forms back into ordinary letters.
    text = text.normalized(QString::NormalizationForm_KC);
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.simplified().isEmpty())
            out << line.simplified();
    }
    return out;
}

} // namespace tavlo::test
