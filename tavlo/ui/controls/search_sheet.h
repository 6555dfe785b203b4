#pragma once

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QString>

#include <any>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace tavlo {

class L;

// One result row of a search sheet: what it shows and the row it stands for.
struct SearchRow {
    QString title;
    QString subtitle;
    std::any row;
};

// A sheet rising from the bottom of the window with a search input over a list of results. Every
// change of the search text starts a new query at once; only the latest query's answer is shown,
// and the previous rows stay until it arrives. Choosing a row accepts the sheet.
class SearchSheet : public QDialog {
    Q_OBJECT
public:
    using Query = std::function<QFuture<QList<SearchRow>>(const QString&)>;

    SearchSheet(const L* l, const QString& title, Query query, QWidget* parent = nullptr);

    QString queryText() const { return _queryText; }
    // As if the user typed `text` into the search input.
    void setSearchText(const QString& text);
    // The rows on screen, in order.
    const QList<SearchRow>& rows() const { return _rows; }
    // True while "Nothing found" is shown in place of the list.
    bool showsNothingFound() const;
    // As if the user tapped row `index`; accepts the sheet.
    void choose(int index);
    // The chosen row, or none.
    const SearchRow* chosen() const { return _chosen >= 0 ? &_rows[_chosen] : nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runQuery(const QString& text);
    void showAnswer(const QList<SearchRow>& rows);
    void showNothing();
    void placeAtBottom();

    Query _query;
    QString _queryText;
    quint64 _serial = 0;
    QList<SearchRow> _rows;
    int _chosen = -1;
    QLineEdit* _input;
    QListWidget* _list;
    QLabel* _nothing;
    QStackedWidget* _stack;
};

} // namespace tavlo
