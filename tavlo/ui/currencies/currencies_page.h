#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QComboBox;

namespace tavlo {

class L;
class Settings;
struct CurrencyEdit;

// The currencies: the list (main first, then by Arabic name) that follows the database, the
// dialog that adds, edits, deletes or makes a currency the main one, and the currency each kind
// of new document opens in. The page keeps no data of its own: the list follows the stream of
// live currencies, the defaults follow the settings. UI thread only.
class CurrenciesPage : public ListPage {
    Q_OBJECT
public:
    // The document types whose default currency the page manages, in the order shown.
    static constexpr std::array<int, 6> docTypes { 22, 23, 20, 21, 7, 8 };
    // A role of the list's model: the second line of a row.
    static constexpr int subtitleRole = Qt::UserRole + 2;

    explicit CurrenciesPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    // A row's title: the Arabic name, then "  (Code)" when the currency has a symbol of its own.
    static QString rowTitle(const db::Currency& currency);
    // "Main currency", else one unit against the main currency (empty for a rate not above 0).
    static QString rowSubtitle(const L& l, const db::Currency& currency, const QString& mainSym);
    // The currency a type's drop-down shows: the stored default when it names a live currency
    // that is not the main one, else 0 (the main currency).
    static qint64 shownDefault(const Settings& settings, const std::vector<db::Currency>& live, int type);

    // The live currencies as last answered; empty before the first answer.
    const std::vector<db::Currency>& currencies() const { return _model->rows(); }
    RowModel<db::Currency>* model() const { return _model; }
    // The defaults section; shown only with more than one currency.
    QWidget* defaultsSection() const { return _defaults; }
    QComboBox* defaultField(int type) const { return _defaultFields.value(type); }

protected:
    void load() override;
    void rowClicked(int row) override;
    void addClicked() override;

private:
    void _take(const std::vector<db::Currency>& rows);
    void _render();
    void _renderDefaults();

    RowModel<db::Currency>* _model = nullptr;
    QWidget* _defaults = nullptr;
    QHash<int, QComboBox*> _defaultFields;

private:
    void _delete(const db::Currency& currency);
    void _setMain(const db::Currency& currency);
    void _save(const std::optional<db::Currency>& currency, const CurrencyEdit& edit);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Opens the dialog for `currency`, or for a new one.
    void _edit(const std::optional<db::Currency>& currency);
    // Carries out what the dialog of `currency` was closed with.
    void _apply(const std::optional<db::Currency>& currency, const CurrencyEdit& edit);
};

} // namespace tavlo
