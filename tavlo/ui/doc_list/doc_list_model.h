#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/services/currency_book.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <vector>

namespace tavlo {

class L;

// One row of a document list: a day's header, one of its documents, or the waiting row of an
// open day whose documents are not loaded yet. Rebuilt on every build of the list.
struct DocListEntry {
    int dayIndex = 0;
    db::DocDay day;
    bool open = false;
    // The document of a document row (it lives in the page's lists of loaded documents); null for
    // a header and a waiting row.
    const db::DocSummary* doc = nullptr;
    // The document is the last of its day.
    bool last = false;
    // A waiting row: the day is open and its documents are not loaded yet.
    bool pending = false;

    enum class Kind { Header, Doc, Waiting };
    Kind kind() const { return doc ? Kind::Doc : pending ? Kind::Waiting : Kind::Header; }
};

// Where a row sits in its day's card.
enum class DocListPiece {
    Whole, // a closed day's header: the whole card
    Top, // an open day's header
    Middle,
    Bottom, // the last document or the waiting row, closing the card
};

// The rows of a document list for its view; the texts are made as rows are drawn. What the rows
// point at must stay alive until the next `setEntries`.
class DocListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // DocListEntry::Kind as int
        KeyRole, // "day:" and the day, on a header
        OpenRole,
        PieceRole, // DocListPiece as int
        FirstRole, // the first row of the list
        EndRole, // the last row of the list
        DateRole, // header: the day
        TotalRole, // header: the day's total with the currency symbol
        CountRole, // header: the number of documents
        NumberRole, // document: its number
        TitleRole, // document: the party, or the cash party's text
        SubtitleRole, // document: time and payment kind
        AmountRole, // document: LTotal with the main currency symbol
        ForeignRole, // document: its own currency's amount and rate, empty in the main currency
        LastRole, // document: the last of its day
        GuidRole, // document: its GUID
    };

    struct Texts {
        int docType = 0;
        const L* l = nullptr;
        QString symbol;
        CurrencyBook book;
    };

    explicit DocListModel(QObject* parent = nullptr);

    // `lists` keeps alive the document lists the rows point into.
    void setEntries(std::vector<DocListEntry> entries, Texts texts,
        std::vector<std::shared_ptr<const std::vector<db::DocSummary>>> lists);
    const std::vector<DocListEntry>& entries() const { return _entries; }
    const Texts& texts() const { return _texts; }
    // The row of the day's header, or -1.
    int headerRow(const QDateTime& day) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The texts of a document row, as drawn.
    QString titleOf(const db::DocSummary& doc) const;
    QString subtitleOf(const db::DocSummary& doc) const;
    QString amountOf(const db::DocSummary& doc) const;
    QString foreignOf(const db::DocSummary& doc) const;
    static QString keyOf(const QDateTime& day);

private:
    DocListPiece pieceOf(const DocListEntry& e) const;

    std::vector<DocListEntry> _entries;
    Texts _texts;
    std::vector<std::shared_ptr<const std::vector<db::DocSummary>>> _lists;
};

} // namespace tavlo
