/*
 * Changes the list rate of a currency, either through a dialog with a rate input or by offering a
 * rate that is already known. Each entry point returns a future that becomes true once the rate is
 * stored, false when nothing was, or carries the error. The questions run in a flow bound to the
 * screen, while the write is followed by a flow bound to the application. A shared `writing` flag
 * settles which of the two finishes the promise, so that it is answered once.
 */
#include "tavlo/ui/currency/list_rate.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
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
#include <type_traits>

namespace tavlo {

namespace {

// The answer of one edit or offer.
using ListRatePromise = std::shared_ptr<QPromise<bool>>;

// A promise has to be started before it can take a result. It is shared because several callbacks
// hold it and the last of them may outlive the calling function.
ListRatePromise listRatePromise()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise;
}

// The result goes in before `finish`, as a finished promise takes no more. Call it once for each
// promise.
void listRateDone(const ListRatePromise& promise, bool value)
{
    promise->addResult(value);
    promise->finish();
}

// Answers once `ended` has, on the application's thread, so that a write is answered even when
// the screen goes meanwhile: a failure goes into the answer; an end without an answer (a refusal,
// a dialog closed with its screen, the screen gone) is a plain "no"; a finished one runs `onDone`
// (a flow stopped in its last step finishes as done: `onDone` tells by what the steps left).
template <typename T, typename Done> void listRateEnd(QFuture<T> ended, ListRatePromise promise, Done onDone)
{
    Flow(QCoreApplication::instance(),
        [promise](std::exception_ptr error) {
            promise->setException(error);
            promise->finish();
        })
        .then([ended] { return ended; })
        .then([onDone]() mutable { onDone(); })
        .finally([promise](FlowBase::Ending how) {
            // Only a stopped flow is answered here. Success is left to `onDone` and failure to the
            // error handler above, so no ending finishes the promise twice.
            if (how == FlowBase::Ending::stopped)
                listRateDone(promise, false);
        })
        .start();
}

// Stores `price` as the currency's list rate and nothing else; the promise gets true, or the
// write's failure.
void storeListRate(QWidget* context, qint64 cid, double price, const ListRatePromise& promise)
{
    db::CListCompanion row;
    row.cid = cid;
    row.price = price;
    // The write gets an ending of its own, separate from the flow with the questions, and from
    // here on it alone answers the promise.
    listRateEnd(AppScope::of(context).db().ledger().saveCurrency(row), promise,
        [promise] { listRateDone(promise, true); });
}

// The dialog with the rate input; yields whether Save closed it and the last rate reported.
struct ListRateAnswer {
    // The defaults stand for a dialog that ended without an answer, which the caller treats like
    // Cancel.
    bool save = false;
    double rate = 0;
};

QFuture<ListRateAnswer> askListRate(QWidget* context, const db::Currency& currency)
{
    AppScope& scope = AppScope::of(context);
    const L& l = scope.l();
    const QString mainSym = scope.settings().currency();
    // Starts at the present rate, so Save without typing gives that rate back. It lives on the
    // heap because the field's callback and the dialog's result reader run after this function has
    // returned.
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
    // Without this a focused Cancel would take Enter, which is meant for Save.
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

// Accepts a null `context`. The code behind this check uses `AppScope::of` and dereferences the
// host, so it has to run first, and again after any wait in which the screen could have changed.
bool listRateScreenReady(QWidget* context)
{
    AppScope* scope = context ? AppScope::find(context) : nullptr;
    return scope && scope->host();
}

} // namespace

// Asks for leave to change settings, reads the currency afresh, shows the dialog and stores the
// rate. A step that must not go on throws `Flow::Stop`, which ends in the answer false.
QFuture<bool> editListRate(QWidget* context, const db::Currency& currency)
{
    if (!listRateScreenReady(context))
        return QtFuture::makeReadyFuture(false);
    ListRatePromise promise = listRatePromise();
    // Both are shared with the later steps: `cid` carries the row's id from the dialog step to the
    // write, and `writing` tells the ending whether a write has begun.
    auto cid = std::make_shared<qint64>(currency.cid);
    auto writing = std::make_shared<bool>(false);
    // The questions are the screen's: none goes on once it is gone. Once the write has begun, it
    // answers.
    QFuture<void> asked
        = Flow(context, {})
              .then([context] { return SettingsLock::allow(context, QStringLiteral("currencies")); })
              .onlyIf([](bool allowed) { return allowed; })
              .then([context, currency] {
                  // The caller's copy may be out of date, so the dialog starts from the stored
                  // row.
                  return AppScope::of(context).db().ledger().currencyById(currency.cid);
              })
              .then([context, currency, cid](const std::optional<db::Currency>& row) {
                  // If the row is not found, the caller's copy is used instead.
                  const db::Currency now = row.value_or(currency);
                  // Checked again because the permission and the read took time. The main currency
                  // is turned away here, after the fresh read, so a currency that has become the
                  // main one since the call is refused too.
                  if (!listRateScreenReady(context) || now.isMain == 1)
                      throw Flow::Stop();
                  *cid = now.cid;
                  return askListRate(context, now);
              })
              .then([context, cid, promise, writing](const ListRateAnswer& answer) {
                  // Written as a negated comparison so that NaN is refused along with 0 and
                  // negative rates.
                  if (!answer.save || !(answer.rate > 0))
                      throw Flow::Stop();
                  *writing = true;
                  // The write is started but not waited for: this flow ends right after, and the
                  // answer comes from `storeListRate`. `writing` must be true before that, or the
                  // ending below would answer false first.
                  storeListRate(context, *cid, answer.rate, promise);
              })
              .start();
    // On Cancel the last step throws before `writing` is set, so the flow may count as done with
    // nothing written, and the answer is false. After Save `writing` is true, and the promise is
    // left to the write.
    listRateEnd(asked, promise, [promise, writing] {
        if (!*writing)
            listRateDone(promise, false);
    });
    return promise->future();
}

QFuture<bool> offerListRate(QWidget* context, const std::optional<db::Currency>& currency, double rate)
{
    // Asks nothing when storing would be pointless: no currency, the main one, a rate that is not
    // above 0, or one that practically equals the list rate. With a list rate of 2, a `rate` of 2
    // differs by 0 and is passed over.
    if (!currency || currency->isMain == 1 || !(rate > 0) || std::abs(rate - currency->price) < rateTolerance)
        return QtFuture::makeReadyFuture(false);
    if (!listRateScreenReady(context))
        return QtFuture::makeReadyFuture(false);
    const L& l = AppScope::of(context).l();
    const QString question = MoneyTexts::offerListRate.of(l, { currency->aNa, Fmt::qty(rate) });
    ListRatePromise promise = listRatePromise();
    // Copied out, since the flow goes on after the caller's `currency` may be gone.
    const qint64 cid = currency->cid;
    auto writing = std::make_shared<bool>(false);
    // The question comes before the settings lock, the other way round from `editListRate`, so a
    // user who declines the offer is not asked to unlock anything.
    QFuture<void> asked
        = Flow(context, {})
              .ask([context, question] { return confirm(ContextX::control(context), question); })
              .then([context] { return SettingsLock::allow(context, QStringLiteral("currencies")); })
              .onlyIf([](bool allowed) { return allowed; })
              .then([context, cid, rate, promise, writing] {
                  *writing = true;
                  storeListRate(context, cid, rate, promise);
              })
              .start();
    // As in `editListRate`, answers only when no write has begun.
    listRateEnd(asked, promise, [promise, writing] {
        if (!*writing)
            listRateDone(promise, false);
    });
    return promise->future();
}

} // namespace tavlo
