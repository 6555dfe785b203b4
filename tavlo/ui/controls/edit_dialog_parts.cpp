/*
 * Supplies the common parts of small edit dialogs. startEditDialog comes first, since it installs
 * the column that addDialogField then appends to, caption above field; buttons go into a box the
 * caller provides. Widgets are made without a parent and become the dialog's when added to its
 * installed column.
 */
#include "tavlo/ui/controls/edit_dialog_parts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

QVBoxLayout* startEditDialog(QDialog* dialog, const QString& key, bool english, const QString& title)
{
    dialog->setObjectName(key);
    dialog->setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    return column;
}

QLineEdit* addDialogField(
    QVBoxLayout* column, const QString& key, const QString& label, const QString& text, bool leftToRight)
{
    auto* caption = new QLabel(label);
    column->addWidget(caption);
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setAccessibleName(label);
    // Otherwise the field keeps the direction it inherits from the dialog.
    if (leftToRight)
        field->setLayoutDirection(Qt::LeftToRight);
    caption->setBuddy(field);
    column->addWidget(field);
    return field;
}

QPushButton* addDialogButton(QDialogButtonBox* box, const QString& key, const QString& text,
    QDialogButtonBox::ButtonRole role, const QString& kind)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(key);
    // Keeps focus from making this button the one Enter presses; a caller that wants a default
    // button must set it.
    button->setAutoDefault(false);
    button->setProperty("quvKind", kind);
    return button;
}

} // namespace tavlo
