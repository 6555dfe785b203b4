#include "tavlo/ui/controls/doc_amount.h"

#include "tavlo/ui/controls/controls_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavlo {

DocAmount::DocAmount(
    const QString& amount, const QString& foreign, const quv::QuvTextStyle& style, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    _amount = new QLabel(amount, this);
    _amount->setObjectName(QStringLiteral("docAmount"));
    _amount->setTextFormat(Qt::PlainText);
    style.applyTo(_amount);
    column->addWidget(_amount, 0, Qt::AlignTrailing);
    if (!foreign.isEmpty()) {
        _foreign = new QLabel(foreign, this);
        _foreign->setObjectName(QStringLiteral("docAmountForeign"));
        _foreign->setTextFormat(Qt::PlainText);
        quv::T::reg(look::sub(), 12).applyTo(_foreign);
        column->addWidget(_foreign, 0, Qt::AlignTrailing);
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

} // namespace tavlo
