#pragma once

#include "tavlo/ui/controls/search_rows_model.h"
#include "tavlo/ui/page.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tavlo {

class L;

// The body of a search sheet: a search input over a list of results. Its load runs the query of
// the current search text, so every change of the text starts a new query at once and only the
// latest query's answer is shown; the previous rows stay until it arrives. A row is made when it is
// painted or chosen, never for the whole answer. A failed query shows "Nothing found" and takes
// the page's error route; a search beyond textFieldMax runs no query and says it is too long. Down in the
// input goes into the list on its first row, where the arrows move and Enter picks; letters typed in the list
// go on into the input.
class SearchSheetBody : public Page {
    Q_OBJECT
public:
    using Query = std::function<QFuture<SearchRows>(const QString&)>;

    SearchSheetBody(const L* l, const QString& title, Query query, QWidget* parent = nullptr);

    QString queryText() const { return _queryText; }
    void setSearchText(const QString& text);
    int rowCount() const { return _model->rowCount(); }
    // The row at `index` as it is shown; empty outside the list.
    SearchRow rowAt(int index) const { return _model->row(index); }
    const SearchRowsModel* model() const { return _model; }
    QAbstractItemView* list() const { return _list; }
    bool showsNothingFound() const;
    QLineEdit* input() const { return _input; }

signals:
    // The user tapped or activated row `index`.
    void chosen(int index);

protected:
    void load() override;
    void failed(std::exception_ptr error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAnswer(SearchRows rows);
    void showNothing();

    Query _query;
    QString _queryText;
    SearchRowsModel* _model;
    QLineEdit* _input;
    QAbstractItemView* _list;
    QLabel* _nothing;
    QString _nothingText;
    QString _tooLongText; // in place of the list while the search is beyond textFieldMax
    QStackedWidget* _stack;
};

// A sheet rising from the bottom of the window around a search body. Choosing a row accepts the
// sheet.
class SearchSheet : public QDialog {
    Q_OBJECT
public:
    using Query = SearchSheetBody::Query;

    SearchSheet(const L* l, const QString& title, Query query, QWidget* parent = nullptr);

    SearchSheetBody* body() const { return _body; }
    QString queryText() const { return _body->queryText(); }
    // As if the user typed `text` into the search input.
    void setSearchText(const QString& text) { _body->setSearchText(text); }
    // The rows of the answer shown, in order.
    int rowCount() const { return _body->rowCount(); }
    SearchRow rowAt(int index) const { return _body->rowAt(index); }
    // True while "Nothing found" is shown in place of the list.
    bool showsNothingFound() const { return _body->showsNothingFound(); }
    // As if the user tapped row `index`; accepts the sheet.
    void choose(int index);
    // The chosen row, or none.
    const SearchRow* chosen() const { return _chosen ? &*_chosen : nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeAtBottom();

    SearchSheetBody* _body;
    std::optional<SearchRow> _chosen;
};

} // namespace tavlo
