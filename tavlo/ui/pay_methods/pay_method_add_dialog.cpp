#include "tavlo/ui/pay_methods/pay_method_add_dialog.h"

#include "tavlo/l10n/pay_methods_texts.h"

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
    setObjectName(QStringLiteral("payMethodDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const QString title = PT::add.of(l) + QStringLiteral(" - ") + PT::payMethod.of(l);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);

    auto* caption = new QLabel(PT::name.of(l));
    column->addWidget(caption);
    _aNa = new QLineEdit;
    _aNa->setObjectName(QStringLiteral("payMethod.aNa"));
    _aNa->setAccessibleName(PT::name.of(l));
    caption->setBuddy(_aNa);
    column->addWidget(_aNa);
    _aNa->setFocus();

    _kind = new QComboBox;
    _kind->setObjectName(QStringLiteral("payMethod.kind"));
    _kind->addItem(PT::cashBox.of(l), 37);
    _kind->addItem(PT::card.of(l), 27);
    _kind->addItem(PT::wallet.of(l), 7);
    _kind->setCurrentIndex(2);
    column->addWidget(_kind);

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(PT::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    cancel->setProperty("quvKind", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* save = buttons->addButton(PT::save.of(l), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("payMethod.save"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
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
