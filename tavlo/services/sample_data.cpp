#include "tavlo/services/sample_data.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/samples/sample_types.h"

namespace tavlo {

using namespace db;

QFuture<void> SampleData::load(AppDatabase& db, Settings& settings, std::optional<QDateTime> now)
{
    AppDatabase* d = &db;
    Settings* s = &settings;
    QFuture<SampleUnits> units = db.exchange().sampleUnits();
    QFuture<SampleUnits> paid = thenOn(units, d, [d, s](SampleUnits u) {
        if (s->defaultUnit() == 0)
            s->setDefaultUnit(u.piece);
        EmpProfCompanion pay;
        pay.aNa = QStringLiteral("شام كاش (مثال)");
        pay.eNa = QStringLiteral("Sham Cash (sample)");
        pay.tp = 7;
        return thenOn(d->ledger().savePayMethod(pay), d, [d, u](qint64) {
            EmpProfCompanion delivery;
            delivery.aNa = QStringLiteral("توصيل المحل (مثال)");
            delivery.eNa = QStringLiteral("Shop delivery (sample)");
            delivery.tp = 50;
            return thenOn(d->ledger().savePayMethod(delivery), d, [u](qint64) { return u; });
        });
    }).unwrap();
    QFuture<QStringList> written = thenOn(paid, d, [d, now](SampleUnits u) {
        // The present moment is read once, before the first document.
        const QDateTime at = now.value_or(QDateTime::currentDateTime());
        return d->exchange().writeSampleDocuments(u, at);
    }).unwrap();
    return thenOn(written, d, [d](QStringList guids) { return d->exchange().markSamples(guids); }).unwrap();
}

QFuture<void> SampleData::loadOnce(AppDatabase& db, Settings& settings, std::optional<QDateTime> now)
{
    if (settings.samplesLoaded())
        return QtFuture::makeReadyFuture();
    AppDatabase* d = &db;
    Settings* s = &settings;
    QFuture<void> loaded = thenOn(db.counts(), d, [d, s, now](const AppDatabase::Counts& counts) {
        qint64 items = 0;
        for (const auto& [key, n] : counts) {
            if (key == QLatin1String("items"))
                items = n;
        }
        return items < 1 ? load(*d, *s, now) : QtFuture::makeReadyFuture();
    }).unwrap();
    return thenOn(loaded, d, [s] { s->setSamplesLoaded(true); });
}

} // namespace tavlo
