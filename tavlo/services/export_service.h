#pragma once

#include "tavlo/db/erp_export/erp_export_types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavlo::db {
class AppDatabase;
}

namespace tavlo {

class Settings;
class TableSaveDialogs;

using ExportBundle = db::ExportBundle;

// The shop's data for the ERP: the whole live content of the database with the settings block
// and the stored ERP link, in the ERP's table and column vocabulary, packed as the exchange file
// and saved where the user chooses. Reads only (the settings create the installation id on its
// first read).
//
// Holds references to the database and the settings, which must outlive its futures; use it on
// the UI thread. The database work runs on the database worker, the encoding there and beside
// it; exportAndShare packs the text as it is written (TavloFileWriter), into a file of its own
// until the path is chosen, so that a year's text is never held whole.
class ExportService {
public:
    ExportService(db::AppDatabase& db, Settings& settings);

    // The clock of "exportedAt", the packing time and the file name, in microseconds since
    // 1970; tests pin it.
    void setClock(std::function<qint64()> microsSinceEpoch) { _clock = std::move(microsSinceEpoch); }

    // The exported object. Fails with KindedError(ErrorKind::range) naming the table and the
    // row's GUID when a real number there is not finite (JSON cannot hold it), and with the
    // database's errors.
    QFuture<ExportBundle> buildBundle();

    // Builds, packs (TavloFile), asks for a path in the save dialog titled "Tavlo data" with the
    // suggested name TavloFile::fileName(shop name, now) and writes the archive there, exactly
    // as chosen (no extension added). The dialog does not ask about replacing a file: an
    // existing one is replaced only after confirmReplace agrees. The bytes go to a file beside
    // the chosen one which is renamed over it once they are complete and flushed, so nothing
    // stands under the chosen name before then. Yields the written path, or none when the dialog
    // or the replace question was declined (nothing written then). Failures reach the caller.
    QFuture<std::optional<QString>> exportAndShare(std::shared_ptr<TableSaveDialogs> dialogs);

    static constexpr const char* dialogTitle = "Tavlo data";

    // The date text of the exchange file: local "yyyy-MM-ddTHH:mm:ss.zzz", with three more
    // digits of microseconds only when they are not zero.
    static QByteArray dateText(qint64 microsSinceEpoch);

private:
    qint64 _nowMicros() const;
    db::ExportRequest _request() const;

    db::AppDatabase& _db;
    Settings& _settings;
    std::function<qint64()> _clock;
};

} // namespace tavlo
