#include "tavlo/services/export_service.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/erp_export/export_date_text.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_export.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/services/tavlo_file.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPromise>

#include <chrono>
#include <string>

namespace tavlo {

namespace {

qint64 systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

template <typename T> void failPromise(const std::shared_ptr<QPromise<T>>& promise, std::exception_ptr error)
{
    promise->setException(error);
    promise->finish();
}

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

QFuture<ExportBundle> ExportService::buildBundle()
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
    return _db.exchange().erpExport(std::move(shop));
}

QFuture<std::optional<QString>> ExportService::exportAndShare(std::shared_ptr<TableSaveDialogs> dialogs)
{
    using Result = std::optional<QString>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> out = promise->future();
    QObject* app = QCoreApplication::instance();
    const QString shopName = _settings.shopName();
    const auto clock = _clock;
    const auto now
        = [clock] { return QDateTime::fromMSecsSinceEpoch((clock ? clock() : systemMicros()) / 1000); };
    const auto write = [promise, app](const QString& path, const QByteArray& archive) {
        // QSaveFile: the bytes go to a file beside the target, which takes its name only once
        // they are complete and flushed.
        whenFinished(runFileJob([path, archive] { TableExport::writeFile(path, archive); }), app,
            [promise, path](QFuture<void> done) {
                try {
                    done.waitForFinished();
                    promise->addResult(Result(path));
                    promise->finish();
                } catch (...) {
                    failPromise(promise, std::current_exception());
                }
            });
    };
    whenFinished(buildBundle(), app, [=](QFuture<ExportBundle> built) {
        try {
            built.waitForFinished();
        } catch (...) {
            failPromise(promise, std::current_exception());
            return;
        }
        auto bundle = std::make_shared<ExportBundle>(built.takeResult());
        const QDateTime packedAt = now();
        // Deflate and SHA-256 over the whole text: off the UI thread.
        whenFinished(runFileJob([bundle, packedAt] {
            QByteArray json = std::move(bundle->json);
            *bundle = {};
            return TavloFile::packUtf8(json, packedAt);
        }),
            app, [=](QFuture<QByteArray> packed) {
                try {
                    packed.waitForFinished();
                } catch (...) {
                    failPromise(promise, std::current_exception());
                    return;
                }
                const QByteArray archive = packed.takeResult();
                const QString name = TavloFile::fileName(shopName, now());
                whenFinished(
                    dialogs->chooseSavePath(QString::fromLatin1(dialogTitle), name, QStringLiteral("zip")),
                    app, [=](QFuture<Result> chosen) {
                        try {
                            chosen.waitForFinished();
                        } catch (...) {
                            failPromise(promise, std::current_exception());
                            return;
                        }
                        const Result path = chosen.resultCount() > 0 ? chosen.result() : std::nullopt;
                        if (!path || path->isEmpty()) {
                            promise->addResult(Result());
                            promise->finish();
                            return;
                        }
                        if (!QFileInfo::exists(*path)) {
                            write(*path, archive);
                            return;
                        }
                        whenFinished(dialogs->confirmReplace(*path), app, [=](QFuture<bool> replace) {
                            try {
                                replace.waitForFinished();
                            } catch (...) {
                                failPromise(promise, std::current_exception());
                                return;
                            }
                            if (replace.resultCount() > 0 && replace.result()) {
                                write(*path, archive);
                            } else {
                                promise->addResult(Result());
                                promise->finish();
                            }
                        });
                    });
            });
    });
    return out;
}

} // namespace tavlo
