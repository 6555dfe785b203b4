/*
 * Paints the counted field and the difference at the end of a stock-count row, and supplies the
 * input that lies over the painted field during editing. fieldRect() gives the place for both, so
 * painting and input stay aligned in either layout direction. Typed text goes to the model on each
 * keystroke through the connection made in createEditor(), and setEditorData() brings the model's
 * text back into the input. That is why setModelData() has nothing to hand over when the editor
 * closes.
 */
#include "tavlo/ui/stock_count/count_row_delegate.h"

#include "quv_ui/src/palette.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/stock_count/count_rows_model.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace tavlo {

namespace {

const QColor countRowMovedColour(0xEF, 0x6C, 0x00);
const QColor countRowSurplusColour(0x2E, 0x7D, 0x32);

// The name over the book line on the start side; no icon, so the texts begin at the content's edge.
TwoLineDelegate::Look countRowLook()
{
    TwoLineDelegate::Look look;
    look.height = CountRowDelegate::rowHeight;
    look.margins = QMargins(12, 6, 12, 6);
    look.iconSize = 0;
    look.textIndent = 0;
    look.subtitleRole = CountRowsModel::bookRole;
    return look;
}

} // namespace

CountRowDelegate::CountRowDelegate(const L* l, QObject* parent)
    : TwoLineDelegate(countRowLook(), parent)
    , _l(l)
{
}

QRect CountRowDelegate::fieldRect(const QRect& row, Qt::LayoutDirection direction)
{
    // For a row 600 wide starting at 0, inner runs from 12 to 587, the field from 371 to 502 and
    // the difference from 504 to 587. The horizontal insets here, in paintExtras() and in
    // trailingRoom() have to change together.
    const QRect inner = row.adjusted(12, 0, -12, 0);
    const QRect logical(inner.right() - diffWidth - fieldWidth, row.top() + 8, fieldWidth, row.height() - 16);
    // The rectangle is worked out for left to right and mirrored within inner for right to left:
    // 371 to 502 becomes 97 to 228.
    return QStyle::visualRect(direction, inner, logical);
}

int CountRowDelegate::trailingRoom(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The difference, the field and the 12 pixels of end margin: 84 + 132 + 12 = 228.
    return diffWidth + fieldWidth + 12;
}

QFont CountRowDelegate::rowSubtitleFont(const QFont& base) const
{
    QFont small = base;
    // A base of 10 points gives 8.5, and one of 8 stops at 7. A font sized in pixels reports -1
    // points, and the lower bound keeps the size positive there too.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
    return small;
}

QColor CountRowDelegate::subtitleColour(const QModelIndex& index) const
{
    return index.data(CountRowsModel::bookMovedRole).toBool() ? countRowMovedColour : quv::C::muted();
}

void CountRowDelegate::paintUnder(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    painter->setPen(quv::C::line());
    // QRect's bottom is the last pixel row inside the rectangle, so the divider stays within its
    // own row and the next row does not paint over it.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

void CountRowDelegate::paintExtras(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Qt::LayoutDirection dir = option.direction;
    const QRect r = option.rect;
    const QRect inner = r.adjusted(12, 0, -12, 0);
    // Absolute: the view's painter already runs in the view's direction.
    const Qt::Alignment side = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    // The counted field as it looks while not edited.
    const QRect field = fieldRect(r, dir);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The pen is one pixel wide and centred on the path; moving the path in by half a pixel lets
    // the straight edges fall on whole pixels.
    box.addRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->setPen(quv::C::lineStrong());
    painter->setBrush(quv::C::coat());
    painter->drawPath(box);
    // The same role fills the input in setEditorData(), so the text does not change when editing
    // starts or ends.
    const QString counted = index.data(CountRowsModel::countedRole).toString();
    painter->setFont(option.font);
    const QRect fieldText = field.adjusted(10, 0, -10, 0);
    // An empty count shows the field's caption as a muted hint. It is a text, not a number, so it
    // follows the reading side.
    if (counted.isEmpty()) {
        painter->setPen(quv::C::muted());
        painter->drawText(fieldText, int(side | Qt::AlignVCenter), CountTexts::counted.of(*_l));
    } else {
        // Numbers read left to right in both directions.
        painter->setPen(quv::C::ink());
        painter->drawText(fieldText, int(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter), counted);
    }

    // The difference, centred, left to right.
    const QRect diffLogical(inner.right() - diffWidth + 1, r.top(), diffWidth, r.height());
    const QRect diff = QStyle::visualRect(dir, inner, diffLogical);
    // The colour goes by the model's own sign, so the formatted text never has to be parsed.
    const int sign = index.data(CountRowsModel::diffSignRole).toInt();
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(sign > 0 ? countRowSurplusColour : (sign < 0 ? quv::C::danger() : quv::C::ink()));
    painter->drawText(
        diff, int(Qt::AlignCenter), ltrSignedNumbers(index.data(CountRowsModel::diffRole).toString()));
}

QWidget* CountRowDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    NumFieldOptions options;
    options.allowNegative = false;
    auto* field = new NumField(_l, QString(), options, parent);
    field->setObjectName(QStringLiteral("count.counted"));
    // Inside a row only the input is wanted, so a label of this name is hidden when there is one.
    if (auto* caption = field->findChild<QLabel*>(QStringLiteral("numLabel")))
        caption->hide();
    // The painted field is still underneath; without a filled background it would show through.
    field->setAutoFillBackground(true);
    // QModelIndex hands out its model as const, while setData() needs it writable.
    QAbstractItemModel* model = const_cast<QAbstractItemModel*>(index.model());
    // The editor can outlast the position it was opened at. A persistent index follows its row and
    // turns invalid on a model reset, after which typing is dropped instead of reaching another
    // item.
    const QPersistentModelIndex at(index);
    // textEdited reports the user's typing but not setText(), so text put in by setEditorData() is
    // not sent back to the model. The connection ends with the field.
    connect(field->input(), &QLineEdit::textEdited, field, [model, at](const QString& text) {
        if (at.isValid())
            model->setData(at, text, Qt::EditRole);
    });
    return field;
}

void CountRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cast relies on createEditor(), which makes nothing but NumField.
    auto* field = static_cast<NumField*>(editor);
    const QString text = index.data(CountRowsModel::countedRole).toString();
    // A change of the row's data brings the view back here while the user is still typing. Setting
    // equal text again would send a line edit's cursor to the end.
    if (field->text() != text)
        field->setText(text);
}

void CountRowDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // Every edit has been reported as it was typed.
}

void CountRowDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(fieldRect(option.rect, option.direction));
}

} // namespace tavlo
