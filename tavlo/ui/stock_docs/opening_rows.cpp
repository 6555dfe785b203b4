/*
 * Lists items with an editable quantity each, without holding any item data. The model keeps only
 * positions and asks the Source callbacks for name, code, id and text when a row is needed. An
 * edit travels from the line editor through commitData to setModelData(), setData() and onEdit,
 * and the dataChanged that follows comes back to setEditorData(). Painting and editing share
 * fieldRect(), so the editor covers exactly the box drawn for its row.
 */
#include "tavlo/ui/stock_docs/opening_rows.h"

#include "quv_ui/src/palette.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

#include <algorithm>

namespace tavlo {

namespace {

// Keeps only what a quantity is typed with: digits (Western and Arabic), the point, the comma and
// their Arabic forms; never a minus.
class OpeningQtyFilter : public QValidator {
public:
    using QValidator::QValidator;

    // Cleans the text instead of refusing it, so pasting "12 kg" leaves "12". The cursor moves
    // back by one for each character dropped before it: "1a2" with the cursor at 2 becomes "12"
    // with the cursor at 1.
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            const char16_t u = input[i].unicode();
            const bool allowed = (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669)
                || (u >= 0x06F0 && u <= 0x06F9) || u == u'.' || u == u',' || u == 0x066B || u == 0x066C;
            if (allowed)
                kept += input[i];
            else if (i < pos)
                --newPos;
        }
        input = kept;
        pos = newPos;
        // Acceptable for whatever is left, even an empty text or "1..2": only the characters are
        // checked here, and whether they form a number is decided when the page saves.
        return Acceptable;
    }
};

// The name on up to two lines over the code; no icon, so the texts begin at the content's edge.
TwoLineDelegate::Look openingRowLook()
{
    TwoLineDelegate::Look look;
    look.height = OpeningRowDelegate::rowHeight;
    look.margins = QMargins(16, 6, 16, 6);
    look.iconSize = 0;
    look.textIndent = 0;
    look.subtitleRole = OpeningRows::codeRole;
    look.titleLines = 2;
    return look;
}

} // namespace

OpeningRows::OpeningRows(Source source, QObject* parent)
    : QAbstractListModel(parent)
    , _source(std::move(source))
{
}

// The positions must change between the begin and end calls, as views drop all they know of the
// old rows then, an open editor included.
void OpeningRows::setShown(std::vector<int> shown)
{
    beginResetModel();
    _shown = std::move(shown);
    endResetModel();
}

void OpeningRows::textsChanged()
{
    // With no rows the last index would be row -1, which is not valid, so nothing is announced.
    if (!_shown.empty())
        emit dataChanged(index(0), index(int(_shown.size()) - 1), { Qt::EditRole, Qt::DisplayRole });
}

int OpeningRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_shown.size());
}

// A row is first turned into a position in the page's list, then into data. With positions {4, 7}
// shown, row 1 reads item 7. The quantity goes one step further, by the item's id, so it stays
// with the item when a filter moves it to another row.
QVariant OpeningRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(_shown.size()))
        return {};
    const int at = _shown[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return _source.name(at);
    case codeRole:
        return _source.code(at);
    case midRole:
        return _source.mid(at);
    case Qt::EditRole:
        return _source.text(_source.mid(at));
    default:
        return {};
    }
}

bool OpeningRows::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(_shown.size()))
        return false;
    const qint64 mid = _source.mid(_shown[size_t(index.row())]);
    const QString text = value.toString();
    // The view commits again when an editor closes. Without this check, merely passing through a
    // row would reach onEdit and mark the item as changed.
    if (text == _source.text(mid))
        return false;
    // The page stores the text before the change is announced, because those who hear dataChanged
    // read it back through data().
    _source.onEdit(mid, text);
    emit dataChanged(index, index, { Qt::EditRole });
    return true;
}

Qt::ItemFlags OpeningRows::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

OpeningRowDelegate::OpeningRowDelegate(QString fieldLabel, QObject* parent)
    : TwoLineDelegate(openingRowLook(), parent)
    , _fieldLabel(std::move(fieldLabel))
{
}

// Works out the box for left to right and mirrors it within the row when needed. For a row 400
// wide and 64 high at 0,0, right() is 399, so the box starts at x 233 and y 12 and is 150 by 40;
// right to left it starts at x 17.
QRect OpeningRowDelegate::fieldRect(const QRect& row, Qt::LayoutDirection direction)
{
    const QRect ltr(row.right() - 16 - fieldWidth, row.top() + 12, fieldWidth, row.height() - 24);
    return QStyle::visualRect(direction, row, ltr);
}

// A base of 10 points gives 8.5; a base of 8 gives 7 and not 6.5, so the code stays legible.
QFont OpeningRowDelegate::rowSubtitleFont(const QFont& base) const
{
    QFont font = base;
    font.setPointSizeF(std::max(7.0, base.pointSizeF() - 1.5));
    return font;
}

// Tells the base delegate how much room the quantity box takes at the end side: 150 plus 16, so
// 166 pixels.
int OpeningRowDelegate::trailingRoom(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return fieldWidth + 16;
}

void OpeningRowDelegate::paintUnder(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    painter->setPen(quv::C::line());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

void OpeningRowDelegate::paintExtras(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect field = fieldRect(option.rect, option.direction);
    QPainterPath box;
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    box.addRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(box, quv::C::coat());
    painter->setPen(quv::C::lineStrong());
    painter->drawPath(box);
    const QString text = index.data(Qt::EditRole).toString();
    const QFont font = option.font;
    // An empty quantity shows the field's label as a hint, muted and a point smaller. The 20 taken
    // off the width when shortening matches the 10 pixels of padding on each side, leaving 130.
    if (text.isEmpty()) {
        painter->setPen(quv::C::muted());
        QFont small = font;
        small.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
        painter->setFont(small);
        // At the field's start side for the row's direction, whatever the painter's.
        const Qt::Alignment start
            = Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        painter->drawText(field.adjusted(10, 0, -10, 0), int(Qt::AlignVCenter | start),
            QFontMetrics(small).elidedText(_fieldLabel, Qt::ElideRight, field.width() - 20));
    } else {
        painter->setPen(quv::C::ink());
        painter->setFont(font);
        // Numbers read left to right in both directions.
        painter->drawText(field.adjusted(10, 0, -10, 0),
            int(Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute),
            QFontMetrics(font).elidedText(text, Qt::ElideLeft, field.width() - 20));
    }
}

// The parent owns the editor, and the editor owns its validator. The const_cast is there because
// Qt declares this method const while emitting a signal is not.
QWidget* OpeningRowDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("opening.editor"));
    editor->setValidator(new OpeningQtyFilter(editor));
    editor->setLayoutDirection(Qt::LeftToRight);
    editor->setPlaceholderText(_fieldLabel);
    editor->setAccessibleName(_fieldLabel);
    // Every keystroke counts as an edit of the item, so the Save button's number follows the typing.
    connect(editor, &QLineEdit::textEdited, this,
        [this, editor] { emit const_cast<OpeningRowDelegate*>(this)->commitData(editor); });
    return editor;
}

void OpeningRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Each keystroke comes back here through dataChanged. Setting an equal text again would throw
    // the cursor to the end while the user types in the middle. setText() does not emit
    // textEdited, so a real change from the model starts no new commit.
    if (line->text() != text)
        line->setText(text);
}

void OpeningRowDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void OpeningRowDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(fieldRect(option.rect, option.direction));
}

} // namespace tavlo
