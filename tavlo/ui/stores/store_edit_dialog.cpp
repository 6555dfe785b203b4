#include "tavlo/ui/stores/store_edit_dialog.h"

#include "tavlo/l10n/stores_page_texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

QLineEdit* storeDialogField(
    const QString& key, const QString& label, const QString& text, bool leftToRight, QVBoxLayout* column)
{
    auto* caption = new QLabel(label);
    column->addWidget(caption);
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setAccessibleName(label);
    if (leftToRight)
        field->setLayoutDirection(Qt::LeftToRight);
    caption->setBuddy(field);
    column->addWidget(field);
    return field;
}

} // namespace

StoreEditDialog::StoreEditDialog(const L& l, const std::optional<db::Store>& store, QWidget* parent)
    : QDialog(parent)
{
    namespace ST = StoresPageTexts;
    setObjectName(QStringLiteral("storeDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const QString title = store ? ST::edit.of(l) : ST::add.of(l);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);

    _aNa = storeDialogField(
        QStringLiteral("store.aNa"), ST::name.of(l), store ? store->aNa : QString(), false, column);
    _eNa = storeDialogField(
        QStringLiteral("store.eNa"), ST::englishName.of(l), store ? store->eNa : QString(), true, column);
    _wNo = storeDialogField(
        QStringLiteral("store.wNo"), ST::number.of(l), store ? store->wNo : QString(), true, column);
    if (!store)
        _aNa->setFocus();

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(ST::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    cancel->setProperty("quvKind", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* save = buttons->addButton(ST::save.of(l), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("store.save"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        _saved = true;
        accept();
    });
    column->addWidget(buttons);
}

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
