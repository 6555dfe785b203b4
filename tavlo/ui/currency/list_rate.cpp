#include "tavlo/ui/currency/list_rate.h"

#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/documents/doc_step.h"
#include "tavlo/documents/foreign_text.h"
#include "tavlo/l10n/money_texts.h"
#include "tavlo/services/money.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/currency/rate_field.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/settings_lock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tavlo {

namespace {

// The answer of one edit, and whether its write has begun: a write is answered even when the
// screen goes meanwhile.
struct ListRateRun {
    QPromise<bool> answer;
    bool writing = false;
};
using ListRatePromise = std::shared_ptr<ListRateRun>;

// The waits are the screen's, so none goes on once it is gone; the answer is then a plain "no",
// unless the write has begun.
ListRatePromise listRatePromiseWhile(QWidget* screen)
{
    auto promise = std::make_shared<ListRateRun>();
    promise->answer.start();
    QObject::connect(screen, &QObject::destroyed, [promise] {
        if (promise->writing)
            return;
        promise->answer.addResult(false);
        promise->answer.finish();
    });
    return promise;
}

void listRateDone(const ListRatePromise& promise, bool value)
{
    promise->answer.addResult(value);
    promise->answer.finish();
}

void listRateFailed(const ListRatePromise& promise, std::exception_ptr error)
{
    promise->answer.setException(error);
    promise->answer.finish();
}

// The failure end of every wait: the error goes into the answer; a wait that ended without an
// answer (a dialog closed with its screen) is a plain "no".
auto listRateFailure(const ListRatePromise& promise)
{
    return [promise](std::exception_ptr error) {
        if (error)
            return listRateFailed(promise, error);
        listRateDone(promise, false);
    };
}

// Stores `price` as the currency's list rate and nothing else; the promise gets true, or the
// write's failure.
void storeListRate(QWidget* context, qint64 cid, double price, const ListRatePromise& promise)
{
    db::CListCompanion row;
    row.cid = cid;
    row.price = price;
    promise->writing = true;
    docStep(
        AppScope::of(context).db().saveCurrency(row), QCoreApplication::instance(),
        [promise](qint64) { listRateDone(promise, true); }, listRateFailure(promise));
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
    ListRatePromise promise = listRatePromiseWhile(context);
    const auto fail = listRateFailure(promise);
    docStep(
        SettingsLock::allow(context, QStringLiteral("currencies")), context,
        [context, currency, promise, fail](bool allowed) {
            if (!allowed)
                return listRateDone(promise, false);
            docStep(
                AppScope::of(context).db().currencyById(currency.cid), context,
                [context, currency, promise, fail](std::optional<db::Currency> row) {
                    const db::Currency now = row.value_or(currency);
                    if (!listRateScreenReady(context) || now.isMain == 1)
                        return listRateDone(promise, false);
                    docStep(
                        askListRate(context, now), context,
                        [context, cid = now.cid, promise](const ListRateAnswer& answer) {
                            if (!answer.save || !(answer.rate > 0))
                                return listRateDone(promise, false);
                            storeListRate(context, cid, answer.rate, promise);
                        },
                        fail);
                },
                fail);
        },
        fail);
    return promise->answer.future();
}

QFuture<bool> offerListRate(QWidget* context, const std::optional<db::Currency>& currency, double rate)
{
    if (!currency || currency->isMain == 1 || !(rate > 0) || std::abs(rate - currency->price) < rateTolerance)
        return QtFuture::makeReadyFuture(false);
    if (!listRateScreenReady(context))
        return QtFuture::makeReadyFuture(false);
    const L& l = AppScope::of(context).l();
    const QString question = MoneyTexts::offerListRate.of(l, { currency->aNa, Fmt::qty(rate) });
    ListRatePromise promise = listRatePromiseWhile(context);
    const qint64 cid = currency->cid;
    const auto fail = listRateFailure(promise);
    docStep(
        confirm(ContextX::control(context), question), context,
        [context, cid, rate, promise, fail](bool answered) {
            if (!answered)
                return listRateDone(promise, false);
            docStep(
                SettingsLock::allow(context, QStringLiteral("currencies")), context,
                [context, cid, rate, promise](bool allowed) {
                    if (!allowed)
                        return listRateDone(promise, false);
                    storeListRate(context, cid, rate, promise);
                },
                fail);
        },
        fail);
    return promise->answer.future();
}

} // namespace tavlo
