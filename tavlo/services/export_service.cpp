#include "tavlo/services/export_service.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/erp_export/export_date_text.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/services/tavlo_file_writer.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <chrono>
#include <string>

namespace tavlo {

namespace {

qint64 systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The exchange file on its way: the archive's own file and the writer filling it, which goes
// first (an unfinished archive is never closed onto a file that is gone).
struct Archive {
    QTemporaryFile file { QDir(QDir::tempPath()).filePath(QStringLiteral("tavlo-data-XXXXXX.zip")) };
    std::unique_ptr<TavloFileWriter> writer;
};

} // namespace

ExportService::ExportService(db::AppDatabase& db, Settings& settings)
    : _db(db)
    , _settings(settings)
{
}

qint64 ExportService::_nowMicros() const
{
    return _clock ? _clock() : systemMicros();
}

QByteArray ExportService::dateText(qint64 microsSinceEpoch)
{
    return db::erp_export::exportDateText(microsSinceEpoch);
}

db::ExportRequest ExportService::_request() const
{
    db::ExportRequest shop;
    // Read here, on the settings' thread; the installation id is made on its first read.
    shop.installId = _settings.installId();
    shop.name = _settings.shopName();
    shop.phone = _settings.phone();
    shop.currency = _settings.currency();
    shop.taxEnabled = _settings.taxEnabled();
    shop.saleTaxRate = _settings.saleTaxRate();
    shop.purchaseTaxRate = _settings.purchaseTaxRate();
    shop.pricesIncludeTax = _settings.pricesIncludeTax();
    shop.nowMicros = _nowMicros();
    shop.linkKey = QString::fromLatin1(OlvaneLink::metaKey);
    shop.linkJson = [](const std::optional<QString>& text) -> std::optional<std::string> {
        const std::optional<OlvaneLink> link = OlvaneLink::fromText(text);
        if (!link)
            return std::nullopt;
        return link->toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    return shop;
}

QFuture<ExportBundle> ExportService::buildBundle()
{
    return _db.exchange().erpExport(_request());
}

QFuture<std::optional<QString>> ExportService::exportAndShare(std::shared_ptr<TableSaveDialogs> dialogs)
{
    using Result = std::optional<QString>;
    QObject* app = QCoreApplication::instance();
    const QString shopName = _settings.shopName();
    const auto clock = _clock;
    const auto now
        = [clock] { return QDateTime::fromMSecsSinceEpoch((clock ? clock() : systemMicros()) / 1000); };
    // The archive is written while the text is read, into a file of its own until the user has
    // chosen where it goes: a year's text would take hundreds of megabytes held whole.
    auto archive = std::make_shared<Archive>();
    if (!archive->file.open())
        return db::failedFuture<Result>(std::make_exception_ptr(FileSystemError(
            QStringLiteral("open"), archive->file.fileTemplate(), archive->file.errorString())));
    db::ExportRequest request = _request();
    archive->writer = std::make_unique<TavloFileWriter>(&archive->file, now());
    request.sink = [writer = archive->writer.get()](QByteArrayView json) { writer->append(json); };
    auto chosen = std::make_shared<QString>();
    auto failure = std::make_shared<std::exception_ptr>();
    auto saved = std::make_shared<bool>(false);
    QFuture<ExportBundle> built = _db.exchange().erpExport(std::move(request));
    QFuture<void> exported
        = Flow(app, [failure](std::exception_ptr error) { *failure = error; })
              // A build that ended without an answer still hands on what the archive holds.
              .then([built, app] { return doneEvenIfCancelled(built, app); })
              // The last pieces' deflate, the digest and the archive's directory: off the UI thread.
              .then([writer = archive->writer.get()] { return runFileJob([writer] { writer->finish(); }); })
              .then([dialogs, shopName, now] {
                  return dialogs->chooseSavePath(QString::fromLatin1(dialogTitle),
                      TavloFile::fileName(shopName, now()), QStringLiteral("zip"));
              })
              .then([chosen](const Result& path) {
                  if (!path || path->isEmpty())
                      throw Flow::Stop();
                  *chosen = *path;
              })
              .ask([dialogs, chosen] {
                  return QFileInfo::exists(*chosen) ? dialogs->confirmReplace(*chosen)
                                                    : QtFuture::makeReadyFuture(true);
              })
              // QSaveFile: the bytes go to a file beside the target, which takes its name only once
              // they are complete and flushed.
              .then([chosen, file = &archive->file] {
                  return runFileJob([path = *chosen, file] { TableExport::writeFile(path, *file); });
              })
              .finally([saved](Flow::Ending how) { *saved = how == Flow::Ending::done; })
              .start();
    // The answer, once the archive's own file is gone: deleting a year's archive takes the file
    // system a while, which the UI thread does not wait for.
    return Flow(app, nullptr)
        .then([exported, app] { return endOf(exported, app); })
        .then([archive] {
            return runFileJob([a = archive.get()] {
                a->writer.reset();
                a->file.remove();
            });
        })
        .then([failure] {
            if (*failure)
                std::rethrow_exception(*failure);
        })
        .startAnswering([saved, chosen] { return *saved ? Result(*chosen) : Result(); });
}

} // namespace tavlo
