/*
 * Builds the form for one store and hands back what was typed, without checking or writing
 * anything itself. The constructor fills the three inputs from the given store, or leaves them
 * blank for a new one, and wires the two buttons. The Save button alone sets `_saved`, which
 * `answer()` returns with the current texts.
 */
#include "tavlo/ui/stores/store_edit_dialog.h"

#include "tavlo/l10n/stores_page_texts.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

StoreEditDialog::StoreEditDialog(const L& l, const std::optional<db::Store>& store, QWidget* parent)
    : QDialog(parent)
{
    namespace ST = StoresPageTexts;
    const QString title = store ? ST::edit.of(l) : ST::add.of(l);
    QVBoxLayout* column = startEditDialog(this, QStringLiteral("storeDialog"), l.isEnglish(), title);

    _aNa
        = addDialogField(column, QStringLiteral("store.aNa"), ST::name.of(l), store ? store->aNa : QString());
    _eNa = addDialogField(
        column, QStringLiteral("store.eNa"), ST::englishName.of(l), store ? store->eNa : QString(), true);
    _wNo = addDialogField(
        column, QStringLiteral("store.wNo"), ST::number.of(l), store ? store->wNo : QString(), true);
    // A new store starts with the cursor in its name; an edit leaves the focus alone.
    if (!store)
        _aNa->setFocus();

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = addDialogButton(buttons, QStringLiteral("cancelButton"), ST::cancel.of(l),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* save = buttons->addButton(ST::save.of(l), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("store.save"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        // Set before `accept()`, which emits the dialog's closing signals at once: a handler
        // calling `answer()` there must already see it.
        _saved = true;
        accept();
    });
    column->addWidget(buttons);
}

// The texts come untrimmed and are filled in even after a cancel, so callers must look at `saved`
// first.
StoreEdit StoreEditDialog::answer() const
{
    StoreEdit edit;
    edit.saved = _saved;
    edit.aNa = _aNa->text();
    edit.eNa = _eNa->text();
    edit.wNo = _wNo->text();
    return edit;
}

} // namespace tavlo
