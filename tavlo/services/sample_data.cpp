/*
 * Fills an empty shop database with sample data, once. The guard checks the settings flag and the
 * item count, runs the loader if both allow it, and then sets the flag. The loader is a chain in
 * which each step starts after the one before it has ended, and its last step marks the GUIDs that
 * the document step returned.
 */
#include "tavlo/services/sample_data.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/samples/sample_types.h"

#include <memory>

namespace tavlo {

using namespace db;

QFuture<void> SampleData::load(AppDatabase& db, Settings& settings, std::optional<QDateTime> now)
{
    AppDatabase* d = &db;
    Settings* s = &settings;
    // A later step needs the units again, so they live in a shared object that the steps keep
    // alive.
    auto units = std::make_shared<SampleUnits>();
    return Flow(d, nullptr)
        .then([d] { return d->exchange().sampleUnits(); })
        .then([d, s, units](const SampleUnits& u) {
            *units = u;
            // Zero means no default unit is set; one that is already chosen stays.
            if (s->defaultUnit() == 0)
                s->setDefaultUnit(u.piece);
            EmpProfCompanion pay;
            pay.aNa = QStringLiteral("شام كاش (مثال)");
            pay.eNa = QStringLiteral("Sham Cash (sample)");
            pay.tp = 7;
            return d->ledger().savePayMethod(pay);
        })
        .then([d] {
            EmpProfCompanion delivery;
            delivery.aNa = QStringLiteral("توصيل المحل (مثال)");
            delivery.eNa = QStringLiteral("Shop delivery (sample)");
            delivery.tp = 50;
            return d->ledger().savePayMethod(delivery);
        })
        .then([d, units, now] {
            // The present moment is read once, before the first document.
            const QDateTime at = now.value_or(QDateTime::currentDateTime());
            return d->exchange().writeSampleDocuments(*units, at);
        })
        .then([d](const QStringList& guids) { return d->exchange().markSamples(guids); })
        .start();
}

QFuture<void> SampleData::loadOnce(AppDatabase& db, Settings& settings, std::optional<QDateTime> now)
{
    if (settings.samplesLoaded())
        return QtFuture::makeReadyFuture();
    AppDatabase* d = &db;
    Settings* s = &settings;
    return Flow(d, nullptr)
        .then([d] { return d->counts(); })
        .then([d, s, now](const AppDatabase::Counts& counts) {
            // Stays 0 when the counts have no "items" entry, which then counts as an empty
            // database.
            qint64 items = 0;
            for (const auto& [key, n] : counts) {
                if (key == QLatin1String("items"))
                    items = n;
            }
            // A database that already has items gets no samples, but the next step still sets the
            // flag, so deleting those items later does not bring the samples in.
            return items < 1 ? load(*d, *s, now) : QtFuture::makeReadyFuture();
        })
        .then([s] { s->setSamplesLoaded(true); })
        .start();
}

} // namespace tavlo
