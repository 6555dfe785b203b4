/*
 * Places a leading control and an amount in one row, and limits the amount's width again each time
 * the row is resized.
 */
#include "tavlo/ui/invoice/amount_row.h"

#include "tavlo/ui/controls/fit_text.h"

#include <QHBoxLayout>
#include <QResizeEvent>

namespace tavlo {

AmountRow::AmountRow(QWidget* leading, const QString& amount, const quv::QuvTextStyle& style, QWidget* parent)
    : QWidget(parent)
    , _leading(leading)
    , _amount(new FitText(amount, style, this))
{
    _amount->setObjectName(QStringLiteral("amount"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (_leading) {
        _leading->setParent(this);
        row->addWidget(_leading, 1);
    } else {
        // The stretch takes the leading control's place, so the amount stays at the end.
        row->addStretch(1);
    }
    row->addWidget(_amount, 0, Qt::AlignVCenter);
}

void AmountRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A row 250 wide allows the amount 150. The lower limit of 1 covers rows too narrow for a
    // share.
    _amount->setMaximumWidth(std::max(1, int(event->size().width() * 0.6)));
}

} // namespace tavlo
