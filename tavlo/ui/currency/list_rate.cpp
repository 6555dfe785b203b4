#include "tavlo/ui/currency/list_rate.h"

#include "tavlo/app_scope.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/l10n/money_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/currency/rate_field.h"
#include "tavlo/ui/shell/settings_lock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tavlo {

namespace {

using ListRatePromise = std::shared_ptr<QPromise<bool>>;

ListRatePromise listRatePromise()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise;
}

void listRateDone(const ListRatePromise& promise, bool value)
{
    promise->addResult(value);
    promise->finish();
}

void listRateFailed(const ListRatePromise& promise, std::exception_ptr error)
{
    promise->setException(error);
    promise->finish();
}

// Stores `price` as the currency's list rate and nothing else; the promise gets true, or the
// write's failure.
void storeListRate(QWidget* context, qint64 cid, double price, const ListRatePromise& promise)
{
    db::CListCompanion row;
    row.cid = cid;
    row.price = price;
    whenFinished(AppScope::of(context).db().saveCurrency(row), QCoreApplication::instance(),
        [promise](QFuture<qint64> saved) {
            try {
                saved.result();
                listRateDone(promise, true);
            } catch (...) {
                listRateFailed(promise, std::current_exception());
            }
        });
}

// The dialog with the rate input; yields whether Save closed it and the last rate reported.
struct ListRateAnswer {
    bool save = false;
    double rate = 0;
};

QFuture<ListRateAnswer> askListRate(QWidget* context, const db::Currency& currency)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    const QString mainSym = scope.settings().currency();
    auto kept = std::make_shared<double>(currency.price);

    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("listRateDialog"));
    dialog->setWindowTitle(MoneyTexts::rateOf.of(l, { currencyName(l, currency) }));
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(dialog->windowTitle(), dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    RateFieldOptions options;
    options.rate = currency.price;
    options.sym = Money::symbol(currency, mainSym);
    options.mainSym = mainSym;
    options.onChanged = [kept](double rate) { *kept = rate; };
    options.autofocus = true;
    options.enabled = true;
    options.tinted = false;
    auto* field = new RateField(&l, options, dialog);
    field->setObjectName(QStringLiteral("rate.edit"));
    column->addWidget(field);

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(inLang(&l, MoneyTexts::cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    cancel->setProperty("quvKind", QStringLiteral("text"));
    QPushButton* save = buttons->addButton(inLang(&l, MoneyTexts::save), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("rate.save"));
    save->setDefault(true);
    save->setProperty("quvKind", QStringLiteral("filled"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);

    return runDialog<ListRateAnswer>(
        *scope.host(), dialog,
        [kept](int code) {
            return ListRateAnswer { code == QDialog::Accepted, *kept };
        },
        ListRateAnswer {});
}

bool listRateScreenReady(QWidget* context)
{
    AppScope* scope = context ? AppScope::find(context) : nullptr;
    return scope && scope->host();
}

} // namespace

QFuture<bool> editListRate(QWidget* context, const db::Currency& currency)
{
    if (!listRateScreenReady(context))
        return QtFuture::makeReadyFuture(false);
    ListRatePromise promise = listRatePromise();
    QPointer<QWidget> screen(context);
    whenFinished(SettingsLock::allow(context, QStringLiteral("currencies")), QCoreApplication::instance(),
        [screen, currency, promise](QFuture<bool> allowed) {
            if (!allowed.result() || !screen)
                return listRateDone(promise, false);
            whenFinished(AppScope::of(screen).db().currencyById(currency.cid), QCoreApplication::instance(),
                [screen, currency, promise](QFuture<std::optional<db::Currency>> read) {
                    std::optional<db::Currency> row;
                    try {
                        row = read.result();
                    } catch (...) {
                        return listRateFailed(promise, std::current_exception());
                    }
                    const db::Currency now = row.value_or(currency);
                    if (!listRateScreenReady(screen) || now.isMain == 1)
                        return listRateDone(promise, false);
                    whenFinished(askListRate(screen, now), QCoreApplication::instance(),
                        [screen, cid = now.cid, promise](QFuture<ListRateAnswer> asked) {
                            const ListRateAnswer answer = asked.result();
                            if (!answer.save || !(answer.rate > 0) || !screen)
                                return listRateDone(promise, false);
                            storeListRate(screen, cid, answer.rate, promise);
                        });
                });
        });
    return promise->future();
}

QFuture<bool> offerListRate(QWidget* context, const std::optional<db::Currency>& currency, double rate)
{
    if (!currency || currency->isMain == 1 || !(rate > 0) || std::abs(rate - currency->price) < rateTolerance)
        return QtFuture::makeReadyFuture(false);
    if (!listRateScreenReady(context))
        return QtFuture::makeReadyFuture(false);
    const L& l = AppScope::of(context).l();
    const QString question = MoneyTexts::offerListRate.of(l, { currency->aNa, Fmt::qty(rate) });
    ListRatePromise promise = listRatePromise();
    QPointer<QWidget> screen(context);
    const qint64 cid = currency->cid;
    whenFinished(confirm(ContextX::control(context), question), QCoreApplication::instance(),
        [screen, cid, rate, promise](QFuture<bool> answered) {
            if (!answered.result() || !screen)
                return listRateDone(promise, false);
            whenFinished(SettingsLock::allow(screen, QStringLiteral("currencies")),
                QCoreApplication::instance(), [screen, cid, rate, promise](QFuture<bool> allowed) {
                    if (!allowed.result() || !screen)
                        return listRateDone(promise, false);
                    storeListRate(screen, cid, rate, promise);
                });
        });
    return promise->future();
}

} // namespace tavlo
