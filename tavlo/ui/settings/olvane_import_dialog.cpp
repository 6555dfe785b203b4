#include "tavlo/ui/settings/olvane_import_dialog.h"

#include "tavlo/core/flow.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/import_dialog_parts.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tavlo {

namespace {

constexpr int olvaneDialogWidth = 460;

} // namespace

OlvaneImportDialog::OlvaneImportDialog(const L& l, const OlvaneImportPlan& plan, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("olvaneImportDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const bool first = plan.mode == OlvaneImportMode::first;
    setWindowTitle(first ? DataExchangeTexts::firstTitle.of(l) : DataExchangeTexts::refreshTitle.of(l));
    setFixedWidth(olvaneDialogWidth);
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* column = addImportScrollColumn(outer, QStringLiteral("olvaneImport.scroll"), 8);

    _from = new QLabel(DataExchangeTexts::from.of(l) + plan.link.title());
    _from->setObjectName(QStringLiteral("olvaneImport.from"));
    _from->setTextFormat(Qt::PlainText);
    _from->setWordWrap(true);
    QFont bold = _from->font();
    bold.setBold(true);
    _from->setFont(bold);
    column->addWidget(_from);
    // The date is the file's own text: left to right inside Arabic.
    auto* what = first
        ? new HintText(
            &l, UiTexts::olvaneFirstHint.of(l, { ltrIsolate(plan.asOf) }), QStringLiteral("olvaneFirstHint"))
        : new HintText(&l, UiTexts::olvaneRefreshHint.of(l), QStringLiteral("olvaneRefreshHint"));
    what->setObjectName(QStringLiteral("olvaneImport.what"));
    column->addWidget(what);
    _counts = new QLabel(countsText(l, plan));
    _counts->setObjectName(QStringLiteral("olvaneImport.counts"));
    _counts->setTextFormat(Qt::PlainText);
    _counts->setWordWrap(true);
    column->addWidget(_counts);
    quv::QuvTextStyle small = ThemeText::bodySmall();
    small.colour = ThemeText::outline();
    column->addWidget(
        new HintText(&l, UiTexts::olvaneUndoNote.of(l), QStringLiteral("olvaneUndoNote"), nullptr, small));

    _import = addCancelImportButtons(
        this, outer, DataExchangeTexts::cancel.of(l), DataExchangeTexts::import.of(l));
    _import->setDefault(true);
    connect(_import, &QPushButton::clicked, this, &QDialog::accept);
}

QString OlvaneImportDialog::countsText(const L& l, const OlvaneImportPlan& plan)
{
    return DataExchangeTexts::planCounts.of(l,
        { QString::number(plan.itemsNew), QString::number(plan.itemsUpdated),
            QString::number(plan.partiesNew), QString::number(plan.partiesUpdated),
            QString::number(plan.groupCount) });
}

QFuture<bool> OlvaneImportDialog::ask(const ControlContext& ctx, const OlvaneImportPlan& plan)
{
    if (!ctx.shown() || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(false);
    auto* dialog = new OlvaneImportDialog(*ctx.l, plan, ctx.screen);
    dialog->ensurePolished();
    // Built now, laid out and sized on a later turn of the event loop and shown on a third: the
    // build, the layout of its wrapped texts and the first paint of a new window are three short
    // pauses of the UI thread rather than one long one.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    const auto answer = [promise, answered](bool yes) {
        if (*answered)
            return;
        *answered = true;
        promise->addResult(yes);
        promise->finish();
    };
    UiHost* host = ctx.host;
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(false); });
    QTimer::singleShot(1, dialog, [dialog, host, answer] {
        // Showing sizes it again, from the layout kept now.
        fitDialog(dialog);
        QTimer::singleShot(1, dialog, [dialog, host, answer] {
            // A dialog that ends without an answer, or fails, is a "no" (said once by `answer`).
            Flow(QCoreApplication::instance(), [answer](std::exception_ptr) { answer(false); })
                .then([host, dialog] {
                    return runDialog<bool>(
                        *host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
                })
                .then([answer](bool yes) { answer(yes); })
                .finally([answer] { answer(false); })
                .start();
        });
    });
    return promise->future();
}

} // namespace tavlo
