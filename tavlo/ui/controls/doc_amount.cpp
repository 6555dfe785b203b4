/*
 * Presents a document's amount, with an optional foreign amount beneath it, in two ways: as a
 * widget made of labels and as direct painting for list rows. Both take the caller's style for the
 * main line and docAmountForeignStyle for the small one, so a change to that style reaches the
 * labels, the measuring and the painting together.
 */
#include "tavlo/ui/controls/doc_amount.h"

#include "tavlo/core/ltr_text.h"
#include "tavlo/ui/controls/controls_look.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

quv::QuvTextStyle docAmountForeignStyle()
{
    return quv::T::reg(look::sub(), 12);
}

} // namespace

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
    // Without this QLabel guesses the format and could read an amount's text as markup.
    _amount->setTextFormat(Qt::PlainText);
    style.applyTo(_amount);
    column->addWidget(_amount, 0, Qt::AlignTrailing);
    if (!foreign.isEmpty()) {
        _foreign = new QLabel(foreign, this);
        _foreign->setObjectName(QStringLiteral("docAmountForeign"));
        _foreign->setTextFormat(Qt::PlainText);
        docAmountForeignStyle().applyTo(_foreign);
        column->addWidget(_foreign, 0, Qt::AlignTrailing);
    }
    // The size hint is also the upper limit, so a surrounding layout can't stretch the widget
    // beyond its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

// Takes the wider of the two lines, each measured in the font that `paint` gives it.
int DocAmount::paintedWidth(const QString& amount, const QString& foreign, const quv::QuvTextStyle& style)
{
    const int main = QFontMetrics(style.font()).horizontalAdvance(amount);
    if (foreign.isEmpty())
        return main;
    return std::max(main, QFontMetrics(docAmountForeignStyle().font()).horizontalAdvance(foreign));
}

void DocAmount::paint(QPainter& painter, const QRect& box, const QString& amount, const QString& foreign,
    const quv::QuvTextStyle& style, Qt::LayoutDirection direction)
{
    painter.save();
    const QFontMetrics mainMetrics(style.font());
    const quv::QuvTextStyle small = docAmountForeignStyle();
    const QFontMetrics smallMetrics(small.font());
    const int height = mainMetrics.height() + (foreign.isEmpty() ? 0 : smallMetrics.height());
    // In a box with top 100 and height 50, lines of 20 and 14 make a block of 34 that starts at
    // 108, with the small line at 128; without a foreign line the amount starts at 115.
    const int top = box.top() + (box.height() - height) / 2;
    // AlignRight stands for the end side here: visualAlignment turns it into left for a
    // right-to-left row.
    const Qt::Alignment end = QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter);
    painter.setFont(style.font());
    painter.setPen(style.colour);
    // A minus stays before its number in both directions.
    painter.drawText(
        QRect(box.left(), top, box.width(), mainMetrics.height()), int(end), ltrSignedNumbers(amount));
    if (!foreign.isEmpty()) {
        painter.setFont(small.font());
        painter.setPen(small.colour);
        painter.drawText(QRect(box.left(), top + mainMetrics.height(), box.width(), smallMetrics.height()),
            int(end), ltrSignedNumbers(foreign));
    }
    painter.restore();
}

} // namespace tavlo
