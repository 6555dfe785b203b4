#pragma once

#include "tavlo/services/pdf_document.h"
#include "tavlo/services/pdf_fonts.h"
#include "tavlo/services/pdf_layout.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tavlo::test {

// Settings over a fresh preferences store in a temporary directory.
class PdfSettingsFixture {
public:
    PdfSettingsFixture();
    Settings& settings() { return *_settings; }

private:
    QTemporaryDir _dir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> _settings;
};

// A block laid out as the documents lay theirs, `width` points wide.
pdf::LaidBox layPdf(const pdf::BlockPtr& block, bool rtl, double width = 400.0);

// The standard output of a poppler tool run on the PDF bytes, written to a temporary file whose
// name stands for "%pdf" in the arguments (or follows them); on failure an empty text and a
// failed test.
QString popplerText(const QString& tool, const QStringList& arguments, const QByteArray& pdf);

// pdftotext's non-blank lines, simplified, without the direction marks it adds and with the Arabic
// presentation forms folded back.
QStringList pdfTextLines(const QByteArray& pdf);

} // namespace tavlo::test
