/*
 * Builds the body and button row of an import dialog. Both add functions append to the outer
 * layout they are given, so the scroll column has to be added before the buttons to stand above
 * them. Cancel is wired to close the dialog here, while the import button is returned for the
 * caller to connect.
 */
#include "tavlo/ui/controls/import_dialog_parts.h"
#include "tavlo/ui/controls/fitting_scroll.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavlo {

QPushButton* importDialogButton(const QString& key, const QString& text, const QString& kind)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    // Push buttons in a QDialog are auto-default unless told otherwise, and would become the
    // default on getting focus.
    button->setAutoDefault(false);
    button->setProperty("quvKind", kind);
    return button;
}

QVBoxLayout* addImportScrollColumn(QVBoxLayout* outer, const QString& scrollKey, int spacing)
{
    auto* scroll = new FittingScroll;
    scroll->setObjectName(scrollKey);
    // Keeps the body as wide as the viewport, which matters with the horizontal bar off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    scroll->setWidget(body);
    // The stretch gives spare height to the column rather than the button row.
    outer->addWidget(scroll, 1);
    return column;
}

QPushButton* addCancelImportButtons(
    QDialog* dialog, QVBoxLayout* outer, const QString& cancelText, const QString& importText)
{
    // The box orders them as every other dialog's, by the layout direction.
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel
        = importDialogButton(QStringLiteral("cancelButton"), cancelText, QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPushButton* import
        = importDialogButton(QStringLiteral("importButton"), importText, QStringLiteral("filled"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // The role places the button and makes the box emit accepted; nothing here closes the dialog
    // on it.
    buttons->addButton(import, QDialogButtonBox::AcceptRole);
    outer->addWidget(buttons);
    return import;
}

} // namespace tavlo
