/*
 * Builds a small form for a new pay method and leaves the input in its widgets until answer()
 * reads it. Both buttons close the dialog, but only the save button sets the flag that tells the
 * caller to use the input.
 */
#include "tavlo/ui/pay_methods/pay_method_add_dialog.h"

#include "tavlo/l10n/pay_methods_texts.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

PayMethodAddDialog::PayMethodAddDialog(const L& l, QWidget* parent)
    : QDialog(parent)
{
    namespace PT = PayMethodsTexts;
    const QString title = PT::add.of(l) + QStringLiteral(" - ") + PT::payMethod.of(l);
    QVBoxLayout* column = startEditDialog(this, QStringLiteral("payMethodDialog"), l.isEnglish(), title);

    _aNa = addDialogField(column, QStringLiteral("payMethod.aNa"), PT::name.of(l), QString());
    _aNa->setFocus();

    _kind = new QComboBox;
    _kind->setObjectName(QStringLiteral("payMethod.kind"));
    // The kind code is the item's data, so answer() does not depend on the translated label.
    _kind->addItem(PT::cashBox.of(l), 37);
    _kind->addItem(PT::card.of(l), 27);
    _kind->addItem(PT::wallet.of(l), 7);
    // Index 2 is the wallet entry (7), the default of PayMethodAdd::tp; it must follow any
    // reordering of the items.
    _kind->setCurrentIndex(2);
    column->addWidget(_kind);

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = addDialogButton(buttons, QStringLiteral("cancelButton"), PT::cancel.of(l),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* save = buttons->addButton(PT::save.of(l), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("payMethod.save"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
    // The flag is set before accept(), whose signals may already lead a listener to answer().
    connect(save, &QPushButton::clicked, this, [this] {
        _saved = true;
        accept();
    });
    column->addWidget(buttons);
}

PayMethodAdd PayMethodAddDialog::answer() const
{
    PayMethodAdd add;
    add.saved = _saved;
    add.aNa = _aNa->text();
    add.tp = _kind->currentData().toInt();
    return add;
}

} // namespace tavlo
