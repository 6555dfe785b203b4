#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavlo {

class HintText;
class L;
struct StoreEdit;

// The texts of the uses `words` ("moves", "opening", "drafts", "pending") that are present, always
// in that order, joined by ", " (Arabic "، "); other words are ignored.
QString storeUsesText(const L& l, const QStringList& words);

// The shop's stores (the main store first, the transit store never): a hint for one store or
// many, one card per store, the dialog that adds or edits one and the delete of any store but the
// main one. The list follows the live stores; the page keeps no data of its own. Database errors
// go to the application's error bar. UI thread only.
class StoresPage : public ListPage {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 2;
    static constexpr int isMainRole = Qt::UserRole + 3;
    // Room the list keeps under its last card for the floating button.
    static constexpr int bottomMargin = 96;

    explicit StoresPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // A card's second line: the number, "Main" and the English name, those that apply.
    static QString rowSubtitle(const L& l, const db::Store& store);
    // The hint over the list for `count` stores.
    static QString hint(const L& l, size_t count);

    const std::vector<db::Store>& stores() const { return _model->rows(); }
    RowModel<db::Store>* model() const { return _model; }
    HintText* hintText() const { return _hint; }
    // The delete button's place on row `row` of the list's viewport; empty for the main store.
    QRect deleteRect(int row) const;

protected:
    void load() override;
    void rowClicked(int row) override;
    void addClicked() override;

private:
    void _take(const std::vector<db::Store>& rows);
    void _refused(const QStringList& uses);

    HintText* _hint = nullptr;
    RowModel<db::Store>* _model = nullptr;
    // Set by a tap on a card's delete button: the view still reports that tap as a click on the
    // card, which must not open the card's dialog as well.
    bool _deleteTapped = false;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Opens the dialog for `store`, or for a new one, and carries out its answer.
    void _edit(const std::optional<db::Store>& store);
    // Carries out what the dialog of `store` was closed with.
    void _apply(const std::optional<db::Store>& store, const StoreEdit& edit);
    void _delete(const db::Store& store);
};

} // namespace tavlo
