/*
 * Runs the dialogs that add, edit and delete an item group, as chains of asynchronous steps whose
 * end is told by a future. editGroup turns the closed dialog into a GroupDialogAnswer, then saves
 * the names or hands over to deleteGroupAsk, which fetches the item count, asks and deletes. Both
 * futures also finish after a cancel or a failure, so a waiting caller goes on. The chains belong
 * to the database because the screen may close in between, so later steps check ctx.shown() before
 * they open anything on it.
 */
#include "tavlo/ui/items/group_dialogs.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/l10n/item_card_texts.h"
#include "tavlo/l10n/items_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/items/text_limit_line.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavlo {

namespace {

namespace GroupDialogT = ItemsTexts;

// How the group dialog was closed: QDialog's Accepted is Save, Rejected is Cancel.
constexpr int groupDialogDeleteCode = 2;

// What is left of the dialog once it has closed. The default code is Rejected, so an answer that
// was never filled in reads as a cancel.
struct GroupDialogAnswer {
    int code = QDialog::Rejected;
    QString aNa;
    QString eNa;
};

// Builds the dialog without showing it; editGroup passes it to runDialog. ctx.l is dereferenced at
// once, so the caller has to check it first. A given group fills in the names and adds the Delete
// button.
QDialog* makeGroupDialog(const ControlContext& ctx, const std::optional<db::ItemGroup>& group)
{
    const L& l = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("groupDialog"));
    dialog->setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const QString title = (group ? GroupDialogT::editGroup : GroupDialogT::newGroup).of(l);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    ThemeText::titleMedium().applyTo(heading);
    column->addWidget(heading);

    auto* name = new QLineEdit(group ? group->aNa : QString(), dialog);
    // editGroup finds the two fields by the names groupName and groupNameEn and uses the result
    // without a null check, so a rename has to be made in both places.
    name->setObjectName(QStringLiteral("groupName"));
    name->setPlaceholderText(GroupDialogT::name.of(l));
    name->setAccessibleName(GroupDialogT::name.of(l));
    auto* nameLabel = new QLabel(GroupDialogT::name.of(l), dialog);
    nameLabel->setBuddy(name);
    column->addWidget(nameLabel);
    column->addWidget(name);
    QLabel* nameTooLong = textLimitLine(QStringLiteral("groupName.error"), dialog);
    column->addWidget(nameTooLong);
    holdToTextLimit(name, nameTooLong, ItemCardTexts::nameTooLong, l);
    auto* nameEn = new QLineEdit(group ? group->eNa : QString(), dialog);
    nameEn->setObjectName(QStringLiteral("groupNameEn"));
    nameEn->setPlaceholderText(GroupDialogT::nameEn.of(l));
    nameEn->setAccessibleName(GroupDialogT::nameEn.of(l));
    auto* nameEnLabel = new QLabel(GroupDialogT::nameEn.of(l), dialog);
    nameEnLabel->setBuddy(nameEn);
    column->addWidget(nameEnLabel);
    column->addWidget(nameEn);
    QLabel* nameEnTooLong = textLimitLine(QStringLiteral("groupNameEn.error"), dialog);
    column->addWidget(nameEnTooLong);
    holdToTextLimit(nameEn, nameEnTooLong, ItemCardTexts::nameTooLong, l);
    // Enter in either field saves, unless a name is beyond the limit (its line says so).
    auto accept = [dialog, name, nameEn] {
        if (!anyTextTooLong({ name, nameEn }))
            dialog->accept();
    };
    QObject::connect(name, &QLineEdit::returnPressed, dialog, accept);
    QObject::connect(nameEn, &QLineEdit::returnPressed, dialog, accept);

    // The box orders them as every other dialog's, by the layout direction.
    auto* buttons = new QDialogButtonBox(dialog);
    if (group) {
        auto* remove = new QPushButton(GroupDialogT::remove.of(l), dialog);
        remove->setObjectName(QStringLiteral("groupDelete"));
        remove->setProperty("quvKind", QStringLiteral("text"));
        // Auto-default would let Delete become the dialog's default button, the one that Enter
        // presses.
        remove->setAutoDefault(false);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                                  .arg(quv::tavloTheme().scheme.error.name(QColor::HexRgb)));
        // Closes with its own code and does not pass through accept, so a name beyond the limit
        // does not block a delete.
        QObject::connect(
            remove, &QPushButton::clicked, dialog, [dialog] { dialog->done(groupDialogDeleteCode); });
        buttons->addButton(remove, QDialogButtonBox::DestructiveRole);
    }
    auto* cancel = new QPushButton(GroupDialogT::cancel.of(l), dialog);
    cancel->setObjectName(QStringLiteral("groupCancel"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto* save = new QPushButton(GroupDialogT::save.of(l), dialog);
    save->setObjectName(QStringLiteral("groupSave"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setAutoDefault(false);
    // Shares the check with Enter, so a name that is too long keeps the dialog open by either way.
    QObject::connect(save, &QPushButton::clicked, dialog, accept);
    buttons->addButton(save, QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    name->setFocus();
    return dialog;
}

template <typename T> void finishGroupPromise(const std::shared_ptr<QPromise<T>>& promise, T value)
{
    // The result has to be added before finish, because a finished promise takes no more results.
    promise->addResult(std::move(value));
    promise->finish();
}

} // namespace

QString deleteGroupQuestion(const L& l, const QString& aNa, qint64 items)
{
    return GroupDialogT::deleteQuestion.of(l, { aNa, QString::number(items) });
}

QFuture<std::optional<qint64>> editGroup(const ControlContext& ctx, std::optional<db::ItemGroup> group)
{
    // Without a visible screen, a scope, a host or texts no dialog opens, and the caller gets a
    // finished future with no key.
    AppScope* scope = ctx.shown() ? AppScope::find(ctx.screen) : nullptr;
    if (!scope || !ctx.host || !ctx.l)
        return QtFuture::makeReadyFuture(std::optional<qint64>());
    QDialog* dialog = makeGroupDialog(ctx, group);
    // The answer is read when the dialog closes, and by then it may have been destroyed along with
    // its parent screen. The names then stay empty, and an empty name saves nothing.
    QPointer<QDialog> guard(dialog);
    QFuture<GroupDialogAnswer> answer = runDialog<GroupDialogAnswer>(
        *ctx.host, dialog,
        [guard](int code) {
            GroupDialogAnswer a;
            a.code = code;
            if (guard) {
                a.aNa = guard->findChild<QLineEdit*>(QStringLiteral("groupName"))->text();
                a.eNa = guard->findChild<QLineEdit*>(QStringLiteral("groupNameEn"))->text();
            }
            return a;
        },
        GroupDialogAnswer {});

    auto promise = std::make_shared<QPromise<std::optional<qint64>>>();
    promise->start();
    db::AppDatabase* database = &scope->db();
    // The database outlives every screen: the answer is followed even when the screen goes. The
    // flow is the database's, so nothing runs once it is gone.
    Flow(database, [](std::exception_ptr error) { ErrorReport::report(error); })
        .then([answer] { return answer; })
        .then([ctx, group, database](const GroupDialogAnswer& a) {
            // The delete question runs on its own and its future is not awaited: this call yields
            // nothing right away, possibly while the question is still open. Stop skips the save.
            if (a.code == groupDialogDeleteCode && group) {
                if (ctx.shown())
                    deleteGroupAsk(ctx, *group);
                throw Flow::Stop();
            }
            const QString aNa = a.aNa.trimmed();
            // The check follows the trim, so a name of spaces alone counts as blank. The English
            // name may be empty.
            if (a.code != QDialog::Accepted || aNa.isEmpty())
                throw Flow::Stop();
            db::MatCategoriesCompanion row;
            // Only an edit carries a key; a new group is saved without one, and the id from
            // saveGroup becomes the result.
            if (group)
                row.catId = group->catId;
            row.aNa = aNa;
            row.eNa = a.eNa.trimmed();
            return database->catalogue().saveGroup(row);
        })
        .then([promise](qint64 id) { finishGroupPromise(promise, std::optional<qint64>(id)); })
        // Any other end (a cancel, a delete, a closed dialog, a failure) saved nothing.
        .finally([promise] {
            // After a successful save the step above has already finished the promise with the id,
            // and it must not be finished twice.
            if (!promise->future().isFinished())
                finishGroupPromise(promise, std::optional<qint64>());
        })
        .start();
    return promise->future();
}

QFuture<void> deleteGroupAsk(const ControlContext& ctx, const db::ItemGroup& group)
{
    AppScope* scope = ctx.shown() ? AppScope::find(ctx.screen) : nullptr;
    // Returns a finished future without asking. The future carries no value, so a caller cannot
    // tell from it whether the group was deleted.
    if (!scope || !ctx.l)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Each wait is the database's (it outlives every screen), so nothing runs once it is gone.
    db::AppDatabase* database = &scope->db();
    // Copied because group is a reference that the caller may drop before the count arrives.
    const qint64 id = group.catId;
    const QString aNa = group.aNa;
    // The first answer of the counts stream gives the number; the stream then goes.
    auto holder = std::make_shared<std::unique_ptr<db::QueryStream<db::CatalogueDb::GroupCounts>>>();
    // A watching stream can report again when the counts change. The flag lets just the first
    // report or error through, so the question appears once and the promise is finished once.
    auto answered = std::make_shared<bool>(false);
    auto ask = [promise, ctx, database, id, aNa](qint64 items) {
        // The screen may have closed while the count was being read; the wait then ends without a
        // question or a delete.
        if (!ctx.shown())
            return promise->finish();
        // The delete step comes after the confirmation, and finally ends the wait whether the
        // group was deleted, kept or the write failed.
        Flow(database, [](std::exception_ptr error) { ErrorReport::report(error); })
            .ask([ctx, aNa, items] { return confirm(ctx, deleteGroupQuestion(*ctx.l, aNa, items)); })
            .then([database, id] { return database->catalogue().deleteGroup(id); })
            .finally([promise] { promise->finish(); })
            .start();
    };
    *holder = database->catalogue().watchGroupItemCounts(
        database,
        [holder, answered, ask, id](const db::CatalogueDb::GroupCounts& counts) {
            if (*answered)
                return;
            *answered = true;
            const auto it = counts.find(id);
            // A group missing from the counts is asked about with 0 items.
            ask(it == counts.end() ? 0 : it->second);
            // Not from inside its own callback: the stream goes once control is back.
            if (QObject* stream = holder->release())
                stream->deleteLater();
        },
        false,
        [holder, answered, promise](std::exception_ptr error) {
            if (*answered)
                return;
            *answered = true;
            // Without a count there is no question: the error is reported, the group stays and the
            // wait ends.
            ErrorReport::report(error);
            promise->finish();
            if (QObject* stream = holder->release())
                stream->deleteLater();
        });
    return promise->future();
}

} // namespace tavlo
