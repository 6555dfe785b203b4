/*
 * Serves the prepared rows of a day-by-day document list to a view: the row count and, for each
 * role, a flag or a ready text. setEntries swaps the whole content inside a model reset, and
 * between two such calls the rows stay as they are. data first answers the roles common to all
 * rows, then branches on the row's kind and builds the text on demand from the row and the shared
 * _texts. Rows hold raw pointers to documents, so the lists stored beside them must live as long
 * as the rows do.
 */
#include "tavlo/ui/doc_list/doc_list_model.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/doc_list_texts.h"
#include "tavlo/ui/controls/lang_text.h"

namespace tavlo {

namespace {

bool isVoucherType(int type)
{
    return type == 7 || type == 8;
}

} // namespace

DocListModel::DocListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void DocListModel::setEntries(std::vector<DocListEntry> entries, Texts texts,
    std::vector<std::shared_ptr<const std::vector<db::DocSummary>>> lists)
{
    beginResetModel();
    // The old rows are replaced before the old lists are released, so no stored row is left
    // pointing at a freed document.
    _entries = std::move(entries);
    _texts = std::move(texts);
    _lists = std::move(lists);
    endResetModel();
}

int DocListModel::headerRow(const QDateTime& day) const
{
    for (size_t i = 0; i < _entries.size(); ++i) {
        const DocListEntry& e = _entries[i];
        // Document and waiting rows carry a copy of their day as well, so the date alone would not
        // single out the header.
        if (e.kind() == DocListEntry::Kind::Header && e.day.day == day)
            return int(i);
    }
    return -1;
}

int DocListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(_entries.size());
}

QString DocListModel::keyOf(const QDateTime& day)
{
    return QStringLiteral("day:") + Fmt::date(day);
}

QString DocListModel::titleOf(const db::DocSummary& doc) const
{
    if (!doc.party.isEmpty())
        return doc.party;
    // With no party, types 22 and 23 name the cash customer and all other types the cash supplier.
    const int type = _texts.docType;
    return inLang(
        _texts.l, type == 22 || type == 23 ? DocListTexts::cashCustomer : DocListTexts::cashSupplier);
}

QString DocListModel::subtitleOf(const db::DocSummary& doc) const
{
    QStringList pieces;
    const QString time = Fmt::time(doc.date);
    // An empty time adds no piece, so the text never begins with a bare separator.
    if (!time.isEmpty())
        pieces << time;
    if (!isVoucherType(_texts.docType))
        pieces << inLang(_texts.l, doc.howBill == 2 ? DocListTexts::credit : DocListTexts::cash);
    return pieces.join(QStringLiteral("  ·  "));
}

QString DocListModel::amountOf(const db::DocSummary& doc) const
{
    return Fmt::money(doc.lTotal) + u' ' + _texts.symbol;
}

QString DocListModel::foreignOf(const db::DocSummary& doc) const
{
    return _texts.book.docText(doc.cid, _texts.symbol, doc.total, doc.rate);
}

// An open day with three documents yields Top, Middle, Middle, Bottom; with a single document it
// yields Top, Bottom.
DocListPiece DocListModel::pieceOf(const DocListEntry& e) const
{
    switch (e.kind()) {
    case DocListEntry::Kind::Header:
        return e.open ? DocListPiece::Top : DocListPiece::Whole;
    case DocListEntry::Kind::Waiting:
        return DocListPiece::Bottom;
    case DocListEntry::Kind::Doc:
        break;
    }
    return e.last ? DocListPiece::Bottom : DocListPiece::Middle;
}

QVariant DocListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(_entries.size()))
        return {};
    const DocListEntry& e = _entries[size_t(index.row())];
    const auto kind = e.kind();
    // These roles are answered for all kinds of row; a waiting row answers nothing beyond them.
    switch (role) {
    case KindRole:
        return int(kind);
    case OpenRole:
        return e.open;
    case PieceRole:
        return int(pieceOf(e));
    case FirstRole:
        return index.row() == 0;
    case EndRole:
        return index.row() == int(_entries.size()) - 1;
    default:
        break;
    }
    if (kind == DocListEntry::Kind::Header) {
        switch (role) {
        case KeyRole:
            return keyOf(e.day.day);
        case Qt::DisplayRole:
        case DateRole:
            return Fmt::date(e.day.day);
        case TotalRole:
            return Fmt::withUnit(Fmt::money(e.day.total), _texts.symbol);
        case CountRole:
            return QString::number(e.day.count);
        default:
            return {};
        }
    }
    if (kind == DocListEntry::Kind::Doc) {
        // The kind is Doc only when doc is set, so the pointer is not null here.
        const db::DocSummary& doc = *e.doc;
        switch (role) {
        case NumberRole:
            return QString::number(doc.number);
        case Qt::DisplayRole:
        case TitleRole:
            return titleOf(doc);
        case SubtitleRole:
            return subtitleOf(doc);
        case AmountRole:
            return amountOf(doc);
        case ForeignRole:
            return foreignOf(doc);
        case LastRole:
            return e.last;
        case GuidRole:
            return doc.guid;
        default:
            return {};
        }
    }
    return {};
}

} // namespace tavlo
